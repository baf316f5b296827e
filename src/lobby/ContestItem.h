#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/ui/Event.h"
#include "services/DateTimer.h"

namespace engine {
class Button;
class GameObject;
class Text;
}  // namespace engine

// One contest of the tournament list: its fee, format, prize pool, joined players and a countdown
// to its start. Its join button checks that the user may join (not already in it, enough money)
// and then raises onContestSelected.
class ContestItem : public engine::Component {
    LUDO_COMPONENT(ContestItem)
  public:
    ContestItem() = default;
    // A copy (a row made from the template) has no countdown of its own until OnStartTimer.
    ContestItem(const ContestItem& other);
    ~ContestItem() override;

    std::string name;  // the contest key
    int startTimeRemaining = 0;
    int totalTime = 0;
    int totalWinner = 0;
    // Set once the signed-in user is among the joined players; stays set for the life of the row.
    bool isFound = false;

    engine::Text* timerText = nullptr;
    engine::Text* entryFeeText = nullptr;
    engine::Text* totalPlayerText = nullptr;
    engine::Text* totalWinningText = nullptr;
    engine::Text* joinedPlayerText = nullptr;
    engine::GameObject* joinedButton = nullptr;  // the "already joined" mark
    engine::Button* join = nullptr;

    static inline engine::Event<ContestItem*> onContestSelected;

    static constexpr const char* kAlreadyJoined = "You are in this tournament";
    static constexpr const char* kInsufficient = "Insufficient Amount";

    int entryFee() const { return entryFee_; }
    int totalPlayer() const { return totalPlayer_; }
    const std::vector<double>& winAmount() const { return winAmount_; }
    const std::vector<std::string>& joinedPlayers() const { return joinedPlayers_; }
    // Each setter writes its view.
    void SetEntryFee(int fee);
    void SetTotalPlayer(int players);
    void SetWinAmount(std::vector<double> prizes);
    void SetJoinedPlayers(std::vector<std::string> players);

    // Starts the countdown from startTimeRemaining (creating the timer on first use).
    void OnStartTimer();
    DateTimer* timer() const { return timer_.get(); }
    // The join button: already joined or too little money show a popup; otherwise onContestSelected.
    void JoinContest();

    // "1v1 BATTLE" for two players, "3v3 BATTLE" for four.
    static std::string BattleText(int players);

    void VisitRefs(const engine::RefVisitor& v) override;

  protected:
    void OnEnable() override;
    void OnDisable() override;

  private:
    int entryFee_ = 0;
    int totalPlayer_ = 0;
    std::vector<double> winAmount_;
    std::vector<std::string> joinedPlayers_;
    std::unique_ptr<DateTimer> timer_;
    int joinListener_ = 0;
};
