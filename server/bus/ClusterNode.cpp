#include "server/bus/ClusterNode.h"

#include <algorithm>
#include <asio/post.hpp>
#include <charconv>

#include "server/net/Log.h"

namespace server::bus {

namespace {

constexpr const char* kAlive = "ludo.node.alive";
constexpr const char* kLogin = "ludo.login";
// "NODE": a survivor claimed NODE as dead and refunded its games.
constexpr const char* kClaimed = "ludo.node.claimed";

}  // namespace

ClusterNode::ClusterNode(asio::io_context& io, net::Server& net, store::StoreWorker& worker, std::unique_ptr<Bus> bus,
                         ClusterOptions options)
    : io_(io), net_(net), worker_(worker), bus_(std::move(bus)), options_(std::move(options)), timer_(io) {}

ClusterNode::~ClusterNode() { *alive_ = false; }

gs::Expected<void, std::string> ClusterNode::Start(const std::vector<std::string>& known) {
    started_ = Clock::now();
    selfSeen_ = started_;
    // Nodes the store knows but that are silent from the start count as seen now: they get the whole dead
    // interval to speak up before they are reaped.
    for (const std::string& node : known) {
        if (node != options_.node) peers_[node] = Peer{started_, false, false};
    }
    if (auto subscribed = bus_->Subscribe(kAlive, [this](const std::string&, const std::string& p) { OnAlive(p); });
        !subscribed) {
        return subscribed;
    }
    if (auto subscribed = bus_->Subscribe(kLogin, [this](const std::string&, const std::string& p) { OnLogin(p); });
        !subscribed) {
        return subscribed;
    }
    if (auto subscribed = bus_->Subscribe(kClaimed,
                                          [this](const std::string&, const std::string& p) {
                                              if (p == options_.node) ReadClaim("a survivor announced a claim");
                                          });
        !subscribed) {
        return subscribed;
    }
    // Every movement the store refuses for this node's fence comes here (on the store's thread first).
    worker_.Post([this, &io = io_, alive = alive_](store::Store& s) {
        s.Money().onFenced = [this, &io, alive](const std::string& reason) {
            asio::post(io, [this, alive, reason]() {
                if (*alive) OnFenced(reason);
            });
        };
    });
    net_.onLoggedIn = [this](const std::string& name, net::Session& session, const std::string& password) {
        if (onLogin && onLogin(name, session, password)) return;
        const int64_t at = NowMs();
        loginTimes_[name] = at;
        bus_->Publish(kLogin, std::to_string(at) + " " + options_.node + " " + name);
    };
    Beat();
    return {};
}

void ClusterNode::Stop() {
    *alive_ = false;
    timer_.cancel();
    net_.onLoggedIn = nullptr;
    bus_.reset();
}

int64_t ClusterNode::NowMs() const {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

void ClusterNode::Beat() {
    if (!bus_) return;
    bus_->Publish(kAlive, options_.node);
    Check();
    timer_.expires_after(options_.heartbeat);
    timer_.async_wait([this, alive = alive_](std::error_code ec) {
        if (!ec && *alive) Beat();
    });
}

void ClusterNode::OnAlive(const std::string& node) {
    const auto now = Clock::now();
    if (node == options_.node) {
        // Back after the dead interval: the others may have claimed this node meanwhile.
        if (now - selfSeen_ > options_.dead) ReadClaim("its heartbeats came back after a silence");
        selfSeen_ = now;
        return;
    }
    if (!store::IsValidNodeName(node)) return;
    Peer& peer = peers_[node];
    if (peer.reaping) {
        net::LogInfo("cluster: node " + node + " is back");
    } else if (!peer.heard) {
        net::LogInfo("cluster: node " + node + " joined");
    }
    peer = Peer{now, false, true};
}

void ClusterNode::Check() {
    const auto now = Clock::now();
    if (fenced_) return;
    // Without our own heartbeats coming back the bus link is down: every peer would look dead. The others
    // have surely claimed this node after a few dead intervals if they reach the store; it looks then (and
    // once every dead interval after), and any money it moves meanwhile is fenced in the store anyway.
    if (now - selfSeen_ > options_.dead) {
        if (now - selfSeen_ > 3 * options_.dead && now - claimReadAt_ > options_.dead) {
            ReadClaim("its bus link is down");
        }
        return;
    }
    // A peer is declared dead only while this node's own heartbeats are fresh: were they merely younger
    // than the dead interval, a link that broke a moment after a peer's last heartbeat arrived would make
    // that live peer look dead here first (and the cut-off node would claim it).
    if (now - selfSeen_ > std::min<Clock::duration>(options_.dead / 2, 3 * options_.heartbeat)) return;
    for (auto& [node, peer] : peers_) {
        if (!peer.reaping && now - peer.lastSeen > options_.dead) {
            peer.reaping = true;
            net::LogWarn("cluster: node " + node + " silent for " +
                         std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(now - peer.lastSeen).count()) +
                         " ms: dead");
            if (onNodeDead) onNodeDead(node);
            Reap(node);
        }
    }
    // Login times are kept only while the user is here.
    for (auto it = loginTimes_.begin(); it != loginTimes_.end();) {
        it = net_.FindLoggedIn(it->first) == nullptr ? loginTimes_.erase(it) : std::next(it);
    }
}

std::vector<std::string> ClusterNode::LiveNodes() const {
    std::vector<std::string> live{options_.node};
    for (const auto& [node, peer] : peers_) {
        if (!peer.reaping) live.push_back(node);
    }
    std::sort(live.begin(), live.end());
    return live;
}

void ClusterNode::Reap(const std::string& dead) {
    auto job = [dead, me = options_.node, notice = options_.refundNotice,
                now = options_.unixNow ? options_.unixNow() : NowMs() / 1000](store::Store& s) {
        return store::ReapNode(s, dead, me, notice, now);
    };
    // The io_context outlives the store's thread; this node may not, so it is only touched after `alive`.
    worker_.Post([this, &io = io_, job = std::move(job), dead, alive = alive_](store::Store& s) {
        auto result = job(s);
        asio::post(io, [this, result = std::move(result), dead, alive]() {
            if (!*alive) return;
            if (!result) {
                net::LogError("cluster: refunding node " + dead + "'s games failed: " + result.Error().message);
                // Tried again at the next check.
                if (auto it = peers_.find(dead); it != peers_.end()) it->second.reaping = false;
                return;
            }
            if (!result->selfClaimed.empty()) {
                if (auto it = peers_.find(dead); it != peers_.end()) it->second.reaping = false;
                OnFenced(result->selfClaimed);
                return;
            }
            if (!result->claimed) {
                net::LogInfo("cluster: node " + dead + " was claimed by another node");
                return;
            }
            // Should the dead node be alive after all, and hear it, it stops serving at once.
            if (bus_) bus_->Publish(kClaimed, dead);
            int64_t paise = 0;
            for (const auto& g : result->games) paise += g.paise;
            net::LogWarn("cluster: refunded " + std::to_string(result->games.size()) + " running game(s) of node " +
                         dead + ", " + std::to_string(paise) + " paise");
            if (onReaped) onReaped(dead, *result);
        });
    });
}

void ClusterNode::ReadClaim(const char* why) {
    if (claimReading_ || fenced_) return;
    claimReading_ = true;
    claimReadAt_ = Clock::now();
    worker_.Post([this, &io = io_, why = std::string(why), alive = alive_](store::Store& s) {
        auto breach = store::ClaimOnThisNode(s);
        asio::post(io, [this, breach = std::move(breach), why, alive]() {
            if (!*alive) return;
            claimReading_ = false;
            if (!breach) {
                net::LogError("cluster: reading this node's claim failed: " + breach.Error().message);
                return;
            }
            if (*breach) return OnFenced("node " + options_.node + " " + **breach + " (read because " + why + ")");
            net::LogInfo("cluster: this node still holds its registration (checked because " + why + ")");
        });
    });
}

void ClusterNode::OnFenced(const std::string& reason) {
    if (fenced_) return;
    fenced_ = true;
    net::LogError("cluster: " + reason + "; this node moves no more money and stops serving");
    if (onFenced) onFenced(reason);
}

void ClusterNode::OnLogin(const std::string& payload) {
    // "UNIXMS NODE NAME"
    const size_t first = payload.find(' ');
    const size_t second = first == std::string::npos ? std::string::npos : payload.find(' ', first + 1);
    if (second == std::string::npos) return;
    int64_t at = 0;
    std::from_chars(payload.data(), payload.data() + first, at);
    const std::string node = payload.substr(first + 1, second - first - 1);
    const std::string name = payload.substr(second + 1);
    if (node == options_.node) return;
    auto local = loginTimes_.find(name);
    if (local == loginTimes_.end() || net_.FindLoggedIn(name) == nullptr) return;
    // The newer login wins; equal times go to the node whose name sorts last, the same answer everywhere.
    const bool remoteNewer = at > local->second || (at == local->second && node > options_.node);
    if (!remoteNewer) return;
    net::LogInfo("user " + name + " logged in on node " + node + "; the session here is closed");
    loginTimes_.erase(local);
    net_.DisconnectUser(name, "duplicate_login");
}

}  // namespace server::bus
