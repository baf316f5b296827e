#pragma once

// The lobby's figures (players at each kind of table) over every node of a cluster. A lobby sums the
// players of the rooms of its group that it is shown; the rooms of a table kind live on one node, so
// each node publishes how many players sit at its rooms of each kind ("ludo.figures", one message per
// heartbeat interval at most: when the counts changed, and every few seconds anyway for nodes that
// joined later), and shows its own subscribers, per kind, one listed-only room carrying the sum of the
// other live nodes' latest counts (net::Zone::ShowFigure). A node found dead drops out at the next
// recount. Messages are bounded: at most kMaxKinds kinds and kMaxBytes bytes (larger ones are ignored),
// from at most kMaxNodes nodes.
//
// Runs on the network thread.

#include <asio/io_context.hpp>
#include <asio/steady_timer.hpp>
#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/gameserver/Params.h"
#include "server/bus/Bus.h"
#include "server/bus/ClusterNode.h"
#include "server/net/Server.h"

namespace server::bus {

class LobbyFigures {
  public:
    static constexpr size_t kMaxKinds = 256;
    static constexpr size_t kMaxBytes = 64 * 1024;
    static constexpr size_t kMaxNodes = 128;  // nodes whose counts are kept

    // Counts the game rooms of `groups` of the zone `zone`; publishes at most once per `interval`.
    LobbyFigures(asio::io_context& io, net::Server& net, Bus& bus, ClusterNode& cluster, std::string zone,
                 std::vector<std::string> groups, std::chrono::milliseconds interval);
    ~LobbyFigures();
    LobbyFigures(const LobbyFigures&) = delete;
    LobbyFigures& operator=(const LobbyFigures&) = delete;

    gs::Expected<void, std::string> Start();
    void Stop();

  private:
    struct Kind {
        std::string group;
        gs::Params variables;
        int players = 0;
    };
    // Key: the group and the encoded variables.
    using Counts = std::map<std::string, Kind>;

    void Tick();
    Counts LocalCounts() const;
    void Publish(const Counts& counts);
    void OnFigures(const std::string& payload);
    // Shows the sums of the live other nodes' latest counts.
    void Show();

    asio::io_context& io_;
    net::Server& net_;
    Bus& bus_;
    ClusterNode& cluster_;
    std::string zone_;
    std::vector<std::string> groups_;
    std::chrono::milliseconds interval_;
    asio::steady_timer timer_;
    std::string published_;                 // the last payload sent
    int quietTicks_ = 0;                    // ticks since it was sent
    std::map<std::string, Counts> remote_;  // node -> its latest counts
    std::map<std::string, int> shown_;      // key -> players shown
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace server::bus
