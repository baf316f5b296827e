/*
 * Tracks who is logged in to a zone, which rooms they are in and which room groups they follow,
 * and tells clients about changes in frames encoded once and shared by their readers. Join
 * requests, role changes and client variables are checked in full before membership or variables
 * change. Room membership is stored in both the room and the user, and subscriptions in both the
 * group and the user, so the two sides must change together. While a room's extension runs,
 * insideExtension_ points to that room and removals wait for a posted turn. Tick handles one phase
 * of rooms, then sends the batched counts.
 */
#include "server/net/Zone.h"

#include <algorithm>

#include "platform/gameserver/Codec.h"
#include "platform/gameserver/Ops.h"
#include "server/net/Log.h"
#include "server/net/RoomContextImpl.h"
#include "server/net/Server.h"

namespace server::net {

namespace {

using gs::ServerOp;
using gs::ToWire;

gs::Params JoinError(const std::string& text, int32_t code) {
    gs::Params error;
    error.SetUtfString("e", text).SetInt("ec", code);
    return error;
}

// Room join error codes.
constexpr int32_t kNoSuchRoom = 10;
constexpr int32_t kAlreadyJoined = 11;
constexpr int32_t kRoomFull = 12;
constexpr int32_t kWrongPassword = 13;

// Null is accepted because SetUserVariables takes it as "delete this variable". A value holding
// anything but these five alternatives is refused.
bool IsVariableType(const gs::Value& value) {
    return std::holds_alternative<gs::Null>(value) || std::holds_alternative<bool>(value) ||
           std::holds_alternative<int32_t>(value) || std::holds_alternative<double>(value) ||
           std::holds_alternative<std::string>(value);
}

void AddUnique(std::vector<User*>& users, User* user) {
    if (std::find(users.begin(), users.end(), user) == users.end()) {
        users.push_back(user);
    }
}

}  // namespace

Zone::Zone(Server& server, std::string name, std::vector<std::string> groups)
    : server_(server), name_(std::move(name)) {
    // Naming the key is enough: operator[] creates the empty group that HasGroup and Subscribe
    // look for. A name given twice yields one group.
    for (auto& group : groups) {
        groups_[group];
    }
}

Zone::~Zone() = default;

// Creates the group if it is unknown and replaces an earlier factory. Rooms that already exist
// keep the extension they got in CreateRoom.
void Zone::RegisterRoomExtension(const std::string& group, RoomExtensionFactory factory) {
    groups_[group].factory = std::move(factory);
}

bool Zone::HasGroup(const std::string& group) const { return groups_.contains(group); }

// ---- Users ----

std::shared_ptr<User> Zone::AddUser(Session& session, const LoginDecision& decision) {
    auto user = std::make_shared<User>();
    user->id_ = server_.UserIdFor(session);
    user->name_ = decision.userName;
    user->guest_ = decision.guest;
    user->accountId_ = decision.accountId;
    user->session_ = &session;
    user->zone_ = this;
    // users_ owns the user and usersByName_ borrows a raw pointer, so both entries must go
    // together. An earlier user of the same name has to be removed first, because RemoveUser
    // erases the name entry without checking whose it is.
    users_[user->id_] = user;
    usersByName_[user->name_] = user.get();
    return user;
}

void Zone::RemoveUser(User& user) {
    // `user` refers to an object that users_ may be the last to own. This extra reference keeps it
    // alive past the erase at the end.
    std::shared_ptr<User> keep = users_.contains(user.id_) ? users_[user.id_] : nullptr;
    // A copy, because RemoveFromRoom erases the room's id from user.joined_ while the loop runs.
    const std::vector<int32_t> joined = user.joined_;
    for (int32_t roomId : joined) {
        if (Room* room = FindRoom(roomId)) {
            RemoveFromRoom(user, *room);
        }
    }
    for (const std::string& group : user.groups_) {
        if (auto it = groups_.find(group); it != groups_.end()) {
            std::erase(it->second.subscribers, &user);
        }
    }
    user.groups_.clear();
    user.online_ = false;
    // Called while the user still has its session and both index entries, so the extension can
    // look it up, but after its rooms and groups have let go of it.
    if (extension_) {
        extension_->OnUserGone(user);
    }
    user.session_ = nullptr;
    usersByName_.erase(user.name_);
    users_.erase(user.id_);
}

User* Zone::FindUser(int32_t id) const {
    auto it = users_.find(id);
    return it == users_.end() ? nullptr : it->second.get();
}

std::shared_ptr<User> Zone::SharedUser(const User& user) const {
    auto it = users_.find(user.id_);
    return it == users_.end() ? nullptr : it->second;
}

User* Zone::FindUserByName(const std::string& name) const {
    auto it = usersByName_.find(name);
    return it == usersByName_.end() ? nullptr : it->second;
}

void Zone::SendTo(const User& user, const SharedBytes& bytes) {
    // A User can outlive its place in the zone through SharedUser. RemoveUser has cleared its
    // session by then, and frames for it are dropped.
    if (user.session_ != nullptr) {
        user.session_->SendEncoded(bytes);
    }
}

void Zone::SendExtensionResponse(const User& user, const std::string& cmd, const gs::Params& params, int32_t roomId) {
    gs::Params frame;
    frame.SetUtfString("c", cmd).SetInt("r", roomId).SetParams("p", params);
    SendTo(user, EncodeShared(ToWire(ServerOp::ExtensionResponse), frame));
}

// ---- Rooms ----

Room* Zone::CreateRoom(RoomSpec spec) {
    // These checks come before a group is created or a room id is drawn, so a refused spec changes
    // nothing.
    if (spec.name.empty() || roomsByName_.contains(spec.name)) {
        return nullptr;
    }
    groups_[spec.group];  // a room's group always exists
    auto room = std::make_unique<Room>();
    room->id_ = server_.NextRoomId();
    room->vars_ = spec.variables;
    room->spec_ = std::move(spec);
    Room* raw = room.get();
    rooms_[raw->id_] = std::move(room);
    roomsByName_[raw->Name()] = raw;
    // With 25 phases, a room with id 57 goes into list 7 and is ticked when Tick gets phase 7.
    // DoRemoveRoom computes the same index to take it out again.
    phaseRooms_[raw->id_ % kTickPhases].push_back(raw->id_);
    // The factory is handed the context, so the context must exist first. The room is already in
    // both indexes, so it can be found by id or name while the factory runs.
    raw->context_ = std::make_unique<RoomContextImpl>(*this, *raw);
    if (const auto& factory = groups_[raw->Group()].factory) {
        raw->extension_ = factory(*raw->context_);
    }
    gs::Params added;
    added.SetParams("room", raw->ToWire());
    SendToGroup(raw->Group(), EncodeShared(ToWire(ServerOp::RoomAdded), added), nullptr);
    return raw;
}

Room* Zone::FindRoom(int32_t id) const {
    auto it = rooms_.find(id);
    return it == rooms_.end() ? nullptr : it->second.get();
}

Room* Zone::FindRoomByName(const std::string& name) const {
    auto it = roomsByName_.find(name);
    return it == roomsByName_.end() ? nullptr : it->second;
}

std::vector<Room*> Zone::RoomsOfGroup(const std::string& group) const {
    std::vector<Room*> rooms;
    for (const auto& [id, room] : rooms_) {
        if (room->Group() == group) {
            rooms.push_back(room.get());
        }
    }
    // An unordered_map has no dependable order; sorting by id makes the list come out the same way
    // each time.
    std::sort(rooms.begin(), rooms.end(), [](const Room* a, const Room* b) { return a->Id() < b->Id(); });
    return rooms;
}

void Zone::HoldSeat(Room& room, const std::string& userName, Clock::duration hold) {
    // There is one hold per name: a second call moves the deadline and takes no further seat.
    // Capacity is not checked here, yet the hold counts against maxUsers in Join and ChangeRole
    // until it expires, is released or is used up.
    room.holds_[userName] = Clock::now() + hold;
}

void Zone::ReleaseSeat(Room& room, const std::string& userName) { room.holds_.erase(userName); }

// Compares with the innermost room being called. RemoveRoom is stricter and defers while an
// extension of whichever room is running.
bool Zone::IsInsideExtension(const Room& room) const { return insideExtension_ == &room; }

void Zone::RemoveRoom(int32_t roomId) {
    if (FindRoom(roomId) == nullptr) {
        return;
    }
    if (insideExtension_ != nullptr) {
        // An extension is on the stack (maybe this room's): remove once it has returned.
        RemoveRoomLater(roomId);
        return;
    }
    DoRemoveRoom(roomId);
}

void Zone::RemoveRoomLater(int32_t roomId) {
    pendingRemovals_.push_back(roomId);
    // The list doubles as the "posted" flag. The first id makes its size 1 and posts a turn; a
    // second makes it 2 and is handled by that same turn.
    if (pendingRemovals_.size() > 1) {
        return;  // already posted
    }
    asio::post(server_.Io(), [this] {
        // Emptied before the removals start, so a request made during OnRoomRemoved finds an empty
        // list and posts a turn of its own. For an id queued twice, DoRemoveRoom finds no room the
        // second time and returns.
        auto pending = std::move(pendingRemovals_);
        pendingRemovals_.clear();
        for (int32_t id : pending) {
            DoRemoveRoom(id);
        }
    });
}

void Zone::DoRemoveRoom(int32_t roomId) {
    auto it = rooms_.find(roomId);
    if (it == rooms_.end()) {
        return;
    }
    Room& room = *it->second;
    const std::vector<Member> members = room.members_;
    // members_ stays full until the loop ends, so each member hears of every departure, its own
    // included: three members mean three frames and nine sends.
    for (const Member& m : members) {
        gs::Params exit;
        exit.SetInt("r", room.id_).SetInt("uid", m.user->id_).SetUtfString("un", m.user->name_);
        SendToRoom(room, EncodeShared(ToWire(ServerOp::UserExitRoom), exit));
        std::erase(m.user->joined_, room.id_);
    }
    room.members_.clear();
    // The extension sees a room without members that can still be found by id and name.
    if (room.extension_) {
        room.extension_->OnRoomRemoved();
    }
    gs::Params removed;
    removed.SetInt("r", room.id_);
    SendToGroup(room.Group(), EncodeShared(ToWire(ServerOp::RoomRemoved), removed), nullptr);
    std::erase(dirtyCounts_, room.id_);
    std::erase(phaseRooms_[room.id_ % kTickPhases], room.id_);
    roomsByName_.erase(room.Name());
    // Destroys the room, so it has to come last: the lines above still read the id and name
    // through the reference.
    rooms_.erase(it);
}

void Zone::RemoveIfAbandoned(Room& room, Clock::time_point now) {
    // A held seat keeps an empty room alive for the player it is meant for. The room may be
    // destroyed here, so a caller must not touch `room` afterwards.
    if (room.spec_.removeWhenEmpty && room.members_.empty() && room.HeldSeats(now) == 0) {
        RemoveRoom(room.id_);
    }
}

void Zone::SendToRoom(const Room& room, const SharedBytes& bytes, const User* except) {
    for (const Member& m : room.members_) {
        if (m.user != except) {
            SendTo(*m.user, bytes);
        }
    }
}

void Zone::SendToGroup(const std::string& group, const SharedBytes& bytes, const Room* alsoMembersOf) {
    auto it = groups_.find(group);
    if (it != groups_.end()) {
        for (User* user : it->second.subscribers) {
            SendTo(*user, bytes);
        }
    }
    // Members who also subscribe were served by the loop above. Checking their own group list
    // keeps them from getting the frame twice, which works as long as that list agrees with the
    // group's subscribers.
    if (alsoMembersOf != nullptr) {
        for (const Member& m : alsoMembersOf->members_) {
            const auto& subscribed = m.user->groups_;
            if (std::find(subscribed.begin(), subscribed.end(), group) == subscribed.end()) {
                SendTo(*m.user, bytes);
            }
        }
    }
}

void Zone::MarkCountChanged(Room& room) {
    // The flag keeps the id in the list once, however often the counts change: five joins and two
    // leaves before a flush give one frame with the final counts.
    if (!room.countDirty_) {
        room.countDirty_ = true;
        dirtyCounts_.push_back(room.id_);
    }
}

void Zone::FlushCounts() {
    auto dirty = std::move(dirtyCounts_);
    dirtyCounts_.clear();
    for (int32_t id : dirty) {
        Room* room = FindRoom(id);
        if (room == nullptr) {
            continue;
        }
        // Without this reset MarkCountChanged would ignore the room from now on.
        room->countDirty_ = false;
        gs::Params count;
        count.SetInt("r", id).SetInt("uc", room->PlayerCount()).SetInt("sc", room->SpectatorCount());
        SendToGroup(room->Group(), EncodeShared(ToWire(ServerOp::UserCountChange), count), room);
    }
}

// ---- Joining and leaving ----

void Zone::Join(User& user, const gs::Params& params) {
    Session* session = user.session_;
    auto name = params.GetUtfString("n");
    if (!name) {
        session->Send(ServerOp::RoomJoinError, JoinError("Missing room name", kNoSuchRoom));
        return;
    }
    Room* room = FindRoomByName(*name);
    if (room == nullptr) {
        session->Send(ServerOp::RoomJoinError, JoinError("Room " + *name + " does not exist", kNoSuchRoom));
        return;
    }
    if (user.HasJoined(room->id_)) {
        session->Send(ServerOp::RoomJoinError, JoinError("Room " + room->Name() + " already joined", kAlreadyJoined));
        return;
    }
    // Tested before the role is read, so spectators need the password too. A missing "pw" counts
    // as an empty string.
    if (!room->spec_.password.empty() && params.GetUtfString("pw").ValueOr("") != room->spec_.password) {
        session->Send(ServerOp::RoomJoinError, JoinError("Wrong password for room " + room->Name(), kWrongPassword));
        return;
    }
    const bool asSpectator = params.GetBool("sp").ValueOr(false);
    const Clock::time_point now = Clock::now();
    // Spectators have their own limit and ignore held seats. For a player, seats held for others
    // count as taken: with maxUsers 4, three players and one hold, 3 + 1 >= 4 refuses a stranger,
    // while the user named by the hold gets in without the count being tested.
    if (asSpectator) {
        if (room->SpectatorCount() >= room->spec_.maxSpectators) {
            session->Send(ServerOp::RoomJoinError, JoinError("Room " + room->Name() + " is full", kRoomFull));
            return;
        }
    } else if (!room->HoldsSeatFor(user.name_, now) &&
               room->PlayerCount() + room->HeldSeats(now) >= room->spec_.maxUsers) {
        session->Send(ServerOp::RoomJoinError, JoinError("Room " + room->Name() + " is full", kRoomFull));
        return;
    }
    // The old room is left only after the new one has accepted, so a refused join leaves the user
    // where it was. The two cannot be the same room, as one already joined was refused above;
    // `room` therefore stays valid even if leaving removes the old one.
    const int32_t leave = params.GetInt("leave").ValueOr(gs::kZoneRoomId);
    if (leave != gs::kZoneRoomId && user.HasJoined(leave)) {
        if (Room* old = FindRoom(leave)) {
            RemoveFromRoom(user, *old);
        }
    }
    JoinRoom(user, *room, !asSpectator);
}

void Zone::JoinRoom(User& user, Room& room, bool asPlayer) {
    // Checks nothing itself; Join has already decided that there is a place. The user is entered
    // before the list is built, so "users" in its own RoomJoin frame includes the user itself.
    room.members_.push_back(Member{&user, asPlayer});
    user.joined_.push_back(room.id_);
    if (asPlayer) {
        // The hold becomes the seat. Left in place, it would count the same user twice against
        // maxUsers.
        room.holds_.erase(user.name_);
    }
    std::vector<gs::Params> users;
    users.reserve(room.members_.size());
    for (const Member& m : room.members_) {
        users.push_back(UserToWire(*m.user, m.player));
    }
    gs::Params joined;
    joined.SetParams("room", room.ToWire()).SetParamsArray("users", std::move(users));
    SendTo(user, EncodeShared(ToWire(ServerOp::RoomJoin), joined));
    gs::Params entered;
    entered.SetInt("r", room.id_).SetParams("u", UserToWire(user, asPlayer));
    SendToRoom(room, EncodeShared(ToWire(ServerOp::UserEnterRoom), entered), &user);
    MarkCountChanged(room);
    if (room.extension_) {
        // The previous value is put back afterwards, not null: if this call was itself caused by
        // another extension, removals must stay deferred until the outermost one has returned.
        const Room* outer = std::exchange(insideExtension_, &room);
        room.extension_->OnUserJoin(user);
        insideExtension_ = outer;
    }
}

void Zone::Leave(User& user, int32_t roomId) {
    Room* room = FindRoom(roomId);
    if (room == nullptr || !user.HasJoined(roomId)) {
        user.session_->SendError(ToWire(gs::ClientOp::LeaveRoom), "Room not joined");
        return;
    }
    RemoveFromRoom(user, *room);
}

void Zone::RemoveFromRoom(User& user, Room& room) {
    auto it =
        std::find_if(room.members_.begin(), room.members_.end(), [&](const Member& m) { return m.user == &user; });
    if (it == room.members_.end()) {
        return;
    }
    gs::Params exit;
    exit.SetInt("r", room.id_).SetInt("uid", user.id_).SetUtfString("un", user.name_);
    // Sent while the user is still in members_, so the one who leaves gets the frame as well.
    SendToRoom(room, EncodeShared(ToWire(ServerOp::UserExitRoom), exit));
    room.members_.erase(it);
    std::erase(user.joined_, room.id_);
    MarkCountChanged(room);
    if (room.extension_) {
        const Room* outer = std::exchange(insideExtension_, &room);
        room.extension_->OnUserLeave(user);
        insideExtension_ = outer;
    }
    // Must stay the last step, since it may destroy the room. If an outer extension is still
    // running, the removal is queued instead.
    RemoveIfAbandoned(room, Clock::now());
}

// ---- Variables, messages, requests ----

void Zone::SetUserVariablesFromClient(User& user, const gs::Params& params) {
    constexpr uint32_t op = ToWire(gs::ClientOp::SetUserVars);
    auto vars = params.GetParams("vars");
    if (!vars) {
        user.session_->SendError(op, "Missing \"vars\" object");
        return;
    }
    // Counts the keys that would be new. Overwriting costs no place, and a null in the same
    // request frees none: with a limit of 5 and 4 stored, two new keys and one deletion are
    // refused, because 4 + 2 > 5.
    size_t added = 0;
    for (const gs::Entry& e : *vars) {
        if (!IsVariableType(e.value)) {
            user.session_->SendError(op, "Variable " + e.key + " has an unsupported type");
            return;
        }
        if (!std::holds_alternative<gs::Null>(e.value) && !user.vars_.Contains(e.key)) {
            ++added;
        }
    }
    const NetConfig& config = server_.Config();
    if (user.vars_.Size() + added > static_cast<size_t>(config.maxUserVariables)) {
        user.session_->SendError(op, "Too many user variables");
        return;
    }
    // An empty string means no objection. The publish budget is tested after this, so a request
    // refused for its content spends nothing.
    if (std::string refusal = CheckUserVariables(user.vars_, *vars, config); !refusal.empty()) {
        user.session_->SendError(op, refusal);
        return;
    }
    // Refused, never cut short: the readers see every change the publisher made or none of it.
    if (!user.published_.Spend(gs::EncodedSize(*vars), config.publishBytesPerSecond, config.publishBurstBytes,
                               Clock::now())) {
        user.session_->SendError(op, "Publish budget exceeded");
        return;
    }
    SetUserVariables(user, *vars, true);
}

void Zone::SetUserVariables(User& user, const gs::Params& vars, bool notify) {
    std::vector<std::string> names;
    names.reserve(vars.Size());
    for (const gs::Entry& e : vars) {
        // A null removes the variable, but its key still goes into `names` and the frame, so
        // readers and extensions learn of the deletion.
        if (std::holds_alternative<gs::Null>(e.value)) {
            user.vars_.Remove(e.key);
        } else {
            user.vars_.Set(e.key, e.value);
        }
        names.push_back(e.key);
    }
    gs::Params update;
    update.SetInt("uid", user.id_).SetUtfString("un", user.name_).SetParams("vars", vars);
    SharedBytes bytes = EncodeShared(ToWire(ServerOp::UserVarsUpdate), update);
    // Each reader once, however many of the user's rooms it shares; the list keeps its capacity.
    std::vector<User*>& recipients = recipients_;
    recipients.clear();
    // The publisher is added by hand so that it gets the update even when it is in no room.
    recipients.push_back(&user);
    for (int32_t roomId : user.joined_) {
        if (Room* room = FindRoom(roomId)) {
            for (const Member& m : room->members_) {
                AddUnique(recipients, m.user);
            }
        }
    }
    for (User* to : recipients) {
        SendTo(*to, bytes);
    }
    // Leaves no raw user pointers in the zone between calls, when those users may be destroyed.
    recipients.clear();
    if (!notify) {
        return;
    }
    // An extension may take the user out of rooms while the loop runs. Hence the copy, and the
    // fresh checks before the next extension is called.
    const std::vector<int32_t> joined = user.joined_;
    for (int32_t roomId : joined) {
        Room* room = FindRoom(roomId);
        if (room != nullptr && room->extension_ && user.online_ && user.HasJoined(roomId)) {
            const Room* outer = std::exchange(insideExtension_, room);
            room->extension_->OnUserVarsChanged(user, names);
            insideExtension_ = outer;
        }
    }
}

void Zone::SetRoomVariables(Room& room, const gs::Params& vars) {
    for (const gs::Entry& e : vars) {
        if (std::holds_alternative<gs::Null>(e.value)) {
            room.vars_.Remove(e.key);
        } else {
            room.vars_.Set(e.key, e.value);
        }
    }
    gs::Params update;
    update.SetInt("r", room.id_).SetParams("vars", vars);
    // Reaches subscribers and members, one frame each. Unlike SetUserVariables, no extension is
    // called.
    SendToGroup(room.Group(), EncodeShared(ToWire(ServerOp::RoomVarsUpdate), update), &room);
}

void Zone::PublicMessage(User& user, const gs::Params& params) {
    constexpr uint32_t op = ToWire(gs::ClientOp::PublicMessage);
    auto roomId = params.GetInt("r");
    auto text = params.GetUtfString("m");
    Room* room = roomId ? FindRoom(*roomId) : nullptr;
    if (room == nullptr || !user.HasJoined(room->id_)) {
        user.session_->SendError(op, "Room not joined");
        return;
    }
    if (!text) {
        user.session_->SendError(op, "Missing message text");
        return;
    }
    const NetConfig& config = server_.Config();
    if (text->size() > config.maxMessageLength) {
        user.session_->SendError(op, "Message too long");
        return;
    }
    const gs::Params extra = params.GetParams("p").ValueOr(gs::Params());
    if (std::string refusal = CheckMessageParams(extra, config); !refusal.empty()) {
        user.session_->SendError(op, refusal);
        return;
    }
    const Clock::time_point now = Clock::now();
    // The checks on room, length and parameters come first, so a message they refuse spends
    // nothing from either budget.
    if (!user.messages_.Spend(1, config.publishMessagesPerSecond, config.publishMessageBurst, now)) {
        user.session_->SendError(op, "Too many messages");
        return;
    }
    if (!user.published_.Spend(text->size() + gs::EncodedSize(extra), config.publishBytesPerSecond,
                               config.publishBurstBytes, now)) {
        user.session_->SendError(op, "Publish budget exceeded");
        return;
    }
    gs::Params message;
    message.SetInt("r", room->id_)
        .SetInt("uid", user.id_)
        .SetUtfString("un", user.name_)
        .SetUtfString("m", *text)
        .SetParams("p", extra);
    // No user is excepted, so the sender gets its own message back.
    SendToRoom(*room, EncodeShared(ToWire(ServerOp::PublicMessage), message));
}

void Zone::RoomRequest(User& user, int32_t roomId, const std::string& cmd, const gs::Params& params) {
    constexpr uint32_t op = ToWire(gs::ClientOp::Extension);
    Room* room = FindRoom(roomId);
    if (room == nullptr || !user.HasJoined(roomId)) {
        user.session_->SendError(op, "Room not joined");
        return;
    }
    if (!room->extension_) {
        user.session_->SendError(op, "Room " + room->Name() + " has no extension");
        return;
    }
    // A handler may ask for its own room to be removed; with the marker set, that waits until
    // OnRequest has returned.
    const Room* outer = std::exchange(insideExtension_, room);
    room->extension_->OnRequest(user, cmd, params);
    insideExtension_ = outer;
}

// ---- Groups and roles ----

void Zone::Subscribe(User& user, const std::string& group) {
    // Uses find because operator[] would let a client create groups just by naming them.
    auto it = groups_.find(group);
    if (it == groups_.end()) {
        gs::Params error;
        error.SetUtfString("g", group).SetUtfString("e", "Group " + group + " does not exist");
        user.session_->Send(ServerOp::GroupError, error);
        return;
    }
    // Subscribing again adds no second entry to either list, but the reply carries the full room
    // list once more.
    AddUnique(it->second.subscribers, &user);
    if (std::find(user.groups_.begin(), user.groups_.end(), group) == user.groups_.end()) {
        user.groups_.push_back(group);
    }
    std::vector<gs::Params> rooms;
    for (Room* room : RoomsOfGroup(group)) {
        rooms.push_back(room->ToWire());
    }
    // Figures are listed beside the real rooms, so a late subscriber sees the entries that others
    // got through RoomAdded.
    for (const auto& [key, figure] : figures_) {
        if (figure.group == group) rooms.push_back(FigureToWire(figure));
    }
    gs::Params subscribed;
    subscribed.SetUtfString("g", group).SetParamsArray("rooms", std::move(rooms));
    user.session_->Send(ServerOp::GroupSubscribed, subscribed);
}

void Zone::Unsubscribe(User& user, const std::string& group) {
    auto mine = std::find(user.groups_.begin(), user.groups_.end(), group);
    if (mine == user.groups_.end()) {
        gs::Params error;
        error.SetUtfString("g", group).SetUtfString("e", "Group " + group + " is not subscribed");
        user.session_->Send(ServerOp::GroupError, error);
        return;
    }
    user.groups_.erase(mine);
    // operator[] creates nothing here: the user's list holds groups that Subscribe found, and the
    // zone does not erase groups.
    std::erase(groups_[group].subscribers, &user);
    gs::Params unsubscribed;
    unsubscribed.SetUtfString("g", group);
    user.session_->Send(ServerOp::GroupUnsubscribed, unsubscribed);
}

void Zone::ChangeRole(User& user, int32_t roomId, bool toPlayer) {
    Room* room = FindRoom(roomId);
    auto refuse = [&](const std::string& text) {
        gs::Params error;
        error.SetInt("r", roomId).SetUtfString("e", text);
        user.session_->Send(ServerOp::RoleChangeError, error);
    };
    if (room == nullptr || !user.HasJoined(roomId)) {
        return refuse("Room not joined");
    }
    auto it =
        std::find_if(room->members_.begin(), room->members_.end(), [&](const Member& m) { return m.user == &user; });
    // Needs no test against end(): HasJoined was true, and joined_ and members_ change together.
    if (it->player == toPlayer) {
        return refuse(toPlayer ? "Already a player" : "Already a spectator");
    }
    const Clock::time_point now = Clock::now();
    // The user is still a spectator here, so PlayerCount leaves it out: with maxUsers 2, one
    // player and no holds, 1 + 0 >= 2 is false and the change goes through.
    if (toPlayer && !room->HoldsSeatFor(user.name_, now) &&
        room->PlayerCount() + room->HeldSeats(now) >= room->spec_.maxUsers) {
        return refuse("Room " + room->Name() + " is full");
    }
    if (!toPlayer && room->SpectatorCount() >= room->spec_.maxSpectators) {
        return refuse("Room " + room->Name() + " has no place for spectators");
    }
    it->player = toPlayer;
    if (toPlayer) {
        room->holds_.erase(user.name_);
    }
    gs::Params change;
    change.SetInt("r", roomId).SetInt("uid", user.id_).SetBool("pl", toPlayer);
    SendToRoom(*room, EncodeShared(ToWire(ServerOp::RoleChange), change));
    MarkCountChanged(*room);
}

// ---- Time ----

void Zone::Tick(Clock::time_point now, int phase) {
    // A copy: ticks may create and remove rooms.
    const std::vector<int32_t> ids = phaseRooms_[phase];
    // `phase` indexes a plain array and must lie between 0 and 24. A room created during the loop
    // waits for the next round of its phase.
    for (int32_t id : ids) {
        Room* room = FindRoom(id);
        if (room == nullptr) {
            continue;
        }
        // Expired holds go first, so they cannot keep an empty room alive below. A hold that ends
        // exactly at `now` has expired.
        std::erase_if(room->holds_, [&](const auto& hold) { return hold.second <= now; });
        if (room->extension_) {
            const Room* outer = std::exchange(insideExtension_, room);
            room->extension_->OnTick(now);
            insideExtension_ = outer;
        }
        if (Room* still = FindRoom(id)) {
            RemoveIfAbandoned(*still, now);
        }
    }
    // Covers rooms of the other phases too, so a changed count waits at most until the next Tick
    // call.
    FlushCounts();
}

// ---- Figures of other nodes ----

gs::Params Zone::FigureToWire(const Figure& figure) {
    gs::Params room;
    // "max" and "uc" are both the player count, so the entry looks like a full room.
    room.SetInt("id", figure.id)
        .SetUtfString("n", "figure-" + std::to_string(figure.id))
        .SetUtfString("g", figure.group)
        .SetBool("game", true)
        .SetInt("max", figure.players)
        .SetInt("uc", figure.players)
        .SetInt("sc", 0)
        .SetParams("vars", figure.variables);
    return room;
}

void Zone::ShowFigure(const std::string& key, const std::string& group, const gs::Params& variables, int players) {
    auto it = figures_.find(key);
    // Zero or fewer players removes the figure; for a key that is not shown, nothing happens.
    if (players <= 0) {
        if (it == figures_.end()) return;
        gs::Params removed;
        removed.SetInt("r", it->second.id);
        SendToGroup(it->second.group, EncodeShared(ToWire(ServerOp::RoomRemoved), removed), nullptr);
        figures_.erase(it);
        return;
    }
    if (it == figures_.end()) {
        groups_[group];  // a shown figure's group exists, as a room's does
        // The id is drawn from the same counter as room ids, so it does not clash with a real room
        // on the client. The figure is not put in rooms_, so FindRoom does not know it.
        Figure figure{server_.NextRoomId(), group, variables, players};
        gs::Params added;
        added.SetParams("room", FigureToWire(figure));
        SendToGroup(group, EncodeShared(ToWire(ServerOp::RoomAdded), added), nullptr);
        figures_.emplace(key, std::move(figure));
        return;
    }
    // For a known key only the count is updated; the stored group and variables stay as first
    // shown. An unchanged count sends nothing.
    if (it->second.players == players) return;
    it->second.players = players;
    gs::Params count;
    count.SetInt("r", it->second.id).SetInt("uc", players).SetInt("sc", 0);
    SendToGroup(group, EncodeShared(ToWire(ServerOp::UserCountChange), count), nullptr);
}

}  // namespace server::net
