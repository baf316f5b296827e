/*
 * Stands between the network core's room events and the Table that plays the game: events go into
 * table_ with the service clock's time, and the table's calls come back out as frames, seat
 * changes and store jobs. Store work whose result the table needs runs in coroutines, which hold a
 * weak pointer to alive_ and give up once the room has gone; refunds and replays are posted and
 * not waited for. OnRoomRemoved resets alive_ and sets removed_, after which frames and seat calls
 * are dropped.
 */
#include "server/game/GameRoom.h"

#include "server/game/GameService.h"
#include "server/game/Money.h"
#include "server/net/Log.h"
#include "server/store/Replays.h"

namespace server::game {

namespace {

// A seat held for an away player lasts at most this long; the table releases it when the game ends.
constexpr auto kSeatHold = std::chrono::hours(6);

}  // namespace

// Members are built in the order the class declares them: dice_ must come before table_, which
// refers to it. alive_, pendingRemovals_ and removed_ come after table_, so the Table constructor
// must only keep the host reference and not call it.
GameRoom::GameRoom(GameService& service, net::RoomContext& context, TableConfig config)
    : service_(service),
      context_(context),
      name_(context.GetRoom().Name()),
      group_(context.GetRoom().Group()),
      // Each table gets its own committed dice unless the service was given dice to use (tests).
      dice_(service.Dice() ? service.Dice() : std::make_shared<ludo::rules::CommittedDice>()),
      table_(std::move(config), service.Game(), *this, *dice_, service.NextBotSeed(), service.Now()) {
    service_.RoomCreated(*this);
}

GameRoom::~GameRoom() {
    // OnRoomRemoved has already settled the table and told the service; doing it again here would
    // repeat both.
    if (removed_) return;
    // Destroyed without being removed (the server is shutting down): fees in the pot go back; the store
    // outlives the network core and finishes its queue before it stops.
    table_.OnRoomRemoved();
    service_.RoomGone(*this);
}

void GameRoom::TickNow() {
    if (removed_) return;
    // The list is moved out before the loop, so a name queued while users are being removed waits
    // for the next tick and does not disturb the iteration.
    auto removals = std::move(pendingRemovals_);
    pendingRemovals_.clear();
    for (const std::string& name : removals) {
        // Names are looked up only now, so a user who left in the meantime is skipped.
        if (net::User* user = context_.FindMemberByName(name)) context_.RemoveUser(*user);
    }
    table_.Tick(service_.Now());
}

// ---- Room events ----

void GameRoom::OnUserJoin(net::User& user) { table_.OnJoin(user.Id(), user.Name(), user.AccountId(), service_.Now()); }

void GameRoom::OnUserLeave(net::User& user) { table_.OnLeave(user.Id(), user.Name(), service_.Now()); }

void GameRoom::OnRequest(net::User& user, const std::string& cmd, const gs::Params& params) {
    // The profile card is answered by the room itself; every other command goes to the table.
    if (cmd == "gp") return ShowProfileCard(user, params);
    table_.OnRequest(user.Name(), cmd, params, service_.Now());
}

void GameRoom::OnUserVarsChanged(net::User& user, const std::vector<std::string>& names) {
    table_.OnVariables(user.Name(), user.Variables(), names, service_.Now());
}

void GameRoom::OnTick(net::Clock::time_point /*now*/) { TickNow(); }

void GameRoom::OnRoomRemoved() {
    // The table goes first, while removed_ is still false, so what it sends or releases on its way
    // out is still carried out. Resetting alive_ then expires the weak pointers of coroutines that
    // are waiting on the store.
    table_.OnRoomRemoved();
    alive_.reset();
    removed_ = true;
    service_.RoomGone(*this);
}

// ---- Delivery ----

void GameRoom::Send(const std::string& user, const std::string& cmd, const gs::Params& params) {
    if (removed_) return;
    // A user who is no longer a member of the room is passed over without an error.
    if (net::User* member = context_.FindMemberByName(user)) context_.Send(*member, cmd, params);
}

void GameRoom::SendToRoom(const std::string& cmd, const gs::Params& params) {
    if (!removed_) context_.SendToRoom(cmd, params);
}

void GameRoom::SetUserVariables(const std::string& user, const gs::Params& vars) {
    if (removed_) return;
    if (net::User* member = context_.FindMemberByName(user)) context_.SetUserVariables(*member, vars);
}

bool GameRoom::IsLoggedIn(int32_t userId) const {
    // Searches the whole zone, not just this room, so a player who has gone back to the lobby
    // still counts as logged in.
    const net::User* user = context_.GetZone().FindUser(userId);
    return user != nullptr && user->IsOnline();
}

void GameRoom::HoldSeat(const std::string& user) {
    if (!removed_) context_.GetZone().HoldSeat(context_.GetRoom(), user, kSeatHold);
}

void GameRoom::ReleaseSeat(const std::string& user) {
    if (!removed_) context_.ReleaseSeat(user);
}

// Only queues the name; TickNow does the removal before the table's next tick. Removing the user
// at once could call back into the table while it is still in the middle of its own work.
void GameRoom::RemoveFromRoom(const std::string& user) { pendingRemovals_.push_back(user); }

void GameRoom::SetOpen(bool open) {
    if (!removed_) context_.SetOpen(open);
}

void GameRoom::Close() {
    if (!removed_) context_.Remove();
}

void GameRoom::OnGameStarted(const std::vector<std::string>& people) { service_.GameStarted(*this, people); }

void GameRoom::OnGaveUp(const std::vector<std::string>& people) { service_.GaveUp(*this, people); }

// ---- Store work ----

void GameRoom::LoadProfile(const std::string& user, int64_t accountId) {
    context_.Spawn(ProfileJob(alive_, user, accountId));
}

asio::awaitable<void> GameRoom::ProfileJob(std::weak_ptr<bool> alive, std::string user, int64_t accountId) {
    auto job = [accountId](store::Store& s) { return s.FindAccountById(accountId); };
    auto account = co_await service_.Store().Run(std::move(job));
    // From here on the room may be destroyed, so not even name_ may be read before this check.
    if (alive.expired()) co_return;
    std::optional<Profile> profile;
    // Two things can be missing: the store call may have failed, or it worked and found no
    // account. Either way the table gets an empty profile, so it is not left waiting.
    if (account && account->has_value()) {
        const store::Account& a = **account;
        profile = Profile{a.nickname, a.avatar, a.isAdmin};
    } else {
        net::LogWarn("room " + name_ + ": no account details for " + user);
    }
    table_.OnProfile(user, profile, service_.Now());
}

void GameRoom::CollectFees(std::string gameId, std::vector<FeeCharge> charges) {
    context_.Spawn(FeesJob(alive_, std::move(gameId), std::move(charges)));
}

asio::awaitable<void> GameRoom::FeesJob(std::weak_ptr<bool> alive, std::string gameId, std::vector<FeeCharge> charges) {
    const int64_t now = service_.UnixNow();
    // The store outlives the rooms; `this` may not, so nothing of it is used once `alive` has expired.
    store::StoreWorker* worker = &service_.Store();
    // The game:: prefix is needed, because the member function of the same name hides the free
    // one.
    auto job = [gameId, charges, now](store::Store& s) { return game::CollectFees(s, gameId, charges, now); };
    std::vector<FeeOutcome> outcomes = co_await worker->Run(std::move(job));
    if (alive.expired()) {
        // The room went away while the fees were being taken: they go back at once.
        RefundJob refund{gameId, {}};
        for (const FeeOutcome& o : outcomes) {
            // Only charges that went through are returned: if three of four players paid, three
            // fees go back, and if none did, no job is posted.
            if (o.paid) refund.fees.push_back(o);
        }
        if (!refund.fees.empty()) {
            worker->Post([refund, now](store::Store& s) { (void)game::Refund(s, refund, now); });
        }
        co_return;
    }
    table_.OnFeesCollected(std::move(outcomes), service_.Now());
}

void GameRoom::PayOut(PayoutJob job) { context_.Spawn(PayoutJobRun(alive_, std::move(job))); }

asio::awaitable<void> GameRoom::PayoutJobRun(std::weak_ptr<bool> alive, PayoutJob job) {
    const int64_t now = service_.UnixNow();
    auto pay = [job, now](store::Store& s) { return game::PayOut(s, job, now); };
    const bool ok = co_await service_.Store().Run(std::move(pay));
    // The payout has already run in the store and stands; only the report to the table is left
    // out.
    if (alive.expired()) co_return;
    table_.OnPaidOut(ok, service_.Now());
}

// Posted without a coroutine, and the lambda holds only the job and the time, not `this`. That is
// why the table can still ask for refunds from the room's destructor: the job may run after the
// room is gone.
void GameRoom::Refund(RefundJob job) {
    const int64_t now = service_.UnixNow();
    service_.Store().Post([job = std::move(job), now](store::Store& s) {
        if (!game::Refund(s, job, now)) net::LogError("refund of game " + job.gameId + " failed");
    });
}

}  // namespace server::game

namespace server::game {

// Works as Refund does, with no reference to the room. A failed save is logged and the table is
// not told.
void GameRoom::SaveReplay(ReplayJob job) {
    const int64_t now = service_.UnixNow();
    service_.Store().Post([job = std::move(job), now](store::Store& s) {
        auto saved = store::SaveReplay(s, job.gameId, job.mode, 1, job.record, job.accountIds, now);
        if (!saved) net::LogError("the replay of game " + job.gameId + " was not saved: " + saved.Error().message);
        if (saved)
            net::LogInfo("the replay of game " + job.gameId + " is kept (" + std::to_string(job.record.size()) +
                         " bytes)");
    });
}

}  // namespace server::game
