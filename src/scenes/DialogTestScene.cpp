/*
 * Lays out one card with five buttons, each of which triggers a different kind of dialog or
 * feedback, and a label that records what was pressed. The popup buttons share the `report`
 * factory: it turns a word into a callback that writes the word to the label and dismisses the
 * popup. The shared dialogs are added to the canvas after the card is complete.
 */
#include "scenes/DialogTestScene.h"

#include "platform/engine/GameObject.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/Text.h"
#include "scenes/common/SceneKit.h"
#include "services/BackButton.h"
#include "services/LoadingIndicator.h"
#include "services/Popup.h"
#include "services/Toast.h"
#include "util/CommonHost.h"
#include "util/Delayed.h"

namespace scenes {

void BuildDialogTestScene() {
    engine::GameObject* canvas = kit::MakeCanvas("Canvas", "bg_lobby");
    engine::GameObject* card = kit::MakePanel(canvas, "dialogTestPanel", {640, 820});
    engine::Text* title = kit::MakeText(card, "titleText", "Dialogs", 40, engine::FontStyle::Bold);
    title->color = kit::colors::kTitle;
    kit::Anchor(title->gameObject(), {0.5f, 1}, {0, -40}, {560, 64});
    engine::Text* result = kit::MakeText(card, "resultText", "", 28);
    kit::Place(result->gameObject(), {0, 250}, {560, 60});
    // Popup callbacks can outlive the scene; they reach the label only while it exists.
    const auto report = [label = ComponentRef<engine::Text>(result)](const char* what) {
        // `what` is kept as a bare pointer, which holds because the callers pass string literals.
        // The popup is dismissed even when the label is already gone.
        return [label, what] {
            if (engine::Text* t = label.get()) t->SetText(what);
            Popup::Dismiss();
        };
    };

    engine::Button* one = kit::MakeButton(card, "showPopupButton", "Popup");
    kit::Place(one->gameObject(), {0, 130}, {360, 92});
    one->onClick.AddListener([report] { Popup::Show("Warning", "This is a test message.", "Ok", report("Ok")); });

    engine::Button* two = kit::MakeButton(card, "showChoiceButton", "Choice", kit::kBlueButton);
    kit::Place(two->gameObject(), {0, 20}, {360, 92});
    two->onClick.AddListener(
        [report] { Popup::Show("Exit", "Leave the table?", "Yes", report("Yes"), "No", report("No")); });

    engine::Button* toast = kit::MakeButton(card, "showToastButton", "Toast", kit::kOrangeButton);
    kit::Place(toast->gameObject(), {0, -90}, {360, 92});
    toast->onClick.AddListener([] { Toast::Show("Copied to clipboard"); });

    engine::Button* busy = kit::MakeButton(card, "busyButton", "Busy", kit::kRedButton);
    kit::Place(busy->gameObject(), {0, -200}, {360, 92});
    // Busy for 1.5 s of game time (the veil takes the taps meanwhile).
    busy->onClick.AddListener([] {
        LoadingIndicator::StaticInstance()->AddProccess("test", "HIDDEN");
        // The id must equal the one added above, or the process would stay pending. The indicator
        // is looked up again when the time is up instead of being held across the delay.
        Delayed::Function([] { LoadingIndicator::StaticInstance()->RemoveProccess("test"); }, 1.5f);
    });

    engine::Button* back = kit::MakeButton(card, "backButton", "Back", kit::kBlueButton);
    kit::Place(back->gameObject(), {0, -310}, {360, 92});
    back->gameObject()->AddComponent<BackButton>();
    // Holds the label directly, unlike `report`: button and label hang on the same card.
    back->onClick.AddListener([result] { result->SetText("Back"); });

    kit::AddDialogs(canvas);
}

}  // namespace scenes
