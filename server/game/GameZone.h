#pragma once

// Puts the game rooms into a zone: the zone's own extension keeps answering logins and its commands, and
// the game service adds the game room groups and the commands of private tables and contests.
//
//     zone.SetExtension(game::WithGameRooms(zone, settings, store, std::move(zoneExtension)));

#include <memory>

#include "server/Settings.h"
#include "server/game/GameService.h"
#include "server/net/Zone.h"
#include "server/net/ZoneExtension.h"
#include "server/store/StoreWorker.h"

namespace server::game {

class GameZone final : public net::ZoneExtension {
  public:
    GameZone(std::unique_ptr<net::ZoneExtension> inner, std::unique_ptr<GameService> service)
        : inner_(std::move(inner)), service_(std::move(service)) {}

    asio::awaitable<net::LoginDecision> OnLogin(net::LoginRequest request) override;
    asio::awaitable<void> OnRequest(std::shared_ptr<net::User> user, std::string cmd, gs::Params params) override;
    void OnUserGone(net::User& user) override;

    GameService& Service() { return *service_; }
    net::ZoneExtension& Inner() { return *inner_; }

  private:
    std::unique_ptr<net::ZoneExtension> inner_;
    std::unique_ptr<GameService> service_;
};

// The zone extension wrapped with the game service, whose room factories are registered in the zone. The
// game settings are read from the file the server's settings came from (built-in defaults without one, or
// when the file's game sections are refused). The zone's commands are answered only when the settings give
// the zone commands.
std::unique_ptr<GameZone> WithGameRooms(net::Zone& zone, const Settings& settings, store::StoreWorker& store,
                                        std::unique_ptr<net::ZoneExtension> zoneExtension);

}  // namespace server::game
