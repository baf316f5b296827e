/*
 * Shows in the local zone how many players sit in game rooms on the other live nodes, summed by
 * group and room variables. Each tick counts this node's rooms, publishes the counts on the bus
 * and redraws the figures; a message from another node replaces that node's stored counts and
 * redraws at once. Local counts are only sent, not added to the figures shown here.
 */
#include "server/bus/LobbyFigures.h"

#include <algorithm>

#include "platform/gameserver/Codec.h"
#include "server/net/Log.h"
#include "server/net/Zone.h"
#include "server/store/Nodes.h"

namespace server::bus {

namespace {

constexpr const char* kFigures = "ludo.figures";
// Unchanged counts are sent again after this many ticks, for nodes that joined since.
constexpr int kRefreshTicks = 10;

// The key is the group, a zero byte, then the encoded variables, so rooms of one group with equal
// encodings share a kind. Show cuts at the first zero byte to get the group back, which relies on
// group names having none.
std::string KeyOf(const std::string& group, const gs::Params& variables) {
    auto encoded = gs::EncodeObject(variables);
    std::string key = group;
    key += '\0';
    if (encoded) key.append(encoded->begin(), encoded->end());
    return key;
}

}  // namespace

LobbyFigures::LobbyFigures(asio::io_context& io, net::Server& net, Bus& bus, ClusterNode& cluster, std::string zone,
                           std::vector<std::string> groups, std::chrono::milliseconds interval)
    : io_(io),
      net_(net),
      bus_(bus),
      cluster_(cluster),
      zone_(std::move(zone)),
      groups_(std::move(groups)),
      interval_(interval),
      timer_(io) {}

LobbyFigures::~LobbyFigures() { *alive_ = false; }

gs::Expected<void, std::string> LobbyFigures::Start() {
    // The handler holds a bare pointer to this object, so the object has to outlast the bus's
    // deliveries.
    if (auto subscribed = bus_.Subscribe(kFigures, [this](const std::string&, const std::string& p) { OnFigures(p); });
        !subscribed) {
        return subscribed;
    }
    Tick();
    return {};
}

// Call this while the bus still exists, because a tick publishes through a reference to it.
void LobbyFigures::Stop() {
    *alive_ = false;
    timer_.cancel();
}

void LobbyFigures::Tick() {
    Publish(LocalCounts());
    // The live nodes may have changed (a node found dead drops out here).
    Show();
    timer_.expires_after(interval_);
    // Cancelling does not recall a wait that has already completed and is queued, so the shared
    // flag is tested before the object is touched.
    timer_.async_wait([this, alive = alive_](std::error_code ec) {
        if (!ec && *alive) Tick();
    });
}

LobbyFigures::Counts LobbyFigures::LocalCounts() const {
    Counts counts;
    const net::Zone* zone = net_.FindZone(zone_);
    if (zone == nullptr) return counts;
    for (const std::string& group : groups_) {
        for (const net::Room* room : zone->RoomsOfGroup(group)) {
            if (!room->IsGame() || room->PlayerCount() == 0) continue;
            Kind& kind = counts[KeyOf(group, room->Variables())];
            // A count of zero marks an entry that operator[] has just created, as empty rooms were
            // skipped above.
            if (kind.players == 0) kind = Kind{group, room->Variables(), 0};
            kind.players += room->PlayerCount();
            // Stopping at kMaxKinds keeps the list within what OnFigures accepts.
            if (counts.size() >= kMaxKinds) return counts;
        }
    }
    return counts;
}

void LobbyFigures::Publish(const Counts& counts) {
    std::vector<gs::Params> kinds;
    for (const auto& [key, kind] : counts) {
        gs::Params entry;
        entry.SetUtfString("g", kind.group).SetParams("v", kind.variables).SetInt("n", kind.players);
        kinds.push_back(std::move(entry));
    }
    gs::Params message;
    message.SetUtfString("node", cluster_.Name()).SetParamsArray("f", std::move(kinds));
    auto encoded = gs::EncodeObject(message);
    if (!encoded || encoded->size() > kMaxBytes) {
        net::LogWarn("cluster: this node's lobby figures are too large to publish");
        return;
    }
    std::string payload(encoded->begin(), encoded->end());
    // With kRefreshTicks at 10, nine unchanged ticks in a row are skipped and the tenth is sent. A
    // changed payload goes out at once and restarts the count.
    if (payload == published_ && ++quietTicks_ < kRefreshTicks) return;
    quietTicks_ = 0;
    published_ = std::move(payload);
    bus_.Publish(kFigures, published_);
}

void LobbyFigures::OnFigures(const std::string& payload) {
    if (payload.size() > kMaxBytes) return;
    auto message = gs::DecodeObject(std::span(reinterpret_cast<const uint8_t*>(payload.data()), payload.size()));
    if (!message) return;
    const std::string node = message->GetUtfString("node").ValueOr("");
    // The bus also delivers this node's own messages; storing them would add local rooms to the
    // remote sums.
    if (node == cluster_.Name() || !store::IsValidNodeName(node)) return;
    auto got = message->GetParamsArray("f");
    if (!got || got->size() > kMaxKinds) return;
    const std::vector<gs::Params>& kinds = *got;
    Counts counts;
    for (const gs::Params& entry : kinds) {
        const std::string group = entry.GetUtfString("g").ValueOr("");
        const gs::Params variables = entry.GetParams("v").ValueOr(gs::Params());
        const int32_t players = entry.GetInt("n").ValueOr(0);
        if (group.empty() || players <= 0 || players > 1000000) continue;
        if (std::find(groups_.begin(), groups_.end(), group) == groups_.end()) continue;
        counts[KeyOf(group, variables)] = Kind{group, variables, players};
    }
    // The cap turns away only new names; a node already stored can still update its counts.
    if (!remote_.contains(node) && remote_.size() >= kMaxNodes) return;
    // The whole set is replaced, so a kind the node no longer lists disappears, and an empty list
    // clears them all.
    remote_[node] = std::move(counts);
    Show();
}

void LobbyFigures::Show() {
    net::Zone* zone = net_.FindZone(zone_);
    if (zone == nullptr) return;
    const std::vector<std::string> live = cluster_.LiveNodes();
    std::map<std::string, Kind> sums;
    // Only live nodes count; a node's latest counts are kept while it is not (its figures may come before
    // its first heartbeat is heard, and a node found dead sends new ones when it is back).
    for (const auto& [node, counts] : remote_) {
        // The binary search depends on LiveNodes returning its names sorted.
        if (!std::binary_search(live.begin(), live.end(), node)) continue;
        for (const auto& [key, kind] : counts) {
            Kind& sum = sums[key];
            if (sum.players == 0) sum = Kind{kind.group, kind.variables, 0};
            // Two live nodes reporting 3 and 5 players of one kind give a single figure of 8.
            sum.players += kind.players;
        }
    }
    // Kinds no longer counted anywhere go (0 removes the figure).
    for (const auto& [key, players] : shown_) {
        if (!sums.contains(key)) {
            const size_t cut = key.find('\0');
            zone->ShowFigure(key, key.substr(0, cut), gs::Params(), 0);
        }
    }
    // Rebuilt from this round's sums, so the next call knows which figures to remove.
    shown_.clear();
    for (const auto& [key, kind] : sums) {
        zone->ShowFigure(key, kind.group, kind.variables, kind.players);
        shown_[key] = kind.players;
    }
}

}  // namespace server::bus
