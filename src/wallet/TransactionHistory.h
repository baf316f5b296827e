#pragma once

#include <string>
#include <vector>

#include "platform/engine/Component.h"

namespace engine {
class Button;
class Dropdown;
class GameObject;
class Text;
}  // namespace engine
namespace gs {
class Params;
}
class TransactionItemList;

// The lobby's transaction history: the four lists of the "getUserTransaction" answer (referral, games,
// deposits, withdrawals; each entry the JSON text of one transaction) and the filter that shows one list
// or all of them as rows under `transactionParent`, whose first child is fixed. Rows are shown a page of
// `pageSize` at a time.
class TransactionHistory : public engine::Component {
    LUDO_COMPONENT(TransactionHistory)
  public:
    // One transaction as the server sends it.
    struct LoadTransaction {
        std::string order_id;
        double amount = 0;
        std::string transaction_id;
        std::string date;
        std::string time;
        bool debited = false;
        std::string type;
        std::string status;
        static bool FromText(const std::string& text, LoadTransaction* out);
    };

    engine::Dropdown* transactionDropdown = nullptr;
    engine::GameObject* transactionParent = nullptr;
    TransactionItemList* transactionTemplate = nullptr;
    engine::GameObject* noTransactionObject = nullptr;
    // Paging of the rows (any of them may be missing).
    engine::Button* previousPageButton = nullptr;
    engine::Button* nextPageButton = nullptr;
    engine::Text* pageText = nullptr;
    int pageSize = 8;

    // The lists of the last answer, kept for the running app.
    static inline std::vector<std::string> referralList, gameList, depositList, withdrawList;

    void HandleTransaction(const gs::Params& params);
    // The filter's choice: rebuilds the rows for the option at `value`.
    void OnDropDownValueSelected(int value);
    void ShowPage(int page);
    int page() const { return page_; }
    int pageCount() const;

    void VisitRefs(const engine::RefVisitor& v) override;

  protected:
    void OnEnable() override;
    void OnDisable() override;

  private:
    void AddRows(const std::vector<std::string>& list);
    std::vector<engine::GameObject*> Rows() const;

    int answerListener_ = 0;
    int replayListener_ = 0;
    int filterListener_ = 0;
    int previousListener_ = 0;
    int nextListener_ = 0;
    int page_ = 0;
};
