/*
 * Turns each delivered chat text into a bubble or an emoji at the sender's seat and hides it again
 * after a delay. OnPublicMsg parses the text, finds the seat through InfoData and passes it to
 * ShowPhrase or ShowEmoji. Both keep their running hide timer in the seat's Shown entry, so a
 * newer message can cancel the older timer. Refused chat requests take a separate path and end in
 * a toast.
 */
#include "game/session/PublicMessageData.h"

#include "core/ServerLink.h"
#include "game/board/Player.h"
#include "game/session/GameRecords.h"
#include "game/session/InfoData.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/ui/Image.h"
#include "platform/engine/ui/Text.h"
#include "platform/gameserver/Ops.h"
#include "services/Toast.h"
#include "services/localization/Localization.h"
#include "ui/panels/Panel.h"

// Text that does not parse changes nothing, not even the open panels. Parsed text closes both
// panels even if no seat matches the sender, whose name must match exactly.
void PublicMessageData::OnPublicMsg(const std::string& sender, const std::string& msg, const gs::RoomPtr& /*room*/) {
    MessageData data;
    if (!MessageData::FromText(msg, &data)) return;
    if (chatPanel) chatPanel->Deactivate();
    if (profilePanel) profilePanel->Deactivate();
    InfoData* info = InfoData::instance();
    if (!info) return;
    for (const LoadPlayer& seat : info->players) {
        Player* player = seat.player;
        if (!player || player->username().empty() || player->username() != sender) continue;
        // A type of 0 or below selects an emoji by msgNumber; a positive type shows the message as
        // a phrase.
        if (data.msgType <= 0) {
            ShowEmoji(player, data.msgNumber);
        } else {
            ShowPhrase(player, data.message);
        }
    }
}

// Finds or creates the seat's entry. The reference points into shown_, so it must not be kept
// across another call, which may grow the vector and move its elements.
PublicMessageData::Shown& PublicMessageData::ShownFor(Player* player) {
    for (Shown& s : shown_)
        if (s.player == player) return s;
    shown_.push_back({player, {}, {}});
    return shown_.back();
}

void PublicMessageData::ShowEmoji(Player* player, int number) {
    // The number comes from the message, so its range is checked before it is used as an index:
    // with 8 templates only 0 to 7 pass, and an empty slot is refused as well.
    if (!player->emoji || number < 0 || static_cast<std::size_t>(number) >= emoji.size() || !emoji[number]) return;
    engine::Engine* engine = engine::Engine::Current();
    if (!engine) return;
    engine::GameObject* holder = player->emoji->gameObject();
    for (std::size_t i = 0; i < holder->childCount(); ++i) engine->Destroy(holder->GetChild(i));
    engine::GameObject* copy = engine->Instantiate(*emoji[number], holder);
    engine::RectLayout& r = copy->rect();
    // Anchors at opposite corners with no extra size stretch the copy over its whole holder,
    // whatever size the template had.
    r.anchorMin = {0, 0};
    r.anchorMax = {1, 1};
    r.pivot = {0.5f, 0.5f};
    r.anchoredPosition = {0, 0};
    r.sizeDelta = {0, 0};
    copy->SetActive(true);
    holder->SetActive(true);
    Shown& shown = ShownFor(player);
    // Without this stop the old timer would cut the new emoji short: with 3 seconds, emojis at 0
    // and 2 would both vanish at 3 instead of the second staying until 5.
    if (shown.emoji) StopCoroutine(shown.emoji);
    shown.emoji = StartCoroutine(HideLater(holder, emojiSeconds, true));
}

void PublicMessageData::ShowPhrase(Player* player, const std::string& message) {
    engine::GameObject* bubble = player->msgObject;
    if (!bubble) return;
    if (bubble->childCount() > 0) {
        if (auto* text = bubble->GetChild(0)->GetComponent<engine::Text>()) text->text = message;
    }
    bubble->SetActive(true);
    Shown& shown = ShownFor(player);
    if (shown.bubble) StopCoroutine(shown.bubble);
    shown.bubble = StartCoroutine(HideLater(bubble, bubbleSeconds, false));
}

// Emoji copies are destroyed with their timer, while a bubble keeps its children because
// ShowPhrase writes the next message into child 0.
engine::Routine PublicMessageData::HideLater(engine::GameObject* object, float seconds, bool destroyChildren) {
    co_await engine::WaitForSeconds(seconds);
    if (destroyChildren) {
        if (engine::Engine* engine = engine::Engine::Current())
            for (std::size_t i = 0; i < object->childCount(); ++i) engine->Destroy(object->GetChild(i));
    }
    object->SetActive(false);
}

void PublicMessageData::VisitRefs(const engine::RefVisitor& v) {
    v(chatPanel);
    v(profilePanel);
    for (engine::GameObject*& e : emoji) v(e);
}

void PublicMessageData::OnEnable() {
    messages_.Set(ServerLink::PublicMessageReceived,
                  [this](const std::string& sender, const std::string& msg, const gs::RoomPtr& room) {
                      OnPublicMsg(sender, msg, room);
                  });
    // A phrase or emoji the server did not pass on (too many too fast, too large) is said to its sender.
    refusals_.Set(ServerLink::RequestRefused, [](int op, const std::string& reason) {
        // Refusals of other operations are ignored here; only an exact "Too many messages" gets
        // the first text.
        if (op != static_cast<int>(gs::ToWire(gs::ClientOp::PublicMessage))) return;
        Toast::Show(Localization::GetString(reason == "Too many messages" ? "You are sending messages too fast."
                                                                          : "Your message was not sent."));
    });
}

void PublicMessageData::OnDisable() {
    refusals_.Reset();
    messages_.Reset();
    shown_.clear();
}
