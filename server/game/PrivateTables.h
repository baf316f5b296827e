#pragma once

// Private tables: "JoinTable" opens a two-player classic table at a chosen entry fee and gives it a code
// (six characters by default, from letters and digits that cannot be mistaken for each other);
// "JoinPrivateTable" seats a friend by that code. Both answer under their own name, as "ltc" does:
//
//     {"s": true, "n": room name, "code": the table's code}      the client joins room "n"
//     {"s": false, "m": the reason}
//
// The room lives in the group "private" (so that the lobby's table counts leave it out) and only the
// creator and those who gave the code may sit there. A code is recorded in the store with the node that
// hosts its table, unique across the nodes of a cluster: a friend who gives it on another node is bridged
// to that node, which seats the friend and hosts the game.

#include <asio/awaitable.hpp>
#include <memory>
#include <string>
#include <unordered_map>

#include "platform/gameserver/Params.h"
#include "server/net/Entities.h"

namespace server::game {

class GameService;

class PrivateTables {
  public:
    explicit PrivateTables(GameService& service) : service_(service) {}

    asio::awaitable<void> Create(std::shared_ptr<net::User> user, gs::Params params);
    asio::awaitable<void> Join(std::shared_ptr<net::User> user, gs::Params params);
    // The room is gone: its code is free again.
    void Forget(const std::string& roomName);

    // Codes are compared without case and surrounding blanks.
    static std::string NormalCode(const std::string& code);

  private:
    asio::awaitable<void> JoinElsewhere(std::shared_ptr<net::User> user, std::string code, gs::Params params);
    // Frees the code in the store (the code leaves this node's map at the same time).
    void ForgetCode(const std::string& code);
    void Refuse(const net::User& user, const std::string& cmd, const std::string& message);

    GameService& service_;
    std::unordered_map<std::string, std::string> roomByCode_;
};

}  // namespace server::game
