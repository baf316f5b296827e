#pragma once

#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/ui/Event.h"

namespace engine {
class Button;
class GameObject;
class Text;
}  // namespace engine

// One row of the transaction history. Each property is stored and shown in its view: the id as "#id",
// the amount with two decimals, the date as given, the credit icon only for credits, and the status in
// full red when it is "failed" or "failure" (in any case).
class TransactionItemList : public engine::Component {
    LUDO_COMPONENT(TransactionItemList)
  public:
    engine::Text* typeText = nullptr;
    engine::Text* statusText = nullptr;
    engine::Text* dateText = nullptr;
    engine::Text* transactionIdText = nullptr;
    engine::Text* amountText = nullptr;
    engine::GameObject* debitedIcon = nullptr;
    // Pressing a game's row asks for its replay (OnReplayRequested); other rows do nothing.
    engine::Button* resultButton = nullptr;
    engine::GameObject* replayBadge = nullptr;  // "Replay", shown on game rows

    // Raised with the game id when a game's row is pressed; the lobby opens the replay.
    static inline engine::Event<const std::string&> OnReplayRequested;
    // Makes this a game's row, which opens the game's replay.
    void SetReplayGameId(const std::string& gameId);
    const std::string& replayGameId() const { return replayGameId_; }

    void SetType(const std::string& value);
    void SetStatus(const std::string& value);
    void SetDate(const std::string& value);
    void SetTransactionId(const std::string& value);
    void SetAmount(double value);
    void SetDebited(bool value);

    const std::string& type() const { return type_; }
    const std::string& status() const { return status_; }
    const std::string& date() const { return date_; }
    const std::string& transactionId() const { return transactionId_; }
    double amount() const { return amount_; }
    bool debited() const { return debited_; }

    void VisitRefs(const engine::RefVisitor& v) override;

  protected:
    void OnEnable() override;
    void OnDisable() override;

  private:
    std::string type_, status_, date_, transactionId_, replayGameId_;
    int clickListener_ = 0;
    double amount_ = 0;
    bool debited_ = false;
};
