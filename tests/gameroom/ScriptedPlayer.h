#pragma once

// A scripted player of a game room: it answers the server the way the game client does. On its own
// "TurnStatus" with the dice active it sets "dd"; on its own "dnu" it picks the first playable token and
// sets "Token"/"user", then hands the turn back with "turnId" (read from its own variables), "turnOver" and
// "turnOverPlayer". A player that is told to idle does nothing, so its turns run out.

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tests/gameroom/LoopbackClient.h"

namespace server::game::test {

class ScriptedPlayer {
  public:
    ScriptedPlayer(std::string name, std::string token, uint16_t port);

    const std::string& Name() const { return name_; }
    LoopbackClient& Client() { return *client_; }
    // A new connection and login under the same account (the reconnect routine).
    bool Reconnect(uint16_t port);
    bool Login();
    // Joins the room by name and waits for room_join; false when the server refused.
    bool Join(const std::string& room);

    // Reads whatever has arrived (up to `wait` for the first frame) and acts on it. Returns the number of
    // frames handled.
    int Pump(std::chrono::milliseconds wait);

    bool idle = false;  // never acts: its turns run out
    // The other users' variable updates this player received: bytes as encoded by variable name, and the
    // largest variable.
    std::map<std::string, size_t> othersVariableBytes;
    size_t largestOtherVariable = 0;
    int32_t roomId = -1;

    // What arrived, by command (the "p" objects in order).
    std::map<std::string, std::vector<gs::Params>> received;
    const gs::Params* Last(const std::string& cmd) const;
    int Count(const std::string& cmd) const;
    bool Has(const std::string& cmd) const { return Count(cmd) > 0; }
    // The player named in the last "TurnStatus" this player saw.
    std::string InTurn() const;
    const gs::Params& MyVariables() const { return vars_; }

  private:
    void Handle(const gs::Frame& frame);
    void OnExtension(const std::string& cmd, const gs::Params& params);

    std::string name_;
    std::string token_;
    std::unique_ptr<LoopbackClient> client_;
    gs::Params vars_;  // this user's variables as the server last told them
    bool awaitingDice_ = false;
};

}  // namespace server::game::test
