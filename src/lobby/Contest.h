#pragma once

#include <string>
#include <vector>

#include "platform/engine/Component.h"

namespace engine {
class Button;
class GameObject;
class Text;
}  // namespace engine
namespace gs {
class Params;
}
class ContestItem;
class Panel;

// One contest as the server lists it in the "gco" answer (a JSON text per entry).
struct TournamentDetail {
    std::string key;
    int startTimeRemaining = 0;
    int entryFee = 0;
    int totalTime = 0;
    int totalPlayer = 0;
    int totalWinner = 0;
    std::vector<double> winAmount;
    bool isRunning = false;
    std::vector<std::string> joinedPlayers;

    // False when the text is not a JSON object with a key.
    static bool FromText(const std::string& text, TournamentDetail* out);
};

// The tournament panel: asks for the contests when it opens ("gco"), merges each list into its rows
// (rows keep their countdowns; only joined players change), opens the join dialog for a row that may
// be joined, sends "jco" from it and loads the scene "Tournament" with the room of an accepted join.
class Contest : public engine::Component {
    LUDO_COMPONENT(Contest)
  public:
    engine::Button* tournamentButton = nullptr;  // refresh
    // The list; child 0 is a fixed element, never counted or removed.
    engine::GameObject* tournamentParent = nullptr;
    ContestItem* contestItem = nullptr;  // the row template, kept hidden outside the list
    engine::GameObject* processingObject = nullptr;
    engine::Text* entryFreeText = nullptr;
    Panel* joinNowObject = nullptr;  // the join dialog
    engine::Button* joinNowButton = nullptr;
    std::string tourName;
    bool isJoining = false;

    static constexpr const char* kListCommand = "gco";
    static constexpr const char* kJoinCommand = "jco";
    static constexpr const char* kResultCommand = "cjoi";
    static constexpr const char* kScene = "Tournament";
    static constexpr const char* kProcess = "c";
    static constexpr const char* kNoOpponents = "Users are not available. Please join another contest!";

    void OnGetTournament();
    void HandleGetTrounament(const gs::Params& params);
    void OnTournamentSelected(ContestItem* row);
    void JoinTour();
    void HandleTournament(const gs::Params& params);
    void HandleContestJoin(const gs::Params& params);

    // The rows of the list in order (child 0 and rows being destroyed left out).
    std::vector<ContestItem*> Rows() const;

    void VisitRefs(const engine::RefVisitor& v) override;

  protected:
    void OnEnable() override;
    void OnDisable() override;

  private:
    void ClosePendingJoin();
    void RemoveRowsNotIn(const std::vector<TournamentDetail>& contests);

    int refreshListener_ = 0;
    int joinListener_ = 0;
    int selectedListener_ = 0;
    int responseListener_ = 0;
};
