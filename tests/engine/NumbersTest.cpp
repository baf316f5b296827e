/*
 * Runs ParseDecimal over a table of accepted and refused texts, checking both its result and what
 * it leaves in the output value.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/engine/Numbers.h"

namespace engine {
namespace {

TEST(ParseDecimalTest, TakesWholeDecimalNumbersOnly) {
    const struct {
        std::string text;
        bool ok;
        double value;
    } cases[] = {
        {"0", true, 0},      {"12", true, 12},       {"-3.5", true, -3.5}, {".25", true, 0.25}, {"7.", true, 7},
        {"1e3", true, 1000}, {"2.5E-1", true, 0.25}, {"", false, 0},       {"-", false, 0},     {".", false, 0},
        {"+1", false, 0},    {" 1", false, 0},       {"1 ", false, 0},     {"1e", false, 0},    {"0x10", false, 0},
        {"inf", false, 0},   {"nan", false, 0},      {"1,5", false, 0},    {"1e999", false, 0},
    };
    for (const auto& c : cases) {
        // No case expects -42, so finding it afterwards proves that a refused text, such as
        // "1e999", which is too large for a double, left the output alone.
        double value = -42;
        EXPECT_EQ(ParseDecimal(c.text, &value), c.ok) << "'" << c.text << "'";
        EXPECT_DOUBLE_EQ(value, c.ok ? c.value : -42) << "'" << c.text << "'";
    }
}

}  // namespace
}  // namespace engine
