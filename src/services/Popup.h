#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/engine/Component.h"
#include "ui/tween/Interpolate.h"

namespace engine {
class GameObject;
class Text;
}  // namespace engine

// The modal popup of a scene: a title, a message and one or two buttons.
//
//     Popup::Show("Warning", "No internet connection", "Ok", [] { Popup::Dismiss(); });
//     Popup::Show("Exit", "Leave the table?", "Yes", [] { Leave(); }, "No", [] { Popup::Dismiss(); });
//     Popup::ShowWarning(message);   // the usual failure popup: "Warning", "Ok" that dismisses
//
// There is no queue: a second Show replaces the texts and the callbacks of the first, and only
// the newest callbacks answer the buttons. A button does not close the popup by itself; its
// callback calls Dismiss when it should, and a button without a callback leaves it open.
//
// The object layout (SceneKit builds it): the component's object holds `elements` as its first
// child (the part shown and hidden, named "Popup"); `buttonsParent` holds the one-button row as
// its first child and the two-button row as its second; each button holds its label two levels
// down. The popup binds its row buttons to BtnPressed itself when it wakes up.
class Popup : public engine::Component {
    LUDO_COMPONENT(Popup)
  public:
    // The content of one popup.
    struct Data {
        std::string title;
        std::string msg;
        std::vector<std::string> btnsActionText;        // one label per button
        std::vector<std::function<void()>> btnsAction;  // one per button; an entry may be empty
    };

    // Views; any of them may be missing. The "Pro" views take rich text.
    engine::Text* titleText = nullptr;
    engine::Text* titleTextPro = nullptr;
    engine::Text* msgText = nullptr;
    engine::Text* msgTextPro = nullptr;
    engine::GameObject* buttonsParent = nullptr;
    // Moved to the front of its siblings when the popup shows (the scene's dialog layer), so
    // that the popup is drawn over the screens.
    engine::GameObject* raiseOnShow = nullptr;

    // The open animation: `elements` grows from this fraction of its size over this time (s).
    static constexpr float kOpenScaleFrom = 0.8f;
    static constexpr float kOpenSeconds = 0.15f;

    // The content being shown (or last shown).
    static Data current;

    // The popup created last that still exists, else the first one in the current scene; null
    // when the scene has none.
    static Popup* instance();
    // The first child of the popup's object: what is shown and hidden. Null without a popup.
    static engine::GameObject* elements();

    // One button.
    static void Show(std::string title, std::string msg, std::string btnActionText, std::function<void()> btnAction);
    // Two buttons.
    static void Show(std::string title, std::string msg, std::string btn1ActionText, std::function<void()> btn1Action,
                     std::string btn2ActionText, std::function<void()> btn2Action);
    static void Show(Data data);
    // "Warning" with `msg` and an "Ok" button that dismisses it.
    static void ShowWarning(std::string msg);
    // Hides `elements`.
    static void Dismiss();
    // Whether the popup is on screen.
    static bool IsShowing();

    // What the popup's buttons call (0: the first button of a row, 1: the second). Calls the
    // current callback of that button when it is set; the popup stays as it is.
    void BtnPressed(int indx);

    void VisitRefs(const engine::RefVisitor& v) override {
        v(titleText);
        v(titleTextPro);
        v(msgText);
        v(msgTextPro);
        v(buttonsParent);
        v(raiseOnShow);
    }

  protected:
    void Awake() override;
    void OnDisable() override;

  private:
    static void JoinBackStack();
    static void LeaveBackStack();
    static inline std::uint64_t backEntry_ = 0;
    void Present(const Data& data);
    void BindButtons();

    // The running open animation.
    Interpolate::Interpolation animScale;
    Interpolate::Interpolation animFade;
    bool bound_ = false;
};
