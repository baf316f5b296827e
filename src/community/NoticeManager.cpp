/*
 * Fetches the player's and the operator's messages, stores their JSON texts in the static
 * LoadMessage lists and shows one row for each. Enabling the screen requests the first page;
 * RequestOlder asks for further personal messages, starting from the position the last answer
 * gave. HandleMessages serves both kinds of answer, and the "b" value in the answer decides
 * whether it replaces the lists or extends the personal one.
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

// A missing key yields an empty list, so an answer without messages clears the screen instead of
// failing.
std::vector<std::string> StringArray(const gs::Params& params, const char* key) {
    return params.GetUtfStringArray(key).ValueOr(std::vector<std::string>());
}

// `keep` is spared because the older-messages button sits among the rows of the personal list and
// must outlive them. Rows are gathered before any is destroyed, since a destruction may shift the
// child indexes.
void ClearRows(engine::GameObject* parent, const engine::GameObject* keep) {
    if (!parent) return;
    std::vector<engine::GameObject*> rows;
    for (std::size_t i = 1; i < parent->childCount(); ++i)
        if (parent->GetChild(i) != keep) rows.push_back(parent->GetChild(i));
    for (engine::GameObject* row : rows) engine::Destroy(row);
}

void AddRows(engine::GameObject* parent, engine::GameObject* rowTemplate, const std::vector<std::string>& mail) {
    if (!parent || !rowTemplate) return;
    for (const std::string& text : mail) {
        const LoadPersonalData data = LoadPersonalData::FromText(text);
        engine::GameObject* row = engine::Engine::Current()->Instantiate(*rowTemplate, parent);
        if (auto* item = row->GetComponent<PersonalMailItem>()) {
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
    v(olderButton);
}

void NoticeManager::OnEnable() {
    responseListener_ = ServerLink::ExtensionResponseReceived.AddListener(
        [this](const std::string& cmd, const gs::Params& params, const gs::RoomPtr& room) {
            OnExtensionResponseRecieved(cmd, params, room);
        });
    selectListener_ = PersonalMailItem::OnSelect.AddListener([this](PersonalMailItem* row) { OnSelect(row); });
    // Sent after the listeners are in place, so the answer finds them. Without "b" it asks for the
    // first page.
    ServerLink::SendExtensionRequest(kMessages, gs::Params());
}

void NoticeManager::OnDisable() {
    ServerLink::ExtensionResponseReceived.RemoveListener(responseListener_);
    PersonalMailItem::OnSelect.RemoveListener(selectListener_);
}

void NoticeManager::OnExtensionResponseRecieved(const std::string& cmd, const gs::Params& params, const gs::RoomPtr&) {
    if (cmd == kMessages) HandleMessages(params);
}

void NoticeManager::HandleMessages(const gs::Params& params) {
    const std::vector<std::string> personal = StringArray(params, "um");
    // An answer that carries the page it was asked for continues the list; any other starts it.
    const bool nextPage = params.GetLong("b").ValueOr(0) > 0;
    // A further page leaves the operator's messages and the existing rows alone. With 20 personal
    // messages listed and 5 arriving, the stored list grows to 25 and only 5 rows are added.
    if (nextPage) {
        LoadMessage::personalMail.insert(LoadMessage::personalMail.end(), personal.begin(), personal.end());
    } else {
        LoadMessage::personalMail = personal;
        LoadMessage::adminMail = StringArray(params, "am");
        ClearRows(personalMessageParent, olderButton);
        ClearRows(adminMessageParent, olderButton);
        AddRows(adminMessageParent, adminMessageTemplate, LoadMessage::adminMail);
    }
    // Adds rows for this answer's messages only; passing the whole stored list would show earlier
    // pages twice.
    AddRows(personalMessageParent, personalMessageTemplate, personal);
    const auto& allPersonal = LoadMessage::personalMail;
    const auto& admin = LoadMessage::adminMail;
    if (noItem) noItem->SetActive(allPersonal.empty() && admin.empty());
    if (countText) countText->SetText(std::to_string(allPersonal.size() + admin.size()));
    // "next" counts only when "more" is true. If either is missing the result is 0, which hides
    // the button and makes RequestOlder return at once.
    nextBefore_ = params.GetBool("more").ValueOr(false) ? params.GetLong("next").ValueOr(0) : 0;
    if (olderButton) {
        olderButton->SetActive(nextBefore_ > 0);
        // The rows just added share the button's parent, so it is moved back to the end of the
        // list.
        olderButton->SetAsLastSibling();
    }
}

void NoticeManager::RequestOlder() {
    if (nextBefore_ <= 0) return;
    gs::Params params;
    params.SetLong("b", nextBefore_);
    // A second tap before the answer stops at the check above, so the same page is not appended
    // twice. HandleMessages sets the next position again.
    nextBefore_ = 0;  // one request per page
    if (olderButton) olderButton->SetActive(false);
    ServerLink::SendExtensionRequest(kMessages, params);
}

// The texts are filled in before the panel opens, so it does not appear with the previously
// selected message.
void NoticeManager::OnSelect(PersonalMailItem* row) {
    if (!row) return;
    if (dateText) dateText->SetText(row->date());
    if (contentText) contentText->SetText(row->message());
    if (detailPanel) detailPanel->Activate();
}
