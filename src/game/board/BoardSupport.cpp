/*
 * Forwards small requests from the board to the services behind them: sound, vibration, analytics,
 * logs and avatar pictures. The dice and flash look-ups ask the matching BoardHooks function first
 * and turn to a local table only while that hook is empty, so an empty name returned by a hook
 * that is set is passed on as it is.
 */
#include "game/board/BoardSupport.h"

#include <algorithm>
#include <cctype>

#include "account/AvatarSelection.h"
#include "game/board/BoardHooks.h"
#include "game/board/SpriteRecords.h"
#include "platform/engine/Log.h"
#include "services/AnalyticsManager.h"
#include "services/AppLogsManager.h"
#include "services/audio/AudioPlayer.h"
#include "services/audio/Vibration.h"
#include "util/DateTimeExt.h"

namespace board_support {
namespace {

// Built on the first call and kept for the life of the process, so the returned reference stays
// valid; the two tables below work the same way.
const std::vector<DiceColoredSprite>& Faces() {
    static const auto table = sprite_records::DefaultDiceSprites();
    return table;
}
const std::vector<DiceAnimSprite>& Frames() {
    static const auto table = sprite_records::DefaultDiceAnimSprites();
    return table;
}
const std::vector<TokenSprite>& Tokens() {
    static const auto table = sprite_records::DefaultTokenSprites();
    return table;
}

}  // namespace

std::string LocalUserName() { return UserStats::userDetail ? UserStats::userDetail->username : std::string(); }

bool SameNameIgnoreCase(std::string_view a, std::string_view b) {
    // The sizes are compared first because std::equal gets only the start of b and would read past
    // the end of a shorter one.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               // A plain char holding a non-ASCII byte can be negative, which tolower does not
               // accept, hence the casts.
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

std::string NowText() { return DateTimeExt::Format(DateTimeExt::Now()); }

void AppLog(const std::string& line) {
    engine::Log::Debug(line);
    if (AppLogsManager* logs = AppLogsManager::instance()) logs->OnSetLogs(line);
}

void PlaySfx(const std::string& name) { AudioPlayer::PlaySFX(name, 0); }

void Vibrate() { Vibration::Vibrate(); }

void DesignEvent(const std::string& name, double value, const device::Analytics::Fields& extra) {
    AnalyticsManager::DesignEvent(name, value, extra);
}

std::string DiceSprite(int face, int colour) {
    if (BoardHooks::getDiceSprite) return BoardHooks::getDiceSprite(face, colour);
    return sprite_records::FindDiceSprite(Faces(), face, colour);
}

std::string AnimDiceSprite(int frame, int colour) {
    if (BoardHooks::getAnimDiceSprite) return BoardHooks::getAnimDiceSprite(frame, colour);
    return sprite_records::FindDiceSprite(Frames(), frame, colour);
}

int AnimDiceLength() {
    if (BoardHooks::getAnimDiceLength) return BoardHooks::getAnimDiceLength();
    return static_cast<int>(Frames().size());
}

std::string TokenAnimSprite(TokenColor colour) {
    if (BoardHooks::getTokenAnimSprite) return BoardHooks::getTokenAnimSprite(colour);
    return sprite_records::FindTokenAnimSprite(Tokens(), colour);
}

std::string AvatarSprite(int avatar) { return AvatarSelection::SpriteOf(avatar); }

}  // namespace board_support
