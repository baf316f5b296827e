/*
 * Asks for the messages with "gam" when enabled, stores both kinds in static lists and builds one
 * row per message under the parent of its kind. A tap on a row comes back through the static
 * PersonalMailItem::OnSelect, which serves both lists. The detail panel is then filled from the
 * strings the row holds, not from the stored JSON.
 */
#include "community/NoticeManager.h"

#include "community/CommunityRecords.h"
#include "community/PersonalMailItem.h"
#include "core/ServerLink.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/ui/Text.h"
#include "platform/gameserver/Params.h"
#include "ui/panels/Panel.h"

namespace {

constexpr const char* kMessages = "gam";

// An absent key gives an empty list, so a kind missing from the answer counts as zero and its old
// rows still go.
std::vector<std::string> StringArray(const gs::Params& params, const char* key) {
    return params.GetUtfStringArray(key).ValueOr(std::vector<std::string>());
}

void ClearRows(engine::GameObject* parent) {
    if (!parent) return;
    std::vector<engine::GameObject*> rows;
    // The rows are gathered before any is destroyed, because a destruction that takes effect at
    // once would shift the indexes still to be read. Child 0 is left in place.
    for (std::size_t i = 1; i < parent->childCount(); ++i) rows.push_back(parent->GetChild(i));
    for (engine::GameObject* row : rows) engine::Destroy(row);
}

void AddRows(engine::GameObject* parent, engine::GameObject* rowTemplate, const std::vector<std::string>& mail) {
    if (!parent || !rowTemplate) return;
    for (const std::string& text : mail) {
        const LoadPersonalData data = LoadPersonalData::FromText(text);
        engine::GameObject* row = engine::Engine::Current()->Instantiate(*rowTemplate, parent);
        if (auto* item = row->GetComponent<PersonalMailItem>()) {
            // Date and time become one string, which the detail panel later shows as it is; if
            // both are empty, a single space remains.
            item->SetDate(data.date + " " + data.time);
            item->SetMessage(data.message);
        }
        row->SetActive(true);
    }
}

}  // namespace

void NoticeManager::VisitRefs(const engine::RefVisitor& v) {
    v(personalMessageParent);
    v(personalMessageTemplate);
    v(adminMessageParent);
    v(adminMessageTemplate);
    v(countText);
    v(noItem);
    v(detailPanel);
    v(dateText);
    v(contentText);
}

void NoticeManager::OnEnable() {
    responseListener_ = ServerLink::ExtensionResponseReceived.AddListener(
        [this](const std::string& cmd, const gs::Params& params, const gs::RoomPtr& room) {
            OnExtensionResponseRecieved(cmd, params, room);
        });
    selectListener_ = PersonalMailItem::OnSelect.AddListener([this](PersonalMailItem* row) { OnSelect(row); });
    // Both listeners are registered by now, so neither the answer nor a tap is missed.
    ServerLink::SendExtensionRequest(kMessages, gs::Params());
}

// Both handlers capture `this`, so they must be gone before the component is.
void NoticeManager::OnDisable() {
    ServerLink::ExtensionResponseReceived.RemoveListener(responseListener_);
    PersonalMailItem::OnSelect.RemoveListener(selectListener_);
}

void NoticeManager::OnExtensionResponseRecieved(const std::string& cmd, const gs::Params& params, const gs::RoomPtr&) {
    if (cmd == kMessages) HandleMessages(params);
}

void NoticeManager::HandleMessages(const gs::Params& params) {
    LoadMessage::personalMail = StringArray(params, "um");
    LoadMessage::adminMail = StringArray(params, "am");
    const auto& personal = LoadMessage::personalMail;
    const auto& admin = LoadMessage::adminMail;
    // One message of either kind is enough to hide the notice.
    if (noItem) noItem->SetActive(personal.empty() && admin.empty());
    // Without this, a second answer would add its rows below those of the first.
    ClearRows(personalMessageParent);
    ClearRows(adminMessageParent);
    // The total covers both kinds: 2 personal and 3 admin messages show "5".
    if (countText) countText->SetText(std::to_string(personal.size() + admin.size()));
    AddRows(personalMessageParent, personalMessageTemplate, personal);
    AddRows(adminMessageParent, adminMessageTemplate, admin);
}

void NoticeManager::OnSelect(PersonalMailItem* row) {
    if (!row) return;
    // The texts are set before the panel is activated, so it opens with the tapped message already
    // in it.
    if (dateText) dateText->SetText(row->date());
    if (contentText) contentText->SetText(row->message());
    if (detailPanel) detailPanel->Activate();
}
