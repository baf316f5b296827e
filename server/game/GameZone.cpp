/*
 * Wraps a zone's own extension so that game commands go to the game service and everything else
 * passes through to the inner one. WithGameRooms assembles the pair: it loads the settings, builds
 * the service, registers its room groups and hands both to the wrapper, which owns them from then
 * on.
 */
#include "server/game/GameZone.h"

#include "server/net/Log.h"

namespace server::game {

asio::awaitable<net::LoginDecision> GameZone::OnLogin(net::LoginRequest request) {
    co_return co_await inner_->OnLogin(std::move(request));
}

asio::awaitable<void> GameZone::OnRequest(std::shared_ptr<net::User> user, std::string cmd, gs::Params params) {
    if (service_->Handles(cmd)) {
        co_await service_->OnRequest(std::move(user), std::move(cmd), std::move(params));
    } else {
        // Noted before cmd is moved into the inner call. The user pointer is copied there, not
        // moved, since it is needed again afterwards.
        const bool userDetails = cmd == "ud";
        co_await inner_->OnRequest(user, std::move(cmd), std::move(params));
        // The lobby asks for the user's details whenever it opens: a player whose app closed (or whose
        // connection dropped for good) in the middle of a game learns there that the seat is still theirs.
        if (userDetails && user->IsOnline()) {
            if (auto seat = service_->SeatInPlayOf(user->Name())) {
                gs::Params answer;
                answer.SetUtfString("room", seat->room).SetBool("contest", seat->contest);
                service_->Answer(*user, "gip", answer);
            }
        }
    }
}

void GameZone::OnUserGone(net::User& user) { inner_->OnUserGone(user); }

std::unique_ptr<GameZone> WithGameRooms(net::Zone& zone, const Settings& settings, store::StoreWorker& store,
                                        std::unique_ptr<net::ZoneExtension> zoneExtension) {
    GameSettings game;
    if (const std::string& path = settings.sourceFile; !path.empty()) {
        if (auto loaded = LoadGameSettings(path)) {
            game = std::move(*loaded);
            net::LogInfo("zone " + zone.Name() + ": game settings from " + path);
        } else {
            net::LogError("zone " + zone.Name() + ": " + loaded.Error() + "; built-in game settings");
        }
    }
    bool commands = true;
    for (const ZoneSetting& z : settings.zones) {
        // A zone without an entry in the settings keeps its commands on.
        if (z.name == zone.Name()) commands = z.commands;
    }
    auto service = std::make_unique<GameService>(zone, settings, store, std::move(game), GameOptions{}, commands);
    // The registered factories hold the service's address; moving the unique_ptr below leaves the
    // object where it is.
    service->RegisterRoomGroups();
    return std::make_unique<GameZone>(std::move(zoneExtension), std::move(service));
}

}  // namespace server::game
