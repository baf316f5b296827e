#pragma once

// Contests on a schedule from the settings. "gco" lists the next instance of every contest; "jco" joins
// one and names the room where the player waits for the start (answer {"status": true, "gamename":
// room}); at the start the room's table plays with whoever is there (and bots, when allowed), and every
// joined player hears "cjoi" {"s": true}, or {"s": false} when no opponents could be found.
//
// An instance is one start of a contest: its key is the contest's key, "-" and the start in unix seconds,
// so every start is a row of its own on the client. Its players are seated in rooms of the group "contest"
// of `totalPlayer` seats each, filled in order.
//
// On a cluster an instance is played on one node, its home: the first node that seats a player claims it
// in the store; a player who joins on another node is bridged to the home, which seats the player there.
// Who joined is kept in the store, so every node lists the same players.

#include <asio/awaitable.hpp>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/gameserver/Params.h"
#include "server/game/GameSettings.h"
#include "server/net/Entities.h"

namespace server::game {

class GameService;
class GameRoom;

class Contests {
  public:
    explicit Contests(GameService& service) : service_(service) {}

    asio::awaitable<void> List(std::shared_ptr<net::User> user);
    asio::awaitable<void> Join(std::shared_ptr<net::User> user, gs::Params params);
    // "cjoi" to the players of a contest room whose game started (or could not).
    void Tell(GameRoom& room, const std::vector<std::string>& people, bool started);
    void Forget(const std::string& roomName);

    // The next start of a contest strictly after `now` (unix seconds).
    static int64_t NextStart(const ContestSetting& contest, int64_t now);

  private:
    struct Room {
        std::string name;
        std::vector<std::string> players;
    };
    struct Instance {
        std::string key;
        ContestSetting contest;
        int64_t start = 0;
        std::vector<std::string> joined;
        std::vector<Room> rooms;
    };

    // The instances now on offer, one per contest of the settings (made when first needed).
    std::vector<Instance*> Current();
    void DropPast();
    std::string RoomFor(Instance& instance, const std::string& player);

    GameService& service_;
    std::map<std::string, Instance> instances_;  // by lower-case key
};

}  // namespace server::game
