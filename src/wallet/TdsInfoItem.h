#pragma once

#include <string>
#include <string_view>

#include "platform/engine/Component.h"

namespace engine {
class Text;
}

// The tax summary the server answers to "tdsInfo" (rupees).
struct LoadTdsData {
    double tdsPaid = 0;
    double tdsLiability = 0;
    double totalDeposit = 0;
    double totalWithdraw = 0;
    double withdrawableAmount = 0;
    // From JSON text; false (and `out` untouched) when the text is not a JSON object.
    static bool FromText(std::string_view text, LoadTdsData* out);
};

// One row of the tax summary: a label and its value.
class TdsInfoItem : public engine::Component {
    LUDO_COMPONENT(TdsInfoItem)
  public:
    engine::Text* tdsKeyText = nullptr;
    engine::Text* tdsValueText = nullptr;

    const std::string& key() const { return key_; }
    const std::string& value() const { return value_; }
    void SetKey(std::string key);
    void SetValue(std::string value);

    void VisitRefs(const engine::RefVisitor& v) override {
        v(tdsKeyText);
        v(tdsValueText);
    }

  private:
    std::string key_;
    std::string value_;
};
