#pragma once

// The wallet's "Tax statement" page: one financial year (April to March) at a time, from the server's
// ledger ("tax"): deposits, withdrawals, prizes, entry fees, net winnings and the TDS deducted and paid,
// with the years before and after, and "Print" that opens the printable page on the web side.

#include <string>

#include "game/session/Subscription.h"
#include "platform/engine/Component.h"
#include "platform/gameserver/Entities.h"
#include "platform/gameserver/Params.h"

namespace engine {
class Button;
class Text;
}  // namespace engine

class TaxStatementPage : public engine::Component {
    LUDO_COMPONENT(TaxStatementPage)
  public:
    engine::Text* yearText = nullptr;
    engine::Text* figuresText = nullptr;
    engine::Text* amountsText = nullptr;
    engine::Button* previousButton = nullptr;
    engine::Button* nextButton = nullptr;
    engine::Button* printButton = nullptr;

    // Shows an answer of "tax" (also for tests).
    void OnResponse(const std::string& cmd, const gs::Params& params);
    // Asks for a year; 0: the current one.
    void Ask(int year);

    void VisitRefs(const engine::RefVisitor& v) override;

  protected:
    void OnEnable() override;
    void OnDisable() override;

  private:
    Subscription<const std::string&, const gs::Params&, const gs::RoomPtr&> responses_;
    int year_ = 0;
    bool current_ = true;
    std::string link_;
    int listeners_[3] = {};
};
