/*
 * Sends typed text as public messages and lists the incoming ones. The input field's end-edit
 * event drives sending while the box is enabled; OnNewPublicMsg adds to the history and rebuilds
 * the shown text from its tail. Hiding deactivates the box's own object, yet the history stays in
 * recentMessages.
 */
#include "game/session/ChatBox.h"

#include <algorithm>

#include "core/ServerLink.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/ui/InputField.h"
#include "platform/engine/ui/Text.h"

void ChatBox::Toggle() {
    if (gameObject()->activeSelf()) {
        Hide();
    } else {
        Show();
    }
}

void ChatBox::Show() {
    gameObject()->SetActive(true);
    if (msgInputField) msgInputField->ActivateInputField();
}

// Text not yet sent is discarded, and cleared without notifying the field's listeners.
void ChatBox::Hide() {
    if (msgInputField) msgInputField->SetTextWithoutNotify("");
    gameObject()->SetActive(false);
}

void ChatBox::SendNewMsg(const std::string& /*text*/) {
    const std::string msg = msgInputField ? msgInputField->text() : "";
    if (msg.empty()) {
        Hide();
        return;
    }
    if (chatRoom) {
        ServerLink::SendNewPublicMessage(msg, chatRoom);
    } else {
        ServerLink::SendNewPublicMessage(msg);
    }
    // The field cannot be null here: without one, msg is empty and the method has already
    // returned.
    msgInputField->SetTextWithoutNotify("");
    if (shy) Hide();
}

void ChatBox::OnNewPublicMsg(const std::string& sender, const std::string& msg, const gs::RoomPtr& room) {
    // A message that names a room passes only if chatRoom is set and has the same id; one without
    // a room passes.
    if (room && (!chatRoom || room->Id() != chatRoom->Id())) return;
    recentMessages.push_back({sender, msg});
    if (!recentMessagesText) return;
    const std::size_t count = recentMessages.size();
    // With 60 messages and a limit of 50, entries 10 to 59 are shown. A negative limit counts as
    // zero.
    const std::size_t shown = std::min<std::size_t>(count, static_cast<std::size_t>(std::max(0, showHistoryUpto)));
    std::string text;
    for (std::size_t i = count - shown; i < count; ++i)
        text += "<b>" + recentMessages[i].sender + "</b> : " + recentMessages[i].msg + "\n";
    recentMessagesText->text = text;
    // Keeps the top of the list in view as it grows.
    engine::RectLayout& r = recentMessagesText->gameObject()->rect();
    r.anchoredPosition = {0, r.sizeDelta.y + 100};
}

void ChatBox::VisitRefs(const engine::RefVisitor& v) {
    v(msgInputField);
    v(recentMessagesText);
}

void ChatBox::OnEnable() {
    if (msgInputField)
        endEditListener_ = msgInputField->onEndEdit.AddListener([this](const std::string& t) { SendNewMsg(t); });
}

void ChatBox::OnDisable() {
    if (msgInputField && endEditListener_) msgInputField->onEndEdit.RemoveListener(endEditListener_);
    endEditListener_ = 0;
}
