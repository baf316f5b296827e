/*
 * Plays one account over a loopback connection: it logs in, joins a room and then takes its turns
 * from what the server sends. Pump takes the waiting frames and gives each to Handle, which merges
 * this user's variables into vars_, measures those of other users and passes extension responses
 * to OnExtension. There a command is recorded in received before it may trigger a reply, so a test
 * can inspect the whole exchange afterwards. Login must succeed before Join, and turns advance
 * only while the test keeps calling Pump.
 */
#include "tests/gameroom/ScriptedPlayer.h"

#include <algorithm>

namespace server::game::test {

ScriptedPlayer::ScriptedPlayer(std::string name, std::string token, uint16_t port)
    : name_(std::move(name)), token_(std::move(token)), client_(std::make_unique<LoopbackClient>(port)) {}

bool ScriptedPlayer::Login() {
    client_->Send(gs::ClientOp::Login, gs::Params()
                                           .SetUtfString("zn", "vizuzerad")
                                           .SetUtfString("un", name_)
                                           .SetUtfString("pw", token_)
                                           .SetParams("p", gs::Params()));
    // Matching the error reply as well lets a refused login end the wait at once instead of
    // running into the time limit.
    auto answer = client_->WaitFor([](const gs::Frame& f) {
        return f.op == gs::ToWire(gs::ServerOp::LoginOk) || f.op == gs::ToWire(gs::ServerOp::LoginError);
    });
    return answer && answer->op == gs::ToWire(gs::ServerOp::LoginOk);
}

bool ScriptedPlayer::Reconnect(uint16_t port) {
    client_ = std::make_unique<LoopbackClient>(port);
    // A turnId from the old connection must not go into a later hand-back. The received commands,
    // roomId and byte tallies are kept, so counts span the reconnect.
    vars_ = gs::Params();
    // Left true, this would block the "dd" for the next own turn, because otherwise just an own
    // "dnu" clears it.
    awaitingDice_ = false;
    return Login();
}

bool ScriptedPlayer::Join(const std::string& room) {
    client_->Send(gs::ClientOp::JoinRoom, gs::Params()
                                              .SetUtfString("n", room)
                                              .SetUtfString("pw", "")
                                              .SetInt("leave", gs::kZoneRoomId)
                                              .SetBool("sp", false));
    auto answer = client_->WaitFor([](const gs::Frame& f) {
        return f.op == gs::ToWire(gs::ServerOp::RoomJoin) || f.op == gs::ToWire(gs::ServerOp::RoomJoinError);
    });
    if (!answer || answer->op != gs::ToWire(gs::ServerOp::RoomJoin)) return false;
    // Set on success alone, so a refused join keeps the previous id; a reply without an id gives
    // -1.
    roomId = answer->params.GetParams("room").ValueOr(gs::Params()).GetInt("id").ValueOr(-1);
    return true;
}

int ScriptedPlayer::Pump(std::chrono::milliseconds wait) {
    int handled = 0;
    // The wait applies to the first frame; the later calls use zero, so the loop ends once nothing
    // more is queued.
    for (auto frame = client_->Next(wait); frame; frame = client_->Next(std::chrono::milliseconds(0))) {
        Handle(*frame);
        ++handled;
    }
    return handled;
}

void ScriptedPlayer::Handle(const gs::Frame& frame) {
    if (frame.op == gs::ToWire(gs::ServerOp::UserVarsUpdate)) {
        const gs::Params vars = frame.params.GetParams("vars").ValueOr(gs::Params());
        // Updates of other users are measured but not merged, otherwise their turnId could
        // overwrite the one this player hands back.
        if (frame.params.GetUtfString("un").ValueOr("") != name_) {
            for (const gs::Entry& e : vars) {
                othersVariableBytes[e.key] += gs::EncodedEntrySize(e);
                largestOtherVariable = std::max(largestOtherVariable, gs::EncodedEntrySize(e));
            }
            return;
        }
        // Merged key by key: variables that this update does not mention keep their earlier
        // values.
        for (const gs::Entry& e : frame.params.GetParams("vars").ValueOr(gs::Params())) vars_.Set(e.key, e.value);
        return;
    }
    if (frame.op == gs::ToWire(gs::ServerOp::Error)) {
        received["<error>"].push_back(frame.params);  // a refused frame: the test's failure message shows it
        return;
    }
    if (frame.op == gs::ToWire(gs::ServerOp::ExtensionResponse)) {
        OnExtension(frame.params.GetUtfString("c").ValueOr(""), frame.params.GetParams("p").ValueOr(gs::Params()));
    }
}

void ScriptedPlayer::OnExtension(const std::string& cmd, const gs::Params& p) {
    received[cmd].push_back(p);
    // Checked after recording, so Count and Last work for an idle player too.
    if (idle) return;
    if (cmd == "TurnStatus") {
        // The status is repeated while the dice are active, and awaitingDice_ keeps a repeat from
        // sending a second roll.
        if (p.GetUtfString("username").ValueOr("") == name_ && p.GetBool("diceActive").ValueOr(false) &&
            !awaitingDice_) {
            awaitingDice_ = true;
            client_->SetVariables(gs::Params().SetUtfString("dd", name_));
        }
    } else if (cmd == "dnu" && p.GetUtfString("u").ValueOr("") == name_) {
        awaitingDice_ = false;
        const auto playable = p.GetIntArray("pt").ValueOr({});
        if (p.GetBool("cp").ValueOr(false) && !playable.empty()) {
            client_->SetVariables(gs::Params().SetInt("Token", playable.front()).SetUtfString("user", name_));
        }
        // After a capture the server has already moved on and refuses this; otherwise it starts the next turn.
        client_->SetVariables(gs::Params()
                                  .SetInt("turnId", vars_.GetInt("turnId").ValueOr(0))
                                  .SetBool("turnOver", true)
                                  .SetUtfString("turnOverPlayer", name_));
    }
}

// The pointer refers into received, and a later frame of the same command can move the stored
// objects, so don't hold it across a Pump.
const gs::Params* ScriptedPlayer::Last(const std::string& cmd) const {
    auto it = received.find(cmd);
    return it == received.end() || it->second.empty() ? nullptr : &it->second.back();
}

int ScriptedPlayer::Count(const std::string& cmd) const {
    auto it = received.find(cmd);
    return it == received.end() ? 0 : static_cast<int>(it->second.size());
}

std::string ScriptedPlayer::InTurn() const {
    const gs::Params* status = Last("TurnStatus");
    return status ? status->GetUtfString("username").ValueOr("") : "";
}

}  // namespace server::game::test
