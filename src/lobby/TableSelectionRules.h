#pragma once

#include <array>
#include <string>
#include <string_view>

namespace gs {
class Room;
}

// The rules of the table list that do not depend on the screen: the table record the server
// publishes per mode, the prize of a table, and how the rooms of the room group "default" are
// counted toward list entries and toward the mode buttons.

// One table of a mode's list, received as JSON text.
struct CustomTableDetail {
    double boot = 0;        // entry fee, rupees
    double commission = 0;  // percent of the pot kept by the house
    std::string type;       // the mode's name; not read by the client
    int totalPlayer = 0;    // seats: 2 or 4
    int totalWinPlayer = 0;

    // False (and `out` untouched) when the text is not a JSON object.
    static bool FromText(std::string_view text, CustomTableDetail* out);
};

// What the winners share: the pot of `seats` boots less the commission (percent).
double TableWin(double boot, int seats, double commission);

// The general number text: the shortest form with up to 15 significant digits and no trailing
// zeros ("36", "1.8", "0.1").
std::string GeneralNumberText(double value);

// The names of the room variables a room of the group "default" carries.
struct RoomVariableNames {
    std::string entryFee = "ef";
    std::string totalPlayer = "totalPlayer";
    std::string tournament = "it";  // the score mode
    std::string quickMode = "iqm";
    std::string turboMode = "tm";
    std::string ninjaMode = "nm";
};

// A room's table as its variables describe it; missing flags read as false.
struct TableRoom {
    bool hasEntryFee = false;
    double entryFee = 0;
    int totalPlayer = 0;
    bool tournament = false;
    bool quickMode = false;
    bool turboMode = false;
    bool ninjaMode = false;
    int userCount = 0;

    static TableRoom Of(const gs::Room& room, const RoomVariableNames& names);
};

// The kind of a list entry: its mode flags (all false: classic), seat count and boot.
struct EntryKind {
    bool isTour = false;
    bool isQuickMode = false;
    bool isTurboMode = false;
    bool isNinjaMode = false;
    int seats = 2;
    double boot = 0;
};

// Whether the room's users count toward the entry: the same fee (compared exactly), the same
// seat count, the entry's mode flag set and every other mode flag clear.
bool RoomMatchesEntry(const TableRoom& room, const EntryKind& entry);

// The mode buttons' totals.
enum class ModeBucket { ClassicTwo, ClassicFour, Point, Quick, Turbo, Ninja, None };
inline constexpr std::size_t kModeBucketCount = 6;
using ModeTotals = std::array<int, kModeBucketCount>;

// The bucket a room counts toward: the first flag that is set in the order score, turbo, ninja,
// quick (none: classic), then two seats or not. Rooms of those modes with other seat counts
// count nowhere.
ModeBucket BucketOf(const TableRoom& room);
