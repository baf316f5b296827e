/*
 * Fetches one recorded game from the server and plays it back on the board. Start sends the
 * request, OnResponse passes the answer to Load, and Load parses it, seats the players and checks
 * the dice. From then on shown_, the number of steps already played, is the position that Update,
 * Step and SetPaused change, and ShowState draws the board for it. Without a parsed record the
 * playback methods leave the board alone.
 */
#include "game/replay/ReplayPlayer.h"

#include "common/ludo/BoardGeometry.h"
#include "core/ServerLink.h"
#include "game/board/BoardSupport.h"
#include "game/board/Player.h"
#include "game/board/PlayerProfile.h"
#include "game/session/DiceCheck.h"
#include "game/session/GameRecords.h"
#include "game/session/SessionSupport.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/Image.h"
#include "platform/engine/ui/Text.h"
#include "services/LoadingIndicator.h"
#include "services/Popup.h"
#include "services/localization/Localization.h"
#include "util/SessionRecords.h"

namespace {

// Matched by index with speedButtons, both for the taps and for the highlighted label.
constexpr std::array<int, 3> kSpeeds = {1, 2, 4};

// Pads the remainder to two digits: 1205 paise gives "12.05", where plain joining would give
// "12.5". Expects an amount that is not negative.
std::string Rupees(long long paise) {
    return std::to_string(paise / 100) + "." + (paise % 100 < 10 ? "0" : "") + std::to_string(paise % 100);
}

}  // namespace

void ReplayPlayer::VisitRefs(const engine::RefVisitor& v) {
    for (auto*& seat : boardSeats) v(seat);
    v(titleText);
    v(statusText);
    v(stepText);
    v(resultText);
    v(diceCheckText);
    v(diceCheckTick);
    v(diceCheckWarning);
    v(playButton);
    v(playButtonText);
    v(stepButton);
    for (auto*& b : speedButtons) v(b);
    v(backButton);
}

void ReplayPlayer::OnEnable() {
    // The listener slots are fixed: 0 play, 1 step, 2 onwards the speeds, 5 back. OnDisable
    // removes by the same numbers, so both methods must change together.
    responses_.Set(ServerLink::ExtensionResponseReceived, [this](const std::string& cmd, const gs::Params& params,
                                                                 const gs::RoomPtr&) { OnResponse(cmd, params); });
    if (playButton) listeners_[0] = playButton->onClick.AddListener([this] { SetPaused(!paused_); });
    if (stepButton) listeners_[1] = stepButton->onClick.AddListener([this] { Step(); });
    for (std::size_t i = 0; i < speedButtons.size(); ++i)
        if (speedButtons[i])
            listeners_[2 + i] = speedButtons[i]->onClick.AddListener([this, i] { SetSpeed(kSpeeds[i]); });
    if (backButton) listeners_[5] = backButton->onClick.AddListener([] { session_support::LoadSceneNamed("Lobby"); });
}

void ReplayPlayer::OnDisable() {
    responses_.Reset();
    if (playButton) playButton->onClick.RemoveListener(listeners_[0]);
    if (stepButton) stepButton->onClick.RemoveListener(listeners_[1]);
    for (std::size_t i = 0; i < speedButtons.size(); ++i)
        if (speedButtons[i]) speedButtons[i]->onClick.RemoveListener(listeners_[2 + i]);
    if (backButton) backButton->onClick.RemoveListener(listeners_[5]);
}

void ReplayPlayer::Start() {
    ShowSpeed();
    // A record handed to Load before the scene started is kept, and the server is not asked.
    if (record_) return;
    if (GameStats::replayGameId.empty()) {
        if (statusText) statusText->SetText(Localization::GetString("No game to replay"));
        return;
    }
    if (statusText) statusText->SetText(Localization::GetString("Loading the replay..."));
    AskForRecord();
}

// Used for the first request and for the repeats. Each call counts itself and restarts the waiting
// time, which runs on unscaled time and so ignores the game's time scale.
void ReplayPlayer::AskForRecord() {
    gs::Params params;
    params.SetUtfString("id", GameStats::replayGameId);
    engine::Log::Debug("asking for the replay (rpg) of game " + GameStats::replayGameId);
    ServerLink::SendExtensionRequestOnZone("rpg", params);
    ++asks_;
    waiting_ = true;
    if (engine::Engine* engine = engine::Engine::Current()) askedAt_ = engine->time().unscaledTime;
}

void ReplayPlayer::OnResponse(const std::string& cmd, const gs::Params& params) {
    // After a repeated request two answers may arrive. The first clears waiting_ and the second is
    // dropped here, so it cannot restart a replay that is already running.
    if (cmd != "rpg" || !waiting_) return;
    waiting_ = false;
    if (!params.GetBool("s").ValueOr(false)) {
        const std::string message = params.GetUtfString("m").ValueOr("This game has no replay.");
        if (statusText) statusText->SetText(Localization::GetString(message));
        Popup::Show("Replay", Localization::GetString(message), "Ok", [] { session_support::LoadSceneNamed("Lobby"); });
        return;
    }
    Load(params.GetUtfString("record").ValueOr(""));
}

bool ReplayPlayer::Load(const std::string& recordText) {
    std::string error;
    record_ = ReplayRecord::Parse(recordText, &error);
    if (!record_) {
        engine::Log::Warning("replay: " + error);
        if (statusText) statusText->SetText(Localization::GetString(error));
        return false;
    }
    // The viewer sits at the bottom-left: the local player when they played, else the first seat.
    viewerSlot_ = record_->seats().front().slot;
    const std::string local = board_support::LocalUserName();
    for (const ReplaySeat& s : record_->seats())
        if (!local.empty() && board_support::SameNameIgnoreCase(s.name, local)) viewerSlot_ = s.slot;
    for (Player* p : boardSeats)
        if (p) p->gameObject()->SetActive(false);
    // All seats were hidden just above, so those without a player in this record stay hidden. The
    // viewer's slot has to be settled by now, because BoardSeatOf depends on it.
    for (const ReplaySeat& s : record_->seats()) {
        Player* p = boardSeats[static_cast<std::size_t>(BoardSeatOf(s.slot))];
        if (!p) continue;
        p->gameObject()->SetActive(true);
        p->SetUsername(s.name);
        p->SetNickName(s.nick.empty() ? s.name : s.nick);
        p->SetAvatar(s.avatar);
        p->EnableToken();
    }
    if (titleText) titleText->SetText(Localization::GetString("Replay"));
    shown_ = 0;
    elapsed_ = 0;
    ShowDiceCheck();
    ShowState();
    return true;
}

// Turns a slot of the record into a seat on this screen. Player data is looked up by slot, board
// objects by the seat returned here.
int ReplayPlayer::BoardSeatOf(int slot) const { return ludo::board::SeatForViewer(slot, viewerSlot_); }

void ReplayPlayer::SetPaused(bool paused) {
    // "Play" at the end plays the game again from its start.
    if (!paused && record_ && shown_ >= record_->steps().size()) {
        shown_ = 0;
        ShowState();
    }
    paused_ = paused;
    // Starts the interval afresh, so after a pause the next step comes a full interval later.
    elapsed_ = 0;
    if (playButtonText) playButtonText->SetText(Localization::GetString(paused_ ? "Play" : "Pause"));
}

void ReplayPlayer::Step() {
    if (!record_ || shown_ >= record_->steps().size()) return;
    // Pausing first stops Update from adding a step of its own right after this one. Pausing never
    // rewinds; only the change to playing does.
    if (!paused_) SetPaused(true);
    ++shown_;
    ShowState();
}

void ReplayPlayer::SetSpeed(int times) {
    // Any value other than 2 or 4 falls back to normal speed, so the division in Update never
    // meets zero.
    speed_ = times == 2 || times == 4 ? times : 1;
    ShowSpeed();
}

void ReplayPlayer::ShowSpeed() {
    for (std::size_t i = 0; i < speedButtons.size(); ++i) {
        if (!speedButtons[i]) continue;
        if (engine::Text* label = speedButtons[i]->gameObject()->GetComponentInChildren<engine::Text>())
            label->color = kSpeeds[i] == speed_ ? engine::Color::Hex(0xFFD54A) : engine::Color::White();
    }
}

void ReplayPlayer::Update() {
    engine::Engine* engine = engine::Engine::Current();
    if (!engine) return;
    // No answer within a few seconds (a lost request, a link that was busy): ask again, then give up.
    constexpr double kAnswerSeconds = 4;
    constexpr int kMostAsks = 3;
    // Each request gets four seconds. Once three have gone unanswered, waiting_ is cleared, which
    // ends the repeats and also makes OnResponse ignore a late answer.
    if (waiting_ && engine->time().unscaledTime - askedAt_ > kAnswerSeconds) {
        if (asks_ < kMostAsks) {
            AskForRecord();
        } else {
            waiting_ = false;
            if (statusText)
                statusText->SetText(Localization::GetString("The replay could not be loaded. Try again later."));
        }
    }
    if (!record_ || paused_ || shown_ >= record_->steps().size()) return;
    elapsed_ += engine->time().deltaTime;
    // The speed shortens the interval: at speed 4 a step takes a quarter of stepSeconds.
    const float each = stepSeconds / static_cast<float>(speed_);
    if (elapsed_ < each) return;
    // Set to zero rather than reduced by the interval, so a long frame shows one step and drops
    // the surplus time instead of catching up with several.
    elapsed_ = 0;
    ++shown_;
    ShowState();
    // The end counts as paused, which turns the label to "Play"; the next tap then takes the
    // rewind branch of SetPaused.
    if (shown_ == record_->steps().size()) SetPaused(true);
}

void ReplayPlayer::ShowState() {
    if (!record_) return;
    // Takes the whole position after shown_ steps from the record instead of applying the latest
    // step to the board, so the drawing does not depend on what was shown before.
    const ReplayState state = record_->StateAfter(shown_);
    for (const ReplaySeat& s : record_->seats()) {
        const int seat = BoardSeatOf(s.slot);
        Player* p = boardSeats[static_cast<std::size_t>(seat)];
        if (!p) continue;
        if (state.removed[s.slot]) {
            p->gameObject()->SetActive(false);
            continue;
        }
        Data data;
        for (int t = 0; t < 4; ++t) {
            LoadTokenData token;
            token.tokenId = t;
            token.tokenPlace = state.tokens[s.slot][t];
            // Place 0 is the yard, so a token counts as open from place 1 on. The board index is
            // worked out from the turned seat, not the slot, because the path has to start where
            // the player is drawn.
            token.isOpen = token.tokenPlace > 0;
            token.boardIndex = ludo::board::PlaceOnPath(seat, token.tokenPlace);
            data.Items.push_back(token);
        }
        p->SetTokenData(data);
        // The seat that rolled last shows the face it rolled; the others show no dice.
        if (PlayerProfile* profile = p->profile) {
            // A face outside 1 to 6 counts as no roll, so the dice is hidden and no sprite is
            // looked up for it.
            const bool rolled = state.lastRollSlot == s.slot && state.lastFace >= 1 && state.lastFace <= 6;
            if (profile->dice_) profile->dice_->SetActive(rolled);
            if (rolled && profile->diceImage)
                profile->diceImage->sprite = board_support::DiceSprite(state.lastFace, static_cast<int>(p->color_));
        }
    }
    const std::size_t total = record_->steps().size();
    if (stepText) stepText->SetText(std::to_string(shown_) + " / " + std::to_string(total));
    // With shown_ steps played, the latest has index shown_ - 1. At 0 there is none, hence the
    // separate text.
    if (statusText) statusText->SetText(shown_ > 0 ? record_->StepText(shown_ - 1) : Localization::GetString("Ready"));
    if (resultText) {
        std::string result;
        // Empty until the last step is shown. The outer loop runs over the places, so the order is
        // by rank, not by seat: first place with 1205 paise and second with none read "1. Ann
        // ₹12.05   2. Ben". Players sharing a place are both listed, and a place outside 1 to 4 is
        // left out.
        if (shown_ == total) {
            for (int place = 1; place <= 4; ++place)
                for (const ReplaySeat& s : record_->seats())
                    if (record_->places()[s.slot] == place) {
                        result += (result.empty() ? "" : "   ") + std::to_string(place) + ". " +
                                  (s.nick.empty() ? s.name : s.nick);
                        if (record_->prizesPaise()[s.slot] > 0)
                            result += " \u20B9" + Rupees(record_->prizesPaise()[s.slot]);
                    }
        }
        resultText->SetText(result);
    }
}

void ReplayPlayer::ShowDiceCheck() {
    const bool committed = record_ && record_->dice().has_value();
    ludo::dice_proof::Verdict verdict;
    if (committed) {
        // Checks in two stages: first the proof by itself, then, only if that holds, the rolls
        // shown in the replay against the proof's list.
        verdict = DiceCheck::CheckProof(*record_->dice());
        // The rolls the replay shows must be the proof's rolls too.
        if (verdict.ok) {
            for (const ReplayStep& step : record_->steps()) {
                // Steps that are not rolls, and rolls with a negative number, have no entry in the
                // list to compare with.
                if (step.kind != ReplayStep::Kind::kRoll || step.rollNumber < 0) continue;
                const auto& rolls = record_->dice()->rolls;
                // With proof rolls 3 and 6, a step with roll number 1 and face 5 fails, and the
                // verdict carries 6 and 5. Roll number 2 lies past the end and fails as well, with
                // 0 in place of the listed face. The first mismatch ends the search.
                if (step.rollNumber >= static_cast<int>(rolls.size()) || rolls[step.rollNumber] != step.face) {
                    verdict = {false, step.rollNumber,
                               rolls.size() > static_cast<std::size_t>(step.rollNumber) ? rolls[step.rollNumber] : 0,
                               step.face, "The list of rolls differs from the game."};
                    break;
                }
            }
        }
    }
    // A record without dice proof shows neither mark; with one, exactly one of the two is on.
    if (diceCheckTick) diceCheckTick->SetActive(committed && verdict.ok);
    if (diceCheckWarning) diceCheckWarning->SetActive(committed && !verdict.ok);
    if (diceCheckText) diceCheckText->SetText(DiceCheck::TextOf(verdict, committed));
}
