/*
 * Reads table records and room variables into plain structs and decides from them. TableRoom::Of
 * is the one step here that touches a gs::Room; RoomMatchesEntry and BucketOf work on its result,
 * so they need no connection. The functions keep no state between calls.
 */
#include "lobby/TableSelectionRules.h"

#include <charconv>
#include <cmath>
#include <nlohmann/json.hpp>

#include "platform/gameserver/Entities.h"
#include "platform/gameserver/Params.h"
#include "util/JsonRead.h"

namespace {

// A number variable: servers may send a fee as an int or as a double.
bool NumberVariable(const gs::Params& vars, const std::string& key, double* out) {
    // The key is tried as double, int and long in turn; if none fits, *out keeps the caller's
    // value.
    if (auto d = vars.GetDouble(key)) {
        *out = *d;
        return true;
    }
    if (auto i = vars.GetInt(key)) {
        *out = *i;
        return true;
    }
    if (auto l = vars.GetLong(key)) {
        *out = static_cast<double>(*l);
        return true;
    }
    return false;
}

int IntVariable(const gs::Params& vars, const std::string& key) {
    double value = 0;
    // The fraction is cut off, 2.9 becoming 2, and a missing variable gives 0.
    return NumberVariable(vars, key, &value) ? static_cast<int>(value) : 0;
}

bool BoolVariable(const gs::Params& vars, const std::string& key) { return vars.GetBool(key).ValueOr(false); }

}  // namespace

bool CustomTableDetail::FromText(std::string_view text, CustomTableDetail* out) {
    const nlohmann::json j = json_read::Parse(text);
    if (!j.is_object()) return false;
    CustomTableDetail r;
    json_read::Field(j, "boot", r.boot);
    json_read::Field(j, "commission", r.commission);
    json_read::Field(j, "type", r.type);
    json_read::Field(j, "totalPlayer", r.totalPlayer);
    json_read::Field(j, "totalWinPlayer", r.totalWinPlayer);
    // A null out makes the call a mere check that the text is an object.
    if (out) *out = r;
    return true;
}

double TableWin(double boot, int seats, double commission) {
    // A boot of 1 with 2 seats and 10 percent gives 2 - 0.2 = 1.8.
    const double pot = boot * seats;
    return pot - pot * commission / 100;
}

std::string GeneralNumberText(double value) {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value < 0 ? "-Infinity" : "Infinity";
    char buffer[64];
    // Fifteen digits hide binary rounding, so 0.1 + 0.2 gives "0.3"; from 1e15 up the exponent
    // form appears, as in "1e+15".
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 15);
    std::string text(buffer, result.ptr);
    if (text == "-0") text = "0";
    return text;
}

TableRoom TableRoom::Of(const gs::Room& room, const RoomVariableNames& names) {
    const gs::Params& vars = room.Variables();
    TableRoom r;
    // hasEntryFee tells a missing fee from a fee of 0, as entryFee is 0 in both cases.
    r.hasEntryFee = NumberVariable(vars, names.entryFee, &r.entryFee);
    r.totalPlayer = IntVariable(vars, names.totalPlayer);
    r.tournament = BoolVariable(vars, names.tournament);
    r.quickMode = BoolVariable(vars, names.quickMode);
    r.turboMode = BoolVariable(vars, names.turboMode);
    r.ninjaMode = BoolVariable(vars, names.ninjaMode);
    r.userCount = room.UserCount();
    return r;
}

bool RoomMatchesEntry(const TableRoom& room, const EntryKind& entry) {
    if (!room.hasEntryFee || room.entryFee != entry.boot || room.totalPlayer != entry.seats) return false;
    // The entry's own flag must be set on the room and every other flag clear; a classic entry
    // (no flag) takes only rooms with all four clear.
    return room.tournament == entry.isTour && room.quickMode == entry.isQuickMode &&
           room.turboMode == entry.isTurboMode && room.ninjaMode == entry.isNinjaMode;
}

ModeBucket BucketOf(const TableRoom& room) {
    const bool two = room.totalPlayer == 2;
    // The order decides when several flags are set: tournament and quick with 2 seats count as
    // Point.
    if (room.tournament) return two ? ModeBucket::Point : ModeBucket::None;
    if (room.turboMode) return two ? ModeBucket::Turbo : ModeBucket::None;
    if (room.ninjaMode) return two ? ModeBucket::Ninja : ModeBucket::None;
    if (room.quickMode) return two ? ModeBucket::Quick : ModeBucket::None;
    // Any seat count but 2 lands in ClassicFour, including the 0 of a room without that variable.
    return two ? ModeBucket::ClassicTwo : ModeBucket::ClassicFour;
}
