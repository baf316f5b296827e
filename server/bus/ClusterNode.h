#pragma once

// This server as one node of a cluster: the nodes share the store and talk over the bus.
//
//   - Heartbeats: every node publishes "ludo.node.alive" with its name every heartbeat interval and
//     watches everyone else's (and the nodes the store lists as alive when it started). A node silent for
//     the dead interval is dead: this node then tries to claim it in the store, and the one survivor whose
//     claim wins refunds the dead node's running games (store::ReapNode). A node that does not hear its
//     own heartbeats (its bus link is down) claims nobody: silence is then its own fault.
//   - Fencing: the store refuses every money movement of a node once a survivor has claimed it (its
//     registration ended; store::Ledger::SetFence), so a node that was cut off, paused or too slow never
//     pays out what a survivor refunded. A node learns it was claimed from such a refusal, from the
//     survivor's "ludo.node.claimed", or by reading its claim when its own heartbeats stay away (the bus
//     link is down) or come back after the dead interval; it then stops serving (onFenced) and claims
//     nobody.
//   - Logins: every login is published on "ludo.login" with its time; a node where the same name is
//     logged in earlier closes that session ("duplicate_login"), as one server does for a second login.
//
// Runs on the network thread; store work goes to the store's worker.

#include <asio/io_context.hpp>
#include <asio/steady_timer.hpp>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "server/bus/Bus.h"
#include "server/net/Server.h"
#include "server/store/Nodes.h"
#include "server/store/StoreWorker.h"

namespace server::bus {

struct ClusterOptions {
    std::string node;
    std::chrono::milliseconds heartbeat{500};
    std::chrono::milliseconds dead{3000};
    std::function<int64_t()> unixNow;  // seconds, for the ledger
    std::string refundNotice;          // the notice each refunded player gets
};

class ClusterNode {
  public:
    ClusterNode(asio::io_context& io, net::Server& net, store::StoreWorker& worker, std::unique_ptr<Bus> bus,
                ClusterOptions options);
    ~ClusterNode();
    ClusterNode(const ClusterNode&) = delete;
    ClusterNode& operator=(const ClusterNode&) = delete;

    // Subscribes and starts the heartbeat; `known` are the other nodes the store lists as alive.
    gs::Expected<void, std::string> Start(const std::vector<std::string>& known);
    // Stops the timers and drops the bus (on the network thread).
    void Stop();

    const std::string& Name() const { return options_.node; }
    Bus& GetBus() { return *bus_; }
    // Called after a reaping this node won, with the dead node's name and what was refunded.
    std::function<void(const std::string& dead, const store::Reaping& reaping)> onReaped;
    // Called for every local login first; true: it is a relay's own login, not the player's (it takes
    // no session over).
    std::function<bool(const std::string& name, net::Session& session, const std::string& password)> onLogin;
    // The nodes alive as this node sees them (itself included), sorted by name.
    std::vector<std::string> LiveNodes() const;
    // Called when a node is found dead (before its games are refunded).
    std::function<void(const std::string& dead)> onNodeDead;
    // Called once, when this node learns it no longer holds its registration (claimed as dead by a
    // survivor, or registered anew by a later start), with the reason. Its money is refused from then on.
    std::function<void(const std::string& reason)> onFenced;
    bool Fenced() const { return fenced_; }

  private:
    using Clock = std::chrono::steady_clock;
    struct Peer {
        Clock::time_point lastSeen;
        bool reaping = false;  // declared dead; claimed or being claimed
        bool heard = false;    // a heartbeat of it arrived (not only listed by the store)
    };

    void Beat();
    void Check();
    void OnAlive(const std::string& node);
    void OnLogin(const std::string& payload);
    void Reap(const std::string& dead);
    // Reads this node's own claim in the store (one read at a time); a claim fences the node.
    void ReadClaim(const char* why);
    void OnFenced(const std::string& reason);
    int64_t NowMs() const;

    asio::io_context& io_;
    net::Server& net_;
    store::StoreWorker& worker_;
    std::unique_ptr<Bus> bus_;
    ClusterOptions options_;
    asio::steady_timer timer_;
    std::map<std::string, Peer> peers_;
    Clock::time_point selfSeen_;
    Clock::time_point started_;
    std::map<std::string, int64_t> loginTimes_;  // name -> unix ms of its login on this node
    Clock::time_point claimReadAt_{};            // the last read of this node's own claim
    bool claimReading_ = false;
    bool fenced_ = false;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace server::bus
