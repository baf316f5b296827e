/*
 * Makes interface elements in the same steps: a child object, its layout through Place, Anchor or
 * Stretch, then its components. The Make functions give an element a default size at its parent's
 * centre, and the placed builders call them and then set position and size. Skin decides between a
 * sprite and a flat shape for buttons and panels. AddDialogs stacks three holders in one layer,
 * each with a component that is given pointers to the parts it works with, which start hidden.
 */
#include "scenes/common/SceneKit.h"

#include <cmath>

#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/art/Sprites.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/CanvasGroup.h"
#include "platform/engine/ui/Image.h"
#include "platform/engine/ui/Text.h"
#include "services/LoadingIndicator.h"
#include "services/NotchHandler.h"
#include "services/Popup.h"
#include "services/SavePictureButton.h"
#include "services/Screenshot.h"
#include "services/Toast.h"
#include "ui/panels/Panel.h"

namespace scenes::kit {
namespace {

using engine::GameObject;
using engine::Vec2;

GameObject* NewChild(GameObject* parent, const std::string& name) { return engine::NewObject(name, parent); }

// The flat colour that Skin falls back to when the button's sprite is not registered. The names
// are compared by content, and a name not listed here gives green, as the green button itself
// does.
engine::Color ButtonColour(const std::string& sprite) {
    if (sprite == kOrangeButton) return colors::kOrange;
    if (sprite == kBlueButton) return colors::kBlue;
    if (sprite == kRedButton) return colors::kRed;
    return colors::kGreen;
}

// A full-screen image that takes the taps meant for what lies below it.
engine::Image* Veil(GameObject* parent, const std::string& name, engine::Color colour) {
    // The image keeps its default raycastTarget, unlike the decorative images here, which turn it
    // off. Turning it off would let taps through to the screen below.
    GameObject* o = Stretch(NewChild(parent, name));
    auto* image = o->AddComponent<engine::Image>();
    image->color = colour;
    return image;
}

// A popup button: the label sits two levels down (button / content / label), where the popup
// looks for it.
GameObject* PopupButton(GameObject* row, const std::string& name, const std::string& sprite, Vec2 position) {
    GameObject* o = Place(NewChild(row, name), position, {250, 92});
    auto* image = o->AddComponent<engine::Image>();
    Skin(image, sprite, ButtonColour(sprite), 30);
    o->AddComponent<engine::Button>()->targetGraphic = image;
    GameObject* content = Stretch(NewChild(o, "content"));
    engine::Text* label = MakeText(content, "label", "", 30, engine::FontStyle::Bold);
    // The bottom inset is 10 and the top 14, so in a button 92 high the label's box is 68 high and
    // its centre lies 2 units below the button's.
    Stretch(label->gameObject(), 16, 10, 16, 14);
    return o;
}

// Eight dots on a circle, fading round it; turning the parent makes the spinner.
void SpinnerDots(GameObject* spinner) {
    constexpr int kDots = 8;
    constexpr float kRadius = 34;
    for (int i = 0; i < kDots; ++i) {
        // Steps of 45 degrees from the right-hand side: dot 2 is at 90 degrees, so at about (0,
        // 34). With dots 16 wide the ring reaches 34 + 8 = 42 units from the centre, inside the 96
        // x 96 spinner.
        const float angle = 6.2831853f * static_cast<float>(i) / kDots;
        GameObject* dot = Place(NewChild(spinner, "dot" + std::to_string(i)),
                                {kRadius * std::cos(angle), kRadius * std::sin(angle)}, {16, 16});
        auto* image = dot->AddComponent<engine::Image>();
        image->shape = engine::Shape::Circle;
        image->raycastTarget = false;
        image->color = colors::kTitle;
        // Opacity falls from 1 at dot 0 to 0.3 at dot 7, so the faintest dot sits next to the
        // brightest and the ring shows a direction.
        image->color.a = 1.f - 0.1f * static_cast<float>(i);
    }
}

LoadingIndicator* AddLoading(GameObject* layer) {
    GameObject* holder = Stretch(NewChild(layer, "LoadingLayer"));
    auto* loading = holder->AddComponent<LoadingIndicator>();
    GameObject* indicator = Stretch(NewChild(holder, "LoadingIndicator"));
    Veil(indicator, "veil", colors::kBusyBackdrop);
    GameObject* card = MakePanel(indicator, "spinnerCard", {168, 168});
    GameObject* spinner = Place(NewChild(card, "spinner"), {0, 0}, {96, 96});
    SpinnerDots(spinner);
    // The inner object is hidden, not the holder that carries the component, so the
    // LoadingIndicator itself stays on an active object. The popup and the toast are split the
    // same way.
    indicator->SetActive(false);
    loading->indicator = indicator;
    loading->spinner = spinner;
    loading->raiseOnShow = layer;
    return loading;
}

Popup* AddPopup(GameObject* layer) {
    GameObject* holder = Stretch(NewChild(layer, "PopupLayer"));
    auto* popup = holder->AddComponent<Popup>();
    GameObject* shown = Stretch(NewChild(holder, "Popup"));
    shown->AddComponent<engine::CanvasGroup>();
    Veil(shown, "backdrop", colors::kBackdrop);
    // The card is only the picture behind the texts: titles, message and buttons are direct
    // children of "Popup", so that "Popup/titleText" finds them. Positions are from the centre of
    // the 620 x 470 card.
    MakePanel(shown, "card", {620, 470});

    // The texts are made after the backdrop and the card, so they are drawn over them. The title
    // spans 135 to 199 above the centre, 36 below the card's top edge at 235.
    engine::Text* title = MakeText(shown, "titleText", "", 38, engine::FontStyle::Bold);
    title->color = colors::kTitle;
    Place(title->gameObject(), {0, 167}, {540, 64});
    engine::Text* msg = MakeText(shown, "msgText", "", 28);
    Place(msg->gameObject(), {0, 18}, {540, 210});

    // The strip spans -103 to -199: 16 below the message, which ends at -87, and 36 above the
    // card's lower edge at -235.
    GameObject* buttons = Place(NewChild(shown, "buttons"), {0, -151}, {560, 96});
    // Both rows fill the same strip, so one of them must be hidden at a time; the one-button row
    // is the one left on. Each row has its own "button0", so a button has to be looked up through
    // its row.
    GameObject* oneRow = Stretch(NewChild(buttons, "oneButton"));
    PopupButton(oneRow, "button0", kGreenButton, {0, 0});
    GameObject* twoRow = Stretch(NewChild(buttons, "twoButtons"));
    // At 138 either side of the centre and 250 wide, the buttons leave a gap of 26 between them
    // and end at 263, inside the strip's half width of 280.
    PopupButton(twoRow, "button0", kGreenButton, {-138, 0});
    PopupButton(twoRow, "button1", kOrangeButton, {138, 0});
    twoRow->SetActive(false);
    shown->SetActive(false);

    popup->titleText = title;
    popup->msgText = msg;
    popup->buttonsParent = buttons;
    popup->raiseOnShow = layer;
    return popup;
}

Toast* AddToast(GameObject* layer) {
    GameObject* holder = Stretch(NewChild(layer, "ToastLayer"));
    auto* toast = holder->AddComponent<Toast>();
    // The template carries its pill and its text itself, so a copy "Toast (n)" reads as its text.
    GameObject* tmpl = Anchor(NewChild(holder, "Toast"), {0.5f, 0.16f}, {0, 0}, {580, 84});
    auto* pill = tmpl->AddComponent<engine::Image>();
    pill->shape = engine::Shape::RoundedRect;
    // Half the template's height of 84, for fully round ends; a change of height needs a change
    // here too.
    pill->cornerRadius = 42;
    pill->color = colors::kToast;
    pill->raycastTarget = false;
    auto* text = tmpl->AddComponent<engine::Text>();
    text->fontSize = 26;
    text->color = colors::kText;
    tmpl->SetActive(false);
    toast->msgText = text;
    toast->raiseOnShow = layer;
    return toast;
}

}  // namespace

// Without a running engine or a canvas nothing is built and all the pointers in the result are
// null, so a caller that uses them has to check.
Dialogs AddDialogs(GameObject* canvas) {
    engine::Engine* engine = engine::Engine::Current();
    Dialogs d;
    if (!engine || !canvas) return d;
    // Fields are set before the components wake up, whether or not the scene builds in one go.
    engine->BeginBuild();
    d.layer = Stretch(NewChild(canvas, "Dialogs"));
    d.loading = AddLoading(d.layer);
    d.popup = AddPopup(d.layer);
    d.toast = AddToast(d.layer);
    // Closes the BeginBuild above. A return added between the two would leave the build open.
    engine->EndBuild();
    return d;
}

GameObject* MakeCanvas(const std::string& name, const std::string& backgroundSprite) {
    GameObject* canvas = engine::NewObject(name);
    canvas->Stretch();
    // Every screen keeps clear of a display's notch and rounded corners.
    canvas->AddComponent<NotchHandler>();
    // Made before the scene adds anything else, so the background is drawn behind the rest, and it
    // takes no taps.
    if (!backgroundSprite.empty()) {
        engine::Image* bg = MakeImage(canvas, "background", backgroundSprite);
        Stretch(bg->gameObject());
        bg->raycastTarget = false;
    }
    return canvas;
}

engine::Button* MakeButton(GameObject* parent, const std::string& name, const std::string& label,
                           const std::string& sprite) {
    GameObject* o = Place(NewChild(parent, name), {0, 0}, kButtonSize);
    auto* image = o->AddComponent<engine::Image>();
    Skin(image, sprite, ButtonColour(sprite), 30);
    auto* button = o->AddComponent<engine::Button>();
    button->targetGraphic = image;
    engine::Text* text = MakeText(o, "label", label, 30, engine::FontStyle::Bold);
    // The label is stretched with insets, so it follows a later resize of the button: 280 x 92
    // leaves it 248 x 68, and 90 x 64 leaves it 58 x 40.
    Stretch(text->gameObject(), 16, 10, 16, 14);
    return button;
}

engine::Text* MakeText(GameObject* parent, const std::string& name, const std::string& text, float fontSize,
                       engine::FontStyle style, engine::TextAnchor alignment) {
    // The height is rounded up to a whole unit: font size 28 gives 44.8, so 45.
    GameObject* o = Place(NewChild(parent, name), {0, 0}, {600, std::ceil(fontSize * 1.6f)});
    auto* label = o->AddComponent<engine::Text>();
    label->text = text;
    label->fontSize = fontSize;
    label->fontStyle = style;
    label->alignment = alignment;
    label->color = colors::kText;
    return label;
}

// The image keeps its default raycastTarget, so a caller that wants mere decoration must turn it
// off, as Picture and Shape do.
engine::Image* MakeImage(GameObject* parent, const std::string& name, const std::string& sprite, engine::Color color) {
    GameObject* o = Place(NewChild(parent, name), {0, 0}, {100, 100});
    auto* image = o->AddComponent<engine::Image>();
    image->sprite = sprite;
    image->color = color;
    return image;
}

GameObject* MakePanel(GameObject* parent, const std::string& name, Vec2 size) {
    GameObject* o = Place(NewChild(parent, name), {0, 0}, size);
    // The colour and the radius of 36 count when the "panel" sprite is missing; with the sprite,
    // Skin ignores both.
    Skin(o->AddComponent<engine::Image>(), kPanelSprite, colors::kCard, 36);
    return o;
}

engine::InputField* MakeInputField(GameObject* parent, const std::string& name, const std::string& placeholder,
                                   engine::InputField::ContentType contentType) {
    GameObject* o = Place(NewChild(parent, name), {0, 0}, kInputSize);
    auto* background = o->AddComponent<engine::Image>();
    background->shape = engine::Shape::RoundedRect;
    background->cornerRadius = 22;
    background->color = colors::kInput;
    auto* field = o->AddComponent<engine::InputField>();
    field->targetGraphic = background;
    field->contentType = contentType;

    engine::Text* hint =
        MakeText(o, "placeholder", placeholder, 28, engine::FontStyle::Normal, engine::TextAnchor::MiddleLeft);
    hint->color = colors::kTextDim;
    hint->color.a = 0.8f;
    hint->shrinkToFit = true;
    // The placeholder and the typed text get the same insets, 512 x 72 in a field of the default
    // size, so the text appears exactly where the placeholder stood. Change both together.
    Stretch(hint->gameObject(), 24, 8, 24, 8);
    engine::Text* text = MakeText(o, "text", "", 28, engine::FontStyle::Normal, engine::TextAnchor::MiddleLeft);
    // Turns wrapping off to keep what is typed on a single line.
    text->wrap = false;
    Stretch(text->gameObject(), 24, 8, 24, 8);
    field->placeholder = hint;
    field->textComponent = text;
    return field;
}

GameObject* Place(GameObject* object, Vec2 position, Vec2 size) {
    if (!object) return nullptr;
    engine::RectLayout& r = object->rect();
    // Anchors and pivot are all reset, so Place also overrides an earlier Anchor or Stretch.
    r.anchorMin = r.anchorMax = r.pivot = {0.5f, 0.5f};
    r.anchoredPosition = position;
    // The size is kept when both parts are zero. A size such as {200, 0} is applied as it stands
    // and makes the height zero.
    if (size.x != 0 || size.y != 0) r.sizeDelta = size;
    return object;
}

GameObject* Anchor(GameObject* object, Vec2 anchor, Vec2 offset, Vec2 size) {
    if (!object) return nullptr;
    engine::RectLayout& r = object->rect();
    // Sharing one value between anchor and pivot keeps an object inside the edge it is pinned to:
    // with {0.5, 1} and no offset its top edge lies on the parent's top edge and it hangs down
    // from there. At 0.16 on a height of 1280, the toast's point 16% up its own height sits at
    // 204.8.
    r.anchorMin = r.anchorMax = r.pivot = anchor;
    r.anchoredPosition = offset;
    if (size.x != 0 || size.y != 0) r.sizeDelta = size;
    return object;
}

// Hands back the object it was given, null included, so that calls can be nested round the one
// that makes the object. The insets run left, bottom, right, top.
GameObject* Stretch(GameObject* object, float left, float bottom, float right, float top) {
    if (object) object->Stretch(left, bottom, right, top);
    return object;
}

// The choice is made once, at the time of the call: an image painted with the fallback does not
// change by itself when its sprite is registered later.
void Skin(engine::Image* image, const std::string& sprite, engine::Color fallback, float cornerRadius) {
    if (!image) return;
    if (!sprite.empty() && engine::Sprites::Instance().Has(sprite)) {
        image->sprite = sprite;
        // White leaves the sprite's own colours as they are; the fallback colour would tint it.
        image->color = engine::Color::White();
        return;
    }
    // A name left in place would still ask for the sprite; an empty one draws the plain shape.
    image->sprite.clear();
    image->shape = engine::Shape::RoundedRect;
    image->cornerRadius = cornerRadius;
    image->color = fallback;
}

engine::Text* Label(engine::GameObject* parent, const std::string& name, const std::string& text, float size,
                    engine::Vec2 position, engine::Vec2 box, engine::FontStyle style, engine::TextAnchor align,
                    engine::Color color) {
    engine::Text* label = MakeText(parent, name, text, size, style, align);
    label->color = color;
    // Replaces the default box of MakeText; a box of {0, 0} would keep it.
    Place(label->gameObject(), position, box);
    return label;
}

engine::Image* Picture(engine::GameObject* parent, const std::string& name, const std::string& sprite,
                       engine::Vec2 position, engine::Vec2 size, engine::Color color) {
    engine::Image* image = MakeImage(parent, name, sprite, color);
    image->raycastTarget = false;
    image->preserveAspect = true;
    Place(image->gameObject(), position, size);
    return image;
}

engine::Image* Shape(engine::GameObject* parent, const std::string& name, engine::Color color, engine::Vec2 position,
                     engine::Vec2 size, float radius) {
    // The empty sprite name is what makes this a flat shape of `color`.
    engine::Image* image = MakeImage(parent, name, "", color);
    image->shape = engine::Shape::RoundedRect;
    image->cornerRadius = radius;
    image->raycastTarget = false;
    Place(image->gameObject(), position, size);
    return image;
}

engine::Button* Button(engine::GameObject* parent, const std::string& name, const std::string& text,
                       engine::Vec2 position, engine::Vec2 size, const std::string& sprite) {
    engine::Button* button = MakeButton(parent, name, text, sprite);
    Place(button->gameObject(), position, size);
    return button;
}

engine::Button* IconButton(engine::GameObject* parent, const std::string& name, const std::string& icon,
                           engine::Vec2 position) {
    engine::GameObject* o = Place(engine::NewObject(name, parent), position, {68, 68});
    auto* disc = o->AddComponent<engine::Image>();
    disc->shape = engine::Shape::Circle;
    disc->color = kChip;
    auto* button = o->AddComponent<engine::Button>();
    // The button's graphic is the disc, not the icon. The icon takes no taps, so a tap on it
    // reaches the disc behind.
    button->targetGraphic = disc;
    Picture(o, "icon", icon, {0, 0}, {40, 40});
    return button;
}

engine::Button* SavePictureButton(engine::GameObject* parent, engine::Vec2 position) {
    engine::Button* button = IconButton(parent, "savePictureButton", "icon_camera", position);
    // Hidden before its Screenshot is added, so that building the scene takes no picture.
    engine::GameObject* shot = engine::NewObject("screenshot", button->gameObject());
    shot->SetActive(false);
    shot->AddComponent<Screenshot>();
    // The leading :: is needed: inside this namespace the plain name means this function, not the
    // component class.
    auto* saver = button->gameObject()->AddComponent<::SavePictureButton>();
    saver->button = button;
    saver->screenshot = shot;
    return button;
}

engine::Button* CloseButton(engine::GameObject* parent, Panel* panel, engine::Vec2 position) {
    engine::Button* button = IconButton(parent, "closeButton", "icon_close", position);
    // The listener keeps the bare pointer, so the panel must live as long as the button can be
    // pressed. With no panel the button is made without a listener.
    if (panel) button->onClick.AddListener([panel] { panel->Deactivate(); });
    return button;
}

// `card` must not be null, as it is written to without a check. The caller puts the panel's
// content under the object it receives there.
Panel* Overlay(engine::GameObject* canvas, const std::string& name, engine::Vec2 size, engine::GameObject** card) {
    engine::GameObject* root = Stretch(engine::NewObject(name, canvas));
    Stretch(MakeImage(root, "veil", "", colors::kBackdrop)->gameObject());
    // The backing is 20 units smaller than the card on each side, 600 x 680 for a card of 640 x
    // 720, so its edges stay hidden behind the card drawn over it.
    Shape(root, "backing", colors::kCard, {0, 0}, {size.x - 40, size.y - 40}, 36);
    *card = MakePanel(root, "card", size);
    // Switched off before the Panel is added, so the component joins an object that is already
    // closed.
    root->SetActive(false);
    return root->AddComponent<Panel>();
}

}  // namespace scenes::kit
