/*
 * Runs the profile card and the emoji sending at the table. A seat tap leads to ShowProfile, which
 * sends "gp"; the answer comes back through the shared extension event, is parsed into a LoadData
 * and fills the card's texts. The showProfile flag ties request and answer together and holds back
 * further requests in between. The three subscriptions capture the component and last from
 * OnEnable to OnDisable.
 */
#include "game/session/GameProfile.h"

#include "account/AvatarSelection.h"
#include "core/ServerLink.h"
#include "game/board/Player.h"
#include "game/session/EmojiItem.h"
#include "game/session/GameRecords.h"
#include "platform/engine/ui/Image.h"
#include "platform/engine/ui/Text.h"
#include "platform/gameserver/Params.h"
#include "services/Toast.h"
#include "ui/panels/Panel.h"
#include "util/FormattedString.h"
#include "util/JsonRead.h"

bool LoadData::FromText(const std::string& text, LoadData* out) {
    const nlohmann::json j = json_read::Parse(text);
    if (j.is_discarded() || !j.is_object()) return false;
    using json_read::Field;
    // The fields are collected in a local record, so a text that is refused leaves `out`
    // untouched. `out` itself must not be null.
    LoadData d;
    Field(j, "username", d.username);
    Field(j, "nickname", d.nickname);
    Field(j, "avatar", d.avatar);
    Field(j, "gameWon", d.gameWon);
    Field(j, "winnings", d.winnings);
    Field(j, "fee", d.fee);
    Field(j, "classicGameWin", d.classicGameWin);
    Field(j, "pointGameWin", d.pointGameWin);
    Field(j, "quickGameWin", d.quickGameWin);
    Field(j, "totalGames", d.totalGames);
    Field(j, "amount", d.amount);
    *out = std::move(d);
    return true;
}

namespace {

// Lets a card layout leave out any of the texts: an unset view is skipped.
void SetText(engine::Text* view, const std::string& text) {
    if (view) view->text = text;
}

}  // namespace

void GameProfile::ShowProfile(const std::string& username) {
    // Taps made while an answer is awaited are dropped, not queued. The "gp" answer clears the
    // flag, whether it brings a profile or a refusal.
    if (showProfile) return;
    showProfile = true;
    gs::Params params;
    params.SetUtfString("u", username);
    ServerLink::SendExtensionRequest("gp", params);
}

void GameProfile::SendEmoji(EmojiItem* item) {
    if (!item) return;
    MessageData data;
    // The type -1 marks an emoji, where chat text uses 1. An item with index 5 goes out as
    // {"msgType":-1,"msgNumber":5,"message":""}.
    data.msgType = -1;
    data.msgNumber = item->index;
    ServerLink::SendNewPublicMessage(data.ToJson());
}

void GameProfile::OnExtensionResponseRecieved(const std::string& cmd, const gs::Params& params,
                                              const gs::RoomPtr& /*room*/) {
    // The event delivers the answers to other commands too, so they are filtered out before the
    // flag is touched.
    if (cmd != "gp") return;
    // Cleared before the answer is judged, so the player can tap again after a failure.
    showProfile = false;
    LoadData data;
    // A missing "s" counts as success, and the answer then depends on the text under "d". When "s"
    // is false, "d" is not parsed at all.
    if (!params.GetBool("s").ValueOr(true) || !LoadData::FromText(params.GetUtfString("d").ValueOr(""), &data)) {
        Toast::Show(params.GetUtfString("m").ValueOr("This profile could not be loaded."));
        return;
    }
    // Reached only with a parsed profile, so a refused answer neither opens the card nor changes
    // what it shows.
    if (profilePanel) profilePanel->Activate();
    Fill(data);
}

void GameProfile::Fill(const LoadData& d) {
    SetText(totalGamesText, std::to_string(d.totalGames));
    SetText(gameWonText, std::to_string(d.gameWon));
    SetText(classicGameWonText, std::to_string(d.classicGameWin));
    SetText(pointGameWonText, std::to_string(d.pointGameWin));
    SetText(quickGameWonText, std::to_string(d.quickGameWin));
    SetText(winnningText, util::FormatFixed(d.winnings, 2));
    SetText(feeText, util::FormatFixed(d.fee, 2));
    SetText(amountText, util::FormatFixed(d.amount, 2));
    SetText(usernameText, d.username);
    SetText(nickanmeText, d.nickname);
    if (avatarImage) avatarImage->sprite = AvatarSelection::SpriteOf(d.avatar);
    // Point and quick wins are added together for this view: 3 and 4 show as 7. Classic wins are
    // not part of it.
    SetText(otherGameWonText, std::to_string(d.pointGameWin + d.quickGameWin));
}

// Passes on each pointer member that the card declares, so a new one needs a line here as well.
void GameProfile::VisitRefs(const engine::RefVisitor& v) {
    v(profilePanel);
    v(amountText);
    v(nickanmeText);
    v(usernameText);
    v(totalGamesText);
    v(gameWonText);
    v(winnningText);
    v(feeText);
    v(classicGameWonText);
    v(pointGameWonText);
    v(quickGameWonText);
    v(otherGameWonText);
    v(avatarImage);
}

// The lambdas capture this, which is why OnDisable has to drop them.
void GameProfile::OnEnable() {
    seatTapped_.Set(Player::showProfile, [this](const std::string& username) { ShowProfile(username); });
    emojiChosen_.Set(EmojiItem::onSelected, [this](EmojiItem* item) { SendEmoji(item); });
    responses_.Set(ServerLink::ExtensionResponseReceived,
                   [this](const std::string& cmd, const gs::Params& params, const gs::RoomPtr& room) {
                       OnExtensionResponseRecieved(cmd, params, room);
                   });
}

void GameProfile::OnDisable() {
    seatTapped_.Reset();
    emojiChosen_.Reset();
    responses_.Reset();
}
