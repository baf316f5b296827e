#pragma once

// The extension of one game room: it runs a Table on the room's events and carries out what the table
// asks for (frames, user variables, seats, and the money work on the store's thread).

#include <memory>
#include <string>
#include <vector>

#include "server/game/Table.h"
#include "server/net/RoomExtension.h"

namespace server::game {

class GameService;

class GameRoom final : public net::RoomExtension, public TableHost {
  public:
    GameRoom(GameService& service, net::RoomContext& context, TableConfig config);
    ~GameRoom() override;

    const std::string& Name() const { return name_; }
    const std::string& Group() const { return group_; }
    Table& GetTable() { return table_; }
    // A tick at the service clock's time (the network core's ticks come here too).
    void TickNow();

    // RoomExtension.
    void OnUserJoin(net::User& user) override;
    void OnUserLeave(net::User& user) override;
    void OnRequest(net::User& user, const std::string& cmd, const gs::Params& params) override;
    void OnUserVarsChanged(net::User& user, const std::vector<std::string>& names) override;
    void OnTick(net::Clock::time_point now) override;
    void OnRoomRemoved() override;

    // TableHost.
    void Send(const std::string& user, const std::string& cmd, const gs::Params& params) override;
    void SendToRoom(const std::string& cmd, const gs::Params& params) override;
    void SetUserVariables(const std::string& user, const gs::Params& vars) override;
    bool IsLoggedIn(int32_t userId) const override;
    void HoldSeat(const std::string& user) override;
    void ReleaseSeat(const std::string& user) override;
    void RemoveFromRoom(const std::string& user) override;
    void SetOpen(bool open) override;
    void LoadProfile(const std::string& user, int64_t accountId) override;
    void CollectFees(std::string gameId, std::vector<FeeCharge> charges) override;
    void PayOut(PayoutJob job) override;
    void Refund(RefundJob job) override;
    void SaveReplay(ReplayJob job) override;
    void Close() override;
    void OnGameStarted(const std::vector<std::string>& people) override;
    void OnGaveUp(const std::vector<std::string>& people) override;

  private:
    // "gp": the card of a player seated at this table (ProfileCard.cpp).
    void ShowProfileCard(net::User& user, const gs::Params& params);
    asio::awaitable<void> ProfileCardJob(std::weak_ptr<bool> alive, std::string requester, std::string target,
                                         double fee);
    asio::awaitable<void> ProfileJob(std::weak_ptr<bool> alive, std::string user, int64_t accountId);
    asio::awaitable<void> FeesJob(std::weak_ptr<bool> alive, std::string gameId, std::vector<FeeCharge> charges);
    asio::awaitable<void> PayoutJobRun(std::weak_ptr<bool> alive, PayoutJob job);

    GameService& service_;
    net::RoomContext& context_;
    std::string name_;
    std::string group_;
    // Keeps the dice alive for the table even if the service's options change.
    std::shared_ptr<ludo::rules::FaceSource> dice_;
    Table table_;
    // Coroutines that await the store hold a weak pointer to this and stop when the room is gone.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    std::vector<std::string> pendingRemovals_;
    bool removed_ = false;
};

}  // namespace server::game
