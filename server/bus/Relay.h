#pragma once

// Room traffic between nodes. A player stays connected to the node its client reached (the edge); a quick
// table of a given kind lives on one node of the cluster (its home: the table kind hashed over the live
// nodes, the same answer everywhere). When a player asks for a table whose home is another node, the
// edge opens a bridge for that player over the bus:
//
//   - the home opens a session without a socket for the player (net::SessionTransport: its frames come
//     from the bus and go back onto it, no descriptor and no re-encoding) and logs the player in there with
//     the player's session token (checked as any login is) and the user id the edge gave the player, so
//     the player is one user with one id on both nodes;
//   - the edge sends the player's table and room frames ("ltc", joining and leaving the table's rooms,
//     user variables, room requests and messages) up the bridge, and the home's frames for the player
//     come down the bridge to the player's connection. Lobby commands stay on the edge.
//
// Private tables and contests are reached by a code or a key that the store resolves to a node: the game
// side hands the player's command itself to that node over the same bridge (Forward), and the home's
// answer, which names the room, comes down as an "ltc" answer does.
//
// The client protocol is unchanged: the player's connection sees the room's frames as if the room were
// on its own node. A bridge closes when the player's connection closes, when the player asks for a table
// homed elsewhere, when the home ends the player's session there (the player is then told it left its
// rooms), and when the node on its other end dies.
//
// Keep-alives: every `keepAlive` the edge names its live bridges to each home; a home's bridge session counts
// that as traffic (the idle timeout never cuts a bridge whose player is connected), and a bridge not named
// for `bridgeTimeout` is closed (its edge lost it, or is stuck). A home told of a bridge it does not have
// answers "closed", so the edge forgets it too.
//
// Subjects: ludo.relay.open.HOME, ludo.relay.up.HOME, ludo.relay.close.HOME, ludo.relay.alive.HOME (edge to
// home) and ludo.relay.down.EDGE, ludo.relay.closed.EDGE (home to edge). Up and down messages are
// "HEADER\nFRAMES": one or more encoded frames as the wire carries them. A bridge is named on the bus by
// its edge, the player's session id there and a generation ("SESSION.GENERATION"), so that what is still
// under way for an earlier bridge of the same player (the subjects are delivered independently) never
// reaches a later one.

#include <asio/io_context.hpp>
#include <asio/ip/tcp.hpp>
#include <asio/steady_timer.hpp>
#include <chrono>
#include <deque>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/gameserver/Codec.h"
#include "server/bus/Bus.h"
#include "server/bus/ClusterNode.h"
#include "server/net/Server.h"

namespace server::bus {

struct RelayOptions {
    std::chrono::milliseconds keepAlive{10000};      // how often an edge names its live bridges to their homes
    std::chrono::milliseconds bridgeTimeout{30000};  // a home closes a bridge not named this long
    // The "m" of the table refusal a player gets when the table's node does not take the player in.
    std::string tableRefusal = "Something went wrong. Please try again.";
};

class Relay {
  public:
    Relay(asio::io_context& io, net::Server& net, Bus& bus, ClusterNode& cluster, std::string zone,
          RelayOptions options = {});
    ~Relay();
    Relay(const Relay&) = delete;
    Relay& operator=(const Relay&) = delete;

    // Subscribes, installs the hooks and starts the keep-alives.
    gs::Expected<void, std::string> Start();
    void Stop();

    // The node that hosts quick tables of the kind an "ltc" request asks for.
    std::string HomeOf(const gs::Params& request) const;
    // Sends the player's zone command `cmd` to the node `home` over the player's bridge (opened when
    // needed). False when the player cannot be bridged (a guest, or a player relayed here itself).
    bool Forward(net::Session& session, const std::string& home, const std::string& cmd, const gs::Params& params);

    size_t OutboundBridges() const { return outbound_.size(); }
    size_t InboundBridges() const { return inbound_.size(); }

  private:
    // Edge side: one per relayed player, keyed by the player's session id (which is the bridge id).
    struct Outbound {
        std::string home;
        uint64_t generation = 0;  // tells this bridge of the session from its earlier ones
        std::weak_ptr<net::Session> session;
        bool ready = false;                          // the home has logged the player in
        std::deque<std::vector<uint8_t>> pending;    // frames waiting for that
        std::set<std::string> roomNames;             // rooms the home offered ("ltc" answers)
        std::set<int32_t> roomIds;                   // rooms the player joined there
        std::map<std::string, uint64_t> unanswered;  // zone commands sent up and not answered yet -> ask
        uint64_t serial = 0;                         // tells this bridge from a later one of the session
    };
    // Home side: one per player relayed here.
    struct Inbound;
    // What a home's bridge sessions publish through (from their lanes' threads); empty once stopped.
    struct BusLink;
    class Bridge;

    // A bridge's name on the bus: "SESSION.GENERATION".
    static std::string NameOf(uint64_t bridge, const Outbound& out);
    std::unordered_map<uint64_t, Outbound>::iterator FindOutbound(const std::string& name, uint64_t& bridge);
    bool OnClientFrame(net::Session& session, const gs::Frame& frame);
    void OpenBridge(net::Session& session, const std::string& home);
    void SendUp(uint64_t bridge, Outbound& out, const gs::Frame& frame);
    void CloseOutbound(uint64_t bridge, bool tellHome);
    void OnDown(const std::string& payload);
    // Whether a zone answer of the home is the player's (the answers to what went up, and contest
    // results); the room names it gives are noted as the home's.
    static bool PassesDown(const gs::Params& response, Outbound& out);
    // The bridge failed before the home answered: each command waiting for an answer is refused here.
    static void RefuseUnanswered(net::Session& session, Outbound& out);
    // Notes that `cmd` went up; a home that does not answer it in time has the bridge closed (and the
    // command refused), so that no player waits for ever on a node that is alive but stuck.
    void AwaitAnswer(uint64_t bridge, Outbound& out, const std::string& cmd);
    void OnClosed(const std::string& payload);

    // The home ended the bridge: the player is told it left the rooms it had there.
    void TellRoomsGone(Outbound& out);
    void SendKeepAlives();

    void OnOpen(const std::string& payload);
    void OnUp(const std::string& payload);
    void OnClose(const std::string& payload);
    void OnAlive(const std::string& payload);
    // Closes the bridge's session; `tellEdge`: the edge is told (it did not ask for it).
    void CloseInbound(const std::string& key, bool tellEdge);
    // The bridge's session ended here (on this thread, after its transport said so).
    void OnBridgeEnded(const std::string& key, const Bridge* bridge);
    void ExpireInbound();
    void Tick();
    void OnNodeDead(const std::string& node);

    asio::io_context& io_;
    net::Server& net_;
    Bus& bus_;
    ClusterNode& cluster_;
    std::string zone_;
    RelayOptions options_;
    asio::steady_timer timer_;
    std::unordered_map<uint64_t, Outbound> outbound_;
    uint64_t generations_ = 0;
    std::unordered_map<uint64_t, std::string> tokens_;  // session id -> the player's session token (memory only)
    std::map<std::string, Inbound> inbound_;            // "EDGE BRIDGE" -> bridge
    std::set<uint64_t> bridgeSessions_;                 // ids of the home's bridge sessions
    std::shared_ptr<BusLink> link_;
    uint64_t asks_ = 0;  // numbers the commands sent up and the bridges that carry them
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace server::bus
