/*
 * Keeps the client's picture of the server: zone, own user, known users, rooms, joined rooms and
 * subscribed groups. Handle() sends each frame to one handler, which checks the required fields,
 * changes the state and then raises the event, so listeners see the new state. Messages lacking
 * what they need are logged and dropped. Users and rooms are shared objects updated in place, so
 * pointers held by listeners stay current while the object is known. A user's list of roles
 * doubles as the record of which joined rooms that user is in, and decides when the user is
 * forgotten.
 */
#include "platform/gameserver/ClientCore.h"

#include <algorithm>

#include "platform/gameserver/Ops.h"

namespace gs::detail {

namespace {

// `value` must not refer to an element of `items`: std::remove moves elements while it is still
// comparing, which would change the value under it.
template <class T>
void EraseValue(std::vector<T>& items, const T& value) {
    items.erase(std::remove(items.begin(), items.end(), value), items.end());
}

// Gives the fallback whenever GetUtfString() yields no text, so optional fields need no check of
// their own.
std::string TextOr(const Params& p, std::string_view key, std::string fallback = {}) {
    auto text = p.GetUtfString(key);
    return text ? *text : std::move(fallback);
}

int32_t IntOr(const Params& p, std::string_view key, int32_t fallback) { return p.GetInt(key).ValueOr(fallback); }

// Moves the nested Params out of the frame instead of copying them, so a handler may take each key
// only once. A missing key or a value of another type gives empty Params.
Params TakeParams(Params& p, std::string_view key) {
    Value* v = p.Find(key);
    if (v == nullptr || !std::holds_alternative<Params>(*v)) {
        return {};
    }
    return std::move(std::get<Params>(*v));
}

}  // namespace

ClientCore::ClientCore(ClientEvents& events, std::function<void(std::string_view)> log)
    : events_(events), log_(std::move(log)) {}

// Only logs. Handlers return its void result to drop a message, or call it and carry on when just
// one entry of a list is bad.
void ClientCore::Ignore(uint32_t op, std::string_view why) {
    if (log_) {
        log_("gs: ignored server op " + std::to_string(op) + ": " + std::string(why));
    }
}

// Back to the state before login. Listeners may still hold Room objects, so joined ones are marked
// as left and emptied too; other rooms have no users, because users are only added to rooms that
// are joined or being joined.
void ClientCore::Reset() {
    zone_.clear();
    mySelf_.reset();
    users_.clear();
    for (const RoomPtr& room : joined_) {
        room->isJoined_ = false;
        room->users_.clear();
    }
    rooms_.clear();
    joined_.clear();
    groups_.clear();
    roleRequests_.clear();
}

// Keeps at most one entry per room: a second request for the same room replaces the first.
void ClientCore::NoteRoleRequest(int32_t roomId, RoleRequest request) {
    for (auto& entry : roleRequests_) {
        if (entry.first == roomId) {
            entry.second = request;
            return;
        }
    }
    roleRequests_.emplace_back(roomId, request);
}

UserPtr ClientCore::FindUser(int32_t id) const {
    auto it = std::find_if(users_.begin(), users_.end(), [&](const UserPtr& u) { return u->Id() == id; });
    return it == users_.end() ? nullptr : *it;
}

UserPtr ClientCore::FindUser(std::string_view name) const {
    auto it = std::find_if(users_.begin(), users_.end(), [&](const UserPtr& u) { return u->Name() == name; });
    return it == users_.end() ? nullptr : *it;
}

RoomPtr ClientCore::FindRoom(int32_t id) const {
    auto it = std::find_if(rooms_.begin(), rooms_.end(), [&](const RoomPtr& r) { return r->Id() == id; });
    return it == rooms_.end() ? nullptr : *it;
}

RoomPtr ClientCore::FindRoom(std::string_view name) const {
    auto it = std::find_if(rooms_.begin(), rooms_.end(), [&](const RoomPtr& r) { return r->Name() == name; });
    return it == rooms_.end() ? nullptr : *it;
}

// The frame is not const because some handlers move the "p" payload out of it.
void ClientCore::Handle(Frame& frame) {
    switch (static_cast<ServerOp>(frame.op)) {
        case ServerOp::LoginOk:
            return OnLoginOk(frame);
        case ServerOp::LoginError:
            return OnLoginError(frame);
        case ServerOp::LogoutOk:
            return OnLogoutOk(frame);
        case ServerOp::RoomJoin:
            return OnRoomJoin(frame);
        case ServerOp::RoomJoinError:
            return OnRoomJoinError(frame);
        case ServerOp::UserEnterRoom:
            return OnUserEnterRoom(frame);
        case ServerOp::UserExitRoom:
            return OnUserExitRoom(frame);
        case ServerOp::UserVarsUpdate:
            return OnUserVarsUpdate(frame);
        case ServerOp::RoomVarsUpdate:
            return OnRoomVarsUpdate(frame);
        case ServerOp::PublicMessage:
            return OnPublicMessage(frame);
        case ServerOp::ExtensionResponse:
            return OnExtensionResponse(frame);
        case ServerOp::GroupSubscribed:
            return OnGroupSubscribed(frame);
        case ServerOp::GroupUnsubscribed:
            return OnGroupUnsubscribed(frame);
        case ServerOp::GroupError:
            return OnGroupError(frame);
        case ServerOp::RoomAdded:
            return OnRoomAdded(frame);
        case ServerOp::RoomRemoved:
            return OnRoomRemoved(frame);
        case ServerOp::UserCountChange:
            return OnUserCountChange(frame);
        case ServerOp::RoleChange:
            return OnRoleChange(frame);
        case ServerOp::RoleChangeError:
            return OnRoleChangeError(frame);
        case ServerOp::Error:
            return OnError(frame);
        default:
            // A newer server may send ops this client does not know; they carry nothing it could use.
            return Ignore(frame.op, "unknown op");
    }
}

void ClientCore::OnLoginOk(Frame& frame) {
    const Params& p = frame.params;
    auto uid = p.GetInt("uid");
    auto name = p.GetUtfString("un");
    // Checked before Reset(), so a malformed message leaves the current state untouched.
    if (!uid || !name) {
        return Ignore(frame.op, "login_ok without \"uid\" int and \"un\" utf_string");
    }
    Reset();
    zone_ = TextOr(p, "zn");
    mySelf_ = std::make_shared<User>();
    mySelf_->id_ = *uid;
    mySelf_->name_ = *name;
    mySelf_->isItMe_ = true;
    // The own user goes in first, and PruneUsers() never removes it, so it stays at the head of
    // the list until the next Reset().
    users_.push_back(mySelf_);
    events_.login.Raise(LoginEvent{zone_, mySelf_, TakeParams(frame.params, "p")});
}

void ClientCore::OnLoginError(Frame& frame) {
    events_.loginError.Raise(LoginErrorEvent{TextOr(frame.params, "e"), IntOr(frame.params, "ec", 0)});
}

void ClientCore::OnLogoutOk(Frame& frame) {
    // Must be read before Reset(), which empties zone_, the fallback for a message without "zn".
    std::string zone = TextOr(frame.params, "zn", zone_);
    Reset();
    events_.logout.Raise(LogoutEvent{std::move(zone)});
}

// Creates the room or updates the known one with the same id. Only "id" and "n" are required;
// other missing fields keep their old values, so a message with just "id", "n" and "uc" changes
// the name and the user count alone. Returns null, with nothing changed, when a required field is
// missing.
RoomPtr ClientCore::UpsertRoom(const Params& object) {
    auto id = object.GetInt("id");
    auto name = object.GetUtfString("n");
    if (!id || !name) {
        return nullptr;
    }
    RoomPtr room = FindRoom(*id);
    if (!room) {
        room = std::make_shared<Room>();
        room->id_ = *id;
        rooms_.push_back(room);
    }
    room->name_ = *name;
    room->groupId_ = TextOr(object, "g", room->groupId_);
    room->isGame_ = object.GetBool("game").ValueOr(room->isGame_);
    room->maxUsers_ = IntOr(object, "max", room->maxUsers_);
    room->userCount_ = IntOr(object, "uc", room->userCount_);
    room->spectatorCount_ = IntOr(object, "sc", room->spectatorCount_);
    if (auto vars = object.GetParams("vars")) {
        // Replaces the whole set, unlike ApplyVariables(), which merges changes.
        room->variables_ = *vars;
    }
    return room;
}

// Adds a user to a room or refreshes one. Somebody met in two rooms is one User object with two
// roles, because the lookup goes over all known users and not just this room's.
UserPtr ClientCore::UpsertUser(const Params& object, Room& room) {
    auto id = object.GetInt("id");
    auto name = object.GetUtfString("n");
    if (!id || !name) {
        return nullptr;
    }
    UserPtr user = FindUser(*id);
    if (!user) {
        user = std::make_shared<User>();
        user->id_ = *id;
        users_.push_back(user);
    }
    user->name_ = *name;
    if (auto vars = object.GetParams("vars")) {
        user->variables_ = *vars;
    }
    // Without "pl" the user counts as a player. The role entry is also what keeps the user from
    // being pruned.
    SetRole(*user, room.id_, object.GetBool("pl").ValueOr(true));
    // A user announced twice must not be listed twice in the room.
    if (!room.GetUserById(*id)) {
        room.users_.push_back(user);
    }
    return user;
}

// Keeps one entry per room, so ClearRole() leaves no older role behind.
void ClientCore::SetRole(User& user, int32_t roomId, bool isPlayer) {
    for (auto& role : user.roles_) {
        if (role.first == roomId) {
            role.second = isPlayer;
            return;
        }
    }
    user.roles_.emplace_back(roomId, isPlayer);
}

void ClientCore::ClearRole(User& user, int32_t roomId) {
    std::erase_if(user.roles_, [&](const auto& role) { return role.first == roomId; });
}

// Drops users who share no room with the client any more. Someone in rooms 1 and 2 keeps a role
// when leaving room 1 and stays; after leaving room 2 the roles are empty and the user goes. The
// own user stays even without a room.
void ClientCore::PruneUsers() {
    std::erase_if(users_, [](const UserPtr& u) { return !u->IsItMe() && u->roles_.empty(); });
}

// Undoes a join on this side only; the room itself stays in rooms_. Roles are cleared while the
// user list still exists, and pruning comes last because it looks at those roles.
void ClientCore::LeaveLocally(Room& room) {
    room.isJoined_ = false;
    for (const UserPtr& u : room.users_) {
        ClearRole(*u, room.id_);
    }
    room.users_.clear();
    std::erase_if(joined_, [&](const RoomPtr& r) { return r.get() == &room; });
    PruneUsers();
}

// The caller passes a pointer of its own, not a reference into rooms_ or joined_, since both lists
// may lose the element here.
void ClientCore::ForgetRoom(const RoomPtr& room) {
    if (room->isJoined_) {
        LeaveLocally(*room);
    }
    EraseValue(rooms_, room);
}

void ClientCore::OnRoomJoin(Frame& frame) {
    auto object = frame.params.GetParams("room");
    auto users = frame.params.GetParamsArray("users");
    RoomPtr room = object ? UpsertRoom(*object) : nullptr;
    if (!room || !users) {
        return Ignore(frame.op, "room_join without a valid \"room\" and \"users\"");
    }
    // A repeated join of the same room replaces its user list.
    for (const UserPtr& u : room->users_) {
        ClearRole(*u, room->id_);
    }
    room->users_.clear();
    for (const Params& u : *users) {
        if (!UpsertUser(u, *room)) {
            Ignore(frame.op, "malformed user in room_join");
        }
    }
    // Pruning waits until the new list is in. If the room held A and B and the message lists B and
    // C, all old roles are cleared first, B gets its role back and keeps its User object, C is
    // created, and only A is dropped. Pruning earlier would replace B with a new object and lose
    // its variables.
    PruneUsers();
    // A repeated join keeps the room's place in the join order, on which LastJoinedRoom() depends.
    if (!room->isJoined_) {
        room->isJoined_ = true;
        joined_.push_back(room);
    }
    events_.roomJoin.Raise(RoomJoinEvent{room});
}

void ClientCore::OnRoomJoinError(Frame& frame) {
    const Params& p = frame.params;
    events_.roomJoinError.Raise(RoomJoinErrorEvent{TextOr(p, "e"), IntOr(p, "ec", 0), TextOr(p, "un")});
}

void ClientCore::OnUserEnterRoom(Frame& frame) {
    RoomPtr room = FindRoom(IntOr(frame.params, "r", kZoneRoomId));
    auto object = frame.params.GetParams("u");
    // Users are kept for joined rooms only. A role in any other room would not be cleared on
    // leaving and would keep the user in the list.
    if (!room || !room->isJoined_ || !object) {
        return Ignore(frame.op, "user_enter_room for a room not joined or without \"u\"");
    }
    UserPtr user = UpsertUser(*object, *room);
    if (!user) {
        return Ignore(frame.op, "malformed user in user_enter_room");
    }
    events_.userEnterRoom.Raise(UserEnterRoomEvent{user, room});
}

void ClientCore::OnUserExitRoom(Frame& frame) {
    const Params& p = frame.params;
    RoomPtr room = FindRoom(IntOr(p, "r", kZoneRoomId));
    auto uid = p.GetInt("uid");
    if (!room || !uid) {
        return Ignore(frame.op, "user_exit_room for an unknown room or without \"uid\"");
    }
    // Looks in the room first, then among all known users.
    UserPtr user = room->GetUserById(*uid);
    if (!user) {
        user = FindUser(*uid);
    }
    if (!user) {
        // Not known here (already gone); the event still names who left.
        user = std::make_shared<User>();
        user->id_ = *uid;
        user->name_ = TextOr(p, "un");
    }
    // When the own user leaves, the whole room is left; for anybody else only that user's entry
    // and role go. The local pointers keep user and room alive for the event, even if both have
    // just been dropped from the lists.
    if (user->IsItMe()) {
        LeaveLocally(*room);
        // A joined room is known for itself; it stays in the room list only through a subscribed group.
        if (std::find(groups_.begin(), groups_.end(), room->groupId_) == groups_.end()) {
            EraseValue(rooms_, room);
        }
    } else {
        std::erase_if(room->users_, [&](const UserPtr& u) { return u->Id() == *uid; });
        ClearRole(*user, room->id_);
        PruneUsers();
    }
    events_.userExitRoom.Raise(UserExitRoomEvent{user, room});
}

// Merges changes into the target: null removes a variable, other values set it. With hp = 5 and
// team = "a", the changes hp = 7 and team = null leave hp = 7. Both names are returned, so
// listeners also learn of removals.
std::vector<std::string> ClientCore::ApplyVariables(Params& target, const Params& changes) {
    std::vector<std::string> names;
    names.reserve(changes.Size());
    for (const Entry& e : changes) {
        if (std::holds_alternative<Null>(e.value)) {
            target.Remove(e.key);
        } else {
            target.Set(e.key, e.value);
        }
        names.push_back(e.key);
    }
    return names;
}

void ClientCore::OnUserVarsUpdate(Frame& frame) {
    auto uid = frame.params.GetInt("uid");
    auto vars = frame.params.GetParams("vars");
    UserPtr user = uid ? FindUser(*uid) : nullptr;
    // The check covers a missing "uid" too, since it leaves the user null.
    if (!user || !vars) {
        return Ignore(frame.op, "user_vars_update for an unknown user or without \"vars\"");
    }
    std::vector<std::string> changed = ApplyVariables(user->variables_, *vars);
    events_.userVariablesUpdate.Raise(UserVariablesUpdateEvent{user, std::move(changed)});
}

void ClientCore::OnRoomVarsUpdate(Frame& frame) {
    RoomPtr room = FindRoom(IntOr(frame.params, "r", kZoneRoomId));
    auto vars = frame.params.GetParams("vars");
    if (!room || !vars) {
        return Ignore(frame.op, "room_vars_update for an unknown room or without \"vars\"");
    }
    std::vector<std::string> changed = ApplyVariables(room->variables_, *vars);
    events_.roomVariablesUpdate.Raise(RoomVariablesUpdateEvent{room, std::move(changed)});
}

void ClientCore::OnPublicMessage(Frame& frame) {
    Params& p = frame.params;
    auto uid = p.GetInt("uid");
    auto message = p.GetUtfString("m");
    if (!uid || !message) {
        return Ignore(frame.op, "public_message without \"uid\" or \"m\"");
    }
    UserPtr sender = FindUser(*uid);
    // The sender may be in none of the joined rooms; a temporary User then carries the id and name
    // without entering the user list.
    if (!sender) {
        sender = std::make_shared<User>();
        sender->id_ = *uid;
        sender->name_ = TextOr(p, "un");
    }
    // The room may be null here: a message for an unknown room is still delivered.
    PublicMessageEvent event{sender, FindRoom(IntOr(p, "r", kZoneRoomId)), *message, TakeParams(p, "p")};
    events_.publicMessage.Raise(event);
}

void ClientCore::OnExtensionResponse(Frame& frame) {
    Params& p = frame.params;
    auto cmd = p.GetUtfString("c");
    if (!cmd) {
        return Ignore(frame.op, "extension_response without \"c\"");
    }
    ExtensionResponseEvent event;
    event.cmd = *cmd;
    event.roomId = IntOr(p, "r", kZoneRoomId);
    // A null room means either the zone or a room not known here; roomId tells the two apart.
    event.room = event.roomId == kZoneRoomId ? nullptr : FindRoom(event.roomId);
    event.params = TakeParams(p, "p");
    events_.extensionResponse.Raise(event);
}

void ClientCore::OnGroupSubscribed(Frame& frame) {
    auto group = frame.params.GetUtfString("g");
    auto rooms = frame.params.GetParamsArray("rooms");
    if (!group || !rooms) {
        return Ignore(frame.op, "group_subscribed without \"g\" or \"rooms\"");
    }
    // Groups are listed once, even if the server confirms a subscription twice.
    if (std::find(groups_.begin(), groups_.end(), *group) == groups_.end()) {
        groups_.push_back(*group);
    }
    RoomGroupSubscribeEvent event{*group, {}};
    // A malformed room is skipped and the rest still count. The event lists every valid room of
    // the message, including those known before, such as a joined one.
    for (const Params& object : *rooms) {
        if (RoomPtr room = UpsertRoom(object)) {
            event.newRooms.push_back(room);
        } else {
            Ignore(frame.op, "malformed room in group_subscribed");
        }
    }
    events_.roomGroupSubscribe.Raise(event);
}

void ClientCore::OnGroupUnsubscribed(Frame& frame) {
    auto group = frame.params.GetUtfString("g");
    if (!group) {
        return Ignore(frame.op, "group_unsubscribed without \"g\"");
    }
    EraseValue(groups_, *group);
    // Joined rooms of the group stay known. Once the own user leaves such a room, OnUserExitRoom()
    // finds its group no longer subscribed and removes it then.
    std::erase_if(rooms_, [&](const RoomPtr& r) { return r->groupId_ == *group && !r->isJoined_; });
    events_.roomGroupUnsubscribe.Raise(RoomGroupUnsubscribeEvent{*group});
}

void ClientCore::OnGroupError(Frame& frame) {
    events_.roomGroupError.Raise(RoomGroupErrorEvent{TextOr(frame.params, "g"), TextOr(frame.params, "e")});
}

void ClientCore::OnRoomAdded(Frame& frame) {
    auto object = frame.params.GetParams("room");
    // An id that is already known updates that room, and the event is raised all the same.
    RoomPtr room = object ? UpsertRoom(*object) : nullptr;
    if (!room) {
        return Ignore(frame.op, "room_added without a valid \"room\"");
    }
    events_.roomAdd.Raise(RoomAddEvent{room});
}

void ClientCore::OnRoomRemoved(Frame& frame) {
    RoomPtr room = FindRoom(IntOr(frame.params, "r", kZoneRoomId));
    if (!room) {
        return Ignore(frame.op, "room_removed for an unknown room");
    }
    // If the room was joined, this also leaves it, without a userExitRoom event. The local pointer
    // keeps the object alive for the listeners, who no longer find it in the lists.
    ForgetRoom(room);
    events_.roomRemove.Raise(RoomRemoveEvent{room});
}

void ClientCore::OnUserCountChange(Frame& frame) {
    RoomPtr room = FindRoom(IntOr(frame.params, "r", kZoneRoomId));
    auto users = frame.params.GetInt("uc");
    if (!room || !users) {
        return Ignore(frame.op, "user_count_change for an unknown room or without \"uc\"");
    }
    // The counts are the server's numbers and are not derived from the users known here, as rooms
    // that are not joined have counts but no user list.
    room->userCount_ = *users;
    room->spectatorCount_ = IntOr(frame.params, "sc", room->spectatorCount_);
    events_.userCountChange.Raise(UserCountChangeEvent{room, room->userCount_, room->spectatorCount_});
}

void ClientCore::OnRoleChange(Frame& frame) {
    const Params& p = frame.params;
    RoomPtr room = FindRoom(IntOr(p, "r", kZoneRoomId));
    auto uid = p.GetInt("uid");
    auto isPlayer = p.GetBool("pl");
    // Looked up in the room and not among all users, so a role is only changed where the user is
    // present.
    UserPtr user = room && uid ? room->GetUserById(*uid) : nullptr;
    if (!user || !isPlayer) {
        return Ignore(frame.op, "role_change for a user not in a joined room or without \"pl\"");
    }
    SetRole(*user, room->id_, *isPlayer);
    // The noted requests are the client's own, so a change of somebody else's role must not remove
    // one.
    if (user->IsItMe()) {
        std::erase_if(roleRequests_, [&](const auto& r) { return r.first == room->id_; });
    }
    events_.roleChange.Raise(RoleChangeEvent{room, user, *isPlayer});
}

void ClientCore::OnRoleChangeError(Frame& frame) {
    RoleChangeErrorEvent event;
    event.roomId = IntOr(frame.params, "r", kZoneRoomId);
    event.room = FindRoom(event.roomId);
    event.errorMessage = TextOr(frame.params, "e");
    // Takes the noted request for this room out, so that it is reported once. Without a note
    // event.request keeps its default. The loop must end after the erase, which makes the iterator
    // invalid.
    for (auto it = roleRequests_.begin(); it != roleRequests_.end(); ++it) {
        if (it->first == event.roomId) {
            event.request = it->second;
            roleRequests_.erase(it);
            break;
        }
    }
    events_.roleChangeError.Raise(event);
}

// Passes the server's complaint on and changes no state; "op" is 0 when the message names none.
void ClientCore::OnError(Frame& frame) {
    events_.serverError.Raise(ServerErrorEvent{IntOr(frame.params, "op", 0), TextOr(frame.params, "e")});
}

}  // namespace gs::detail
