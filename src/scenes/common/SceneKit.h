#pragma once

#include <string>

#include "platform/engine/Math.h"
#include "platform/engine/Render.h"
#include "platform/engine/ui/InputField.h"

namespace engine {
class Button;
class GameObject;
class Image;
class Text;
}  // namespace engine
class LoadingIndicator;
class Panel;
class Popup;
class Toast;

// Builders that every scene uses: the dialogs every scene carries (popup, toast template,
// loading indicator) and small helpers that make buttons, labels, pictures, cards and input
// fields in the look of the game (the art kit's sprites, bold white labels on dark cards).
//
//     engine::GameObject* canvas = kit::MakeCanvas();
//     engine::GameObject* card = kit::MakePanel(canvas, "loginPanel", {640, 720});
//     kit::MakeText(card, "titleText", "Sign in", 40, engine::FontStyle::Bold);
//     auto* phone = kit::MakeInputField(card, "phoneNumberText", "Mobile number",
//                                       engine::InputField::ContentType::IntegerNumber);
//     kit::Place(phone->gameObject(), {0, 60}, {520, 84});
//     auto* send = kit::MakeButton(card, "sendPhoneOtpButton", "Send OTP");
//     kit::Place(send->gameObject(), {0, -120});
//     send->onClick.AddListener([] { ... });
//     kit::AddDialogs(canvas);   // last, so the dialogs are drawn over the screens
//
// Every helper returns what it made, placed at the centre of its parent; Place, Anchor and
// Stretch move it.
namespace scenes::kit {

// The palette of the kit.
namespace colors {
inline constexpr engine::Color kText = engine::Color::White();
inline constexpr engine::Color kTextDim = engine::Color::Hex(0xB8C2D9);
inline constexpr engine::Color kTitle = engine::Color::Hex(0xFFD54A);
inline constexpr engine::Color kBackdrop{0.02f, 0.03f, 0.08f, 0.72f};
inline constexpr engine::Color kBusyBackdrop{0.02f, 0.03f, 0.08f, 0.35f};
inline constexpr engine::Color kCard = engine::Color::Hex(0x1C2742);
inline constexpr engine::Color kInput = engine::Color::Hex(0x0E1528);
inline constexpr engine::Color kToast{0.06f, 0.08f, 0.14f, 0.92f};
inline constexpr engine::Color kGreen = engine::Color::Hex(0x2FB24C);
inline constexpr engine::Color kOrange = engine::Color::Hex(0xF28C1B);
inline constexpr engine::Color kBlue = engine::Color::Hex(0x2F7CF6);
inline constexpr engine::Color kRed = engine::Color::Hex(0xE0413A);
}  // namespace colors

// Sprite names of the art kit.
inline constexpr const char* kPanelSprite = "panel";
inline constexpr const char* kGreenButton = "button_green";
inline constexpr const char* kOrangeButton = "button_orange";
inline constexpr const char* kBlueButton = "button_blue";
inline constexpr const char* kRedButton = "button_red";

// Default sizes (layout units on the 720 x 1280 portrait screen).
inline constexpr engine::Vec2 kButtonSize{280, 92};
inline constexpr engine::Vec2 kInputSize{560, 88};

// What AddDialogs made.
struct Dialogs {
    engine::GameObject* layer = nullptr;  // "Dialogs": holds the three, drawn over the screens
    Popup* popup = nullptr;               // its object "PopupLayer", the shown part "Popup"
    Toast* toast = nullptr;               // its object "ToastLayer", the template "Toast"
    LoadingIndicator* loading = nullptr;  // its object "LoadingLayer", the indicator "LoadingIndicator"
};

// Adds the scene's dialogs to `canvas` as its last child: the loading indicator (a dim veil
// and a spinner), the popup (dark backdrop, a rounded card with "titleText", "msgText" and a
// one-button and a two-button row) and the toast template, in that drawing order. Each one
// moves the layer to the front when it shows. Call once per scene.
Dialogs AddDialogs(engine::GameObject* canvas);

// A root object filling the screen, for a scene's screens; with a background sprite when given.
engine::GameObject* MakeCanvas(const std::string& name = "Canvas", const std::string& backgroundSprite = "");

// A button with a sprite background (green unless told) and a bold white label child "label".
// Size kButtonSize.
engine::Button* MakeButton(engine::GameObject* parent, const std::string& name, const std::string& label,
                           const std::string& sprite = kGreenButton);
// A label (white, centred, wrapping, shrinking to fit); size 600 x (fontSize * 1.6).
engine::Text* MakeText(engine::GameObject* parent, const std::string& name, const std::string& text,
                       float fontSize = 28, engine::FontStyle style = engine::FontStyle::Normal,
                       engine::TextAnchor alignment = engine::TextAnchor::MiddleCenter);
// A picture; an empty sprite draws a plain rectangle of `color`. Size 100 x 100.
engine::Image* MakeImage(engine::GameObject* parent, const std::string& name, const std::string& sprite,
                         engine::Color color = engine::Color::White());
// A rounded card (the "panel" sprite) of that size, for dialogs and sections.
engine::GameObject* MakePanel(engine::GameObject* parent, const std::string& name, engine::Vec2 size = {640, 480});
// A single-line input on a dark rounded field, with a dimmed placeholder ("placeholder") that
// shows while it is empty and its text in "text". Size kInputSize.
engine::InputField* MakeInputField(
    engine::GameObject* parent, const std::string& name, const std::string& placeholder,
    engine::InputField::ContentType contentType = engine::InputField::ContentType::Standard);

// Layout. Place centres the object on its parent's centre, offset by `position`, with `size`
// (kept when zero); Anchor pins it to a point of the parent (0..1 each way) with the same pivot;
// Stretch fills the parent within the insets.
engine::GameObject* Place(engine::GameObject* object, engine::Vec2 position, engine::Vec2 size = {0, 0});
engine::GameObject* Anchor(engine::GameObject* object, engine::Vec2 anchor, engine::Vec2 offset,
                           engine::Vec2 size = {0, 0});
engine::GameObject* Stretch(engine::GameObject* object, float left = 0, float bottom = 0, float right = 0,
                            float top = 0);

// Placed builders: an element made and placed on its parent's centre offset by `position`, in one
// call. Pictures and shapes take no taps; pictures keep their aspect.
inline constexpr engine::Color kChip = engine::Color::Hex(0x0B1222, 0.9f);  // dark discs and strips
engine::Text* Label(engine::GameObject* parent, const std::string& name, const std::string& text, float size,
                    engine::Vec2 position, engine::Vec2 box, engine::FontStyle style = engine::FontStyle::Normal,
                    engine::TextAnchor align = engine::TextAnchor::MiddleCenter, engine::Color color = colors::kText);
engine::Image* Picture(engine::GameObject* parent, const std::string& name, const std::string& sprite,
                       engine::Vec2 position, engine::Vec2 size, engine::Color color = engine::Color::White());
// A rounded rectangle of one colour.
engine::Image* Shape(engine::GameObject* parent, const std::string& name, engine::Color color, engine::Vec2 position,
                     engine::Vec2 size, float radius = 18);
engine::Button* Button(engine::GameObject* parent, const std::string& name, const std::string& text,
                       engine::Vec2 position, engine::Vec2 size, const std::string& sprite = kGreenButton);
// A round 68 x 68 button: a dark disc behind a white 40 x 40 icon ("icon").
engine::Button* IconButton(engine::GameObject* parent, const std::string& name, const std::string& icon,
                           engine::Vec2 position);
// A round camera button that saves a picture of the screen (the result of a game, say) and says so.
engine::Button* SavePictureButton(engine::GameObject* parent, engine::Vec2 position);
// The round "closeButton" with the close icon; it closes `panel` when one is given.
engine::Button* CloseButton(engine::GameObject* parent, Panel* panel, engine::Vec2 position);
// A closed Panel over the whole screen: a dim veil ("veil") that takes the taps, a solid backing
// ("backing") that keeps the screen below out, and a card ("card") of `size`, returned in `card`.
Panel* Overlay(engine::GameObject* canvas, const std::string& name, engine::Vec2 size, engine::GameObject** card);

// Paints an image with a sprite of the art kit when it is registered, else as a rounded shape
// of `fallback` (so screens look right before the art arrives).
void Skin(engine::Image* image, const std::string& sprite, engine::Color fallback, float cornerRadius = 24);

}  // namespace scenes::kit
