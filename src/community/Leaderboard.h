#pragma once

#include <string>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/ui/Event.h"
#include "platform/gameserver/Entities.h"

namespace engine {
class GameObject;
}
namespace gs {
class Params;
}
struct ParseUserData;

// The rankings of the last "lb" answer; every element is the JSON text of a ParseUserData, rank order.
struct LoadLeaderboardData {
    static inline std::vector<std::string> currentMonthPlayers;
    static inline std::vector<std::string> lastMonthPlayers;
    static inline std::vector<std::string> referralPlayers;
    static inline std::vector<std::string> referralPlayersLastMonth;
};

// The leaderboard screen: asks for the four rankings ("lb") each time it is shown, puts the top three of
// the ranking on view on the podium and lists ranks 4 on below it.
//
//     currentMonthTab->onClick.AddListener([board] { board->PopulateCurrentMonthTop(); });
class Leaderboard : public engine::Component {
    LUDO_COMPONENT(Leaderboard)
  public:
    // Each list's child 0 is not a row.
    engine::GameObject* currentMonthParent = nullptr;
    engine::GameObject* currentMonthTemplate = nullptr;
    engine::GameObject* currentMonthNoRecord = nullptr;
    engine::GameObject* lastMonthParent = nullptr;
    engine::GameObject* lastMonthTemplate = nullptr;
    engine::GameObject* lastMonthNoRecord = nullptr;
    // Both referral rankings share this list.
    engine::GameObject* referralMonthParent = nullptr;
    engine::GameObject* referralMonthTemplate = nullptr;
    engine::GameObject* referralMonthNoRecord = nullptr;
    // Podium places 1, 2 and 3, each with a LeaderboardItem.
    engine::GameObject* firstObject = nullptr;
    engine::GameObject* secondObject = nullptr;
    engine::GameObject* thirdObject = nullptr;

    // Raised after each answer has been shown (this month's referral ranking is then on view).
    engine::Event<> OnLeaderboardLoaded;

    void OnGetLeaderboard();
    void PopulateCurrentMonthTop();
    void PopulateLastMonthTop();
    void OnReferralClick();
    void OnReferralLastMonth();
    void HidePodium();

    void OnExtensionResponseRecieved(const std::string& cmd, const gs::Params& params, const gs::RoomPtr& room);
    void HandleLeaderboard(const gs::Params& params);

    void VisitRefs(const engine::RefVisitor& v) override;

  protected:
    void OnEnable() override;
    void OnDisable() override;

  private:
    using Value = double ParseUserData::*;
    // Replaces the rows of `parent` with one per element from position 3 on.
    static void FillList(engine::GameObject* parent, engine::GameObject* rowTemplate,
                         const std::vector<std::string>& players, Value value);
    void FillPodium(const std::vector<std::string>& players, Value value);
    void ShowReferral(const std::vector<std::string>& players, Value value);

    int responseListener_ = 0;
};
