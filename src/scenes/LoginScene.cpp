/*
 * Builds the login screen: a phone card, a code card, an e-mail card, a sign-up card and a
 * referral panel on one canvas. BuildLoginScene creates the LoginManager first, because each panel
 * function writes its controls into that object's fields. Purely local actions, such as switching
 * cards, skipping the referral and opening the terms, get their listeners here, while the send,
 * verify, sign-up and apply buttons are only handed to the manager. The phone card alone starts
 * visible. WireCardSwitches finds cards and buttons by object name, so it has to run after the
 * cards are built.
 */
#include "scenes/LoginScene.h"

#include <string>

#include "account/LoginManager.h"
#include "app/Settings.h"
#include "core/NetworkStrengthIndicator.h"
#include "platform/engine/Application.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/CanvasGroup.h"
#include "platform/engine/ui/Dropdown.h"
#include "platform/engine/ui/Image.h"
#include "platform/engine/ui/InputField.h"
#include "platform/engine/ui/Text.h"
#include "platform/engine/ui/Toggle.h"
#include "scenes/common/SceneKit.h"
#include "services/PushTokenService.h"
#include "services/audio/GameAudio.h"
#include "services/audio/UIClickSound.h"
#include "services/localization/LocalizedText.h"
#include "ui/panels/Panel.h"
#include "ui/panels/PanelAnim.h"

namespace scenes {
namespace {

namespace colors = kit::colors;
using engine::Color;
using engine::FontStyle;
using engine::GameObject;
using engine::TextAnchor;
using engine::Vec2;
using Content = engine::InputField::ContentType;

// Centre of the cards that replace one another (phone, OTP, e-mail).
constexpr Vec2 kCardCentre{0, -110};
// Default size of the main buttons; narrower ones pass their own size to Button.
constexpr Vec2 kWideButton{460, 96};

engine::Text* Title(GameObject* card, const std::string& text, float y) {
    engine::Text* title = kit::MakeText(card, "titleText", text, 42, FontStyle::Bold);
    title->color = colors::kTitle;
    kit::Place(title->gameObject(), {0, y}, {560, 64});
    return title;
}

engine::Text* Hint(GameObject* parent, const std::string& name, const std::string& text, Vec2 position,
                   Vec2 size = {560, 40}, float fontSize = 24) {
    engine::Text* hint = kit::MakeText(parent, name, text, fontSize);
    hint->color = colors::kTextDim;
    kit::Place(hint->gameObject(), position, size);
    return hint;
}

engine::InputField* Field(GameObject* parent, const std::string& name, const std::string& placeholder, Vec2 position,
                          Content content = Content::Standard, Vec2 size = kit::kInputSize) {
    engine::InputField* field = kit::MakeInputField(parent, name, placeholder, content);
    kit::Place(field->gameObject(), position, size);
    return field;
}

engine::Button* Button(GameObject* parent, const std::string& name, const std::string& label, Vec2 position,
                       Vec2 size = kWideButton, const std::string& sprite = kit::kGreenButton) {
    engine::Button* button = kit::MakeButton(parent, name, label, sprite);
    kit::Place(button->gameObject(), position, size);
    return button;
}

// A small button that reads as a link: underlined-looking text on no background.
engine::Button* LinkButton(GameObject* parent, const std::string& name, const std::string& label, Vec2 position,
                           Vec2 size = {420, 56}) {
    GameObject* o = kit::Place(engine::NewObject(name, parent), position, size);
    // The fully transparent image spans the whole box, so the button has a touch area of that size
    // and not just the letters of its label.
    auto* hit = o->AddComponent<engine::Image>();
    hit->color = Color(0, 0, 0, 0);
    auto* button = o->AddComponent<engine::Button>();
    engine::Text* text = kit::MakeText(o, "label", label, 26, FontStyle::Bold);
    text->color = colors::kTitle;
    kit::Stretch(text->gameObject());
    return button;
}

// A card that is shown and hidden as a whole (a rounded panel with a soft shadow below it).
GameObject* Card(GameObject* parent, const std::string& name, Vec2 size, Vec2 centre) {
    // The returned holder carries the name and takes the card's contents as children. The shadow
    // and the panel are added to it first, ahead of those contents, and switching the holder off
    // hides everything at once.
    GameObject* holder = kit::Place(engine::NewObject(name, parent), centre, size);
    engine::Image* shadow = kit::MakeImage(holder, "shadow", "", Color(0, 0, 0, 0.22f));
    shadow->shape = engine::Shape::RoundedRect;
    shadow->cornerRadius = 36;
    shadow->raycastTarget = false;
    // The negative inset lets the shadow reach 12 units past the card on its lower side; the
    // positive ones tuck it in by 4 and 10 elsewhere.
    kit::Stretch(shadow->gameObject(), 4, -12, 4, 10);
    kit::Stretch(kit::MakePanel(holder, "card", size));
    return holder;
}

// The terms check box: a dark rounded box, a green tick while it is on.
engine::Toggle* CheckBox(GameObject* parent, const std::string& name, Vec2 position) {
    GameObject* o = kit::Place(engine::NewObject(name, parent), position, {52, 52});
    auto* box = o->AddComponent<engine::Image>();
    box->shape = engine::Shape::RoundedRect;
    box->cornerRadius = 12;
    box->color = colors::kInput;
    auto* toggle = o->AddComponent<engine::Toggle>();
    // The box is the toggle's own image, while the tick is a separate child assigned as the
    // toggle's graphic, the part that shows the state.
    toggle->targetGraphic = box;
    engine::Image* tick = kit::MakeImage(o, "checkmark", "icon_check", colors::kGreen);
    kit::Stretch(tick->gameObject(), 6, 6, 6, 6);
    // The tick lies on top of the box, so it is kept out of hit testing and a tap on it reaches
    // the toggle.
    tick->raycastTarget = false;
    toggle->graphic = tick;
    // The box starts ticked. Setting it without notification means that the initial state does not
    // count as a change made by the player.
    toggle->SetIsOnWithoutNotify(true);
    return toggle;
}

// Only the look and the caption are made here. No options are added, so the list of states has to
// be filled through the pointer given to LoginManager.
engine::Dropdown* DropDown(GameObject* parent, const std::string& name, Vec2 position) {
    GameObject* o = kit::Place(engine::NewObject(name, parent), position, kit::kInputSize);
    auto* background = o->AddComponent<engine::Image>();
    background->shape = engine::Shape::RoundedRect;
    background->cornerRadius = 22;
    background->color = colors::kInput;
    auto* dropdown = o->AddComponent<engine::Dropdown>();
    dropdown->targetGraphic = background;
    engine::Text* caption = kit::MakeText(o, "label", "Select State", 28, FontStyle::Normal, TextAnchor::MiddleLeft);
    // The 70 units kept free on the right leave room for the arrow, which is 40 wide and set 20 in
    // from the edge.
    kit::Stretch(caption->gameObject(), 24, 8, 70, 8);
    dropdown->captionText = caption;
    engine::Text* arrow = kit::MakeText(o, "arrow", "\u25BC", 24, FontStyle::Bold);
    arrow->color = colors::kTitle;
    kit::Anchor(arrow->gameObject(), {1, 0.5f}, {-20, 0}, {40, 40});
    return dropdown;
}

// Opens and closes with a short fade and growth.
Panel* MakePanelComponent(GameObject* o) {
    // The CanvasGroup is added ahead of the animation and gives the object one opacity for itself
    // and its children, which is what a fade needs.
    o->AddComponent<engine::CanvasGroup>();
    auto* anim = o->AddComponent<PanelAnim>();
    anim->d = 0.18f;
    anim->startScale = {0.85f, 0.85f, 1};
    anim->endScale = {0.9f, 0.9f, 1};
    auto* panel = o->AddComponent<Panel>();
    // One PanelAnim serves both opening and closing, so a change to its duration or scales affects
    // both directions. Panel and animation also point at each other, and both links must be set.
    panel->openAnim = anim;
    panel->closeAnim = anim;
    anim->panel = panel;
    return panel;
}

// The first card the player sees: unlike the other four, it is not switched off after being built.
void PhonePanel(GameObject* canvas, LoginManager* login) {
    GameObject* card = Card(canvas, "phoneNumberPanel", {640, 640}, kCardCentre);
    Title(card, "Login / Sign Up", 250);
    Hint(card, "subtitleText", "Enter your mobile number to play", {0, 192});

    // The country code is a fixed label in its own box, so the text of the phone field does not
    // contain it. The box spans x = -274 to -170 and the field -156 to 280, which leaves a gap of
    // 14 between them.
    GameObject* prefix = kit::Place(engine::NewObject("countryCode", card), {-222, 96}, {104, 88});
    auto* prefixBox = prefix->AddComponent<engine::Image>();
    prefixBox->shape = engine::Shape::RoundedRect;
    prefixBox->cornerRadius = 22;
    prefixBox->color = colors::kInput;
    kit::Stretch(kit::MakeText(prefix, "label", "+91", 28, FontStyle::Bold)->gameObject());

    engine::InputField* phone =
        Field(card, "phoneNumberText", "Mobile number", {62, 96}, Content::IntegerNumber, {436, 88});
    engine::Image* tick = kit::MakeImage(phone->gameObject(), "numberFilledTick", "icon_check", colors::kGreen);
    kit::Anchor(tick->gameObject(), {1, 0.5f}, {-18, 0}, {44, 44});
    tick->raycastTarget = false;
    // Starts hidden, as the field is still empty. LoginManager gets the object and can show it.
    tick->gameObject()->SetActive(false);

    engine::Toggle* terms = CheckBox(card, "termsAndConditionToggle", {-244, -8});
    engine::Text* termsText = kit::MakeText(card, "termsText", "I am 18+ and agree to the Terms & Conditions", 22,
                                            FontStyle::Normal, TextAnchor::MiddleLeft);
    termsText->color = colors::kTextDim;
    kit::Place(termsText->gameObject(), {36, -8}, {470, 60});
    // An empty label makes this an invisible button. It has exactly the position and size of the
    // terms text, so a tap on the words opens the terms. It begins at x = -199, right of the check
    // box, which ends at -218, so the two do not compete for taps.
    engine::Button* termsLink = LinkButton(card, "termsLinkButton", "", {36, -8}, {470, 60});
    // The address is read from the settings at each tap and not stored when the scene is built.
    termsLink->onClick.AddListener([] { engine::Application::OpenURL(app::Settings::Current().links.terms); });

    engine::Button* send = Button(card, "sendPhoneOtpButton", "Send OTP", {0, -116});
    // This button is not handed to LoginManager. WireCardSwitches looks it up by its name, so
    // renaming it here means renaming it there too.
    LinkButton(card, "emailPathButton", "Login with E-mail instead", {0, -236});

    login->phoneNumberPanel = card;
    login->phoneNumberText = phone;
    login->numberFilledTick = tick->gameObject();
    login->termsAndConditionToggle = terms;
    login->sendPhoneOtpButton = send;
}

// The second step of the phone path, shown in the same place as the phone card.
void OtpPanel(GameObject* canvas, LoginManager* login) {
    GameObject* card = Card(canvas, "otpPanel", {640, 640}, kCardCentre);
    Title(card, "Verify OTP", 250);
    Hint(card, "subtitleText", "Enter the code we sent to your mobile number", {0, 192});
    engine::InputField* otp = Field(card, "phoneOtpText", "Enter OTP", {0, 96}, Content::IntegerNumber, {460, 88});
    // Caps the input at eight characters; shorter codes can still be typed.
    otp->characterLimit = 8;
    // The object and the manager's field are called guestButton, but this is the button that
    // confirms the phone code.
    engine::Button* verify = Button(card, "guestButton", "Verify", {0, -16});
    // This and the next button share one line: 226 wide at x = -118 and 118, they span -231 to -5
    // and 5 to 231. That is a gap of 10 and a total width close to the 460 of the field above.
    engine::Button* resend = Button(card, "resendButton", "Resend OTP", {-118, -138}, {226, 84}, kit::kBlueButton);
    Button(card, "editNumberButton", "Change No.", {118, -138}, {226, 84}, kit::kOrangeButton);
    Hint(card, "resendHint", "You can ask for a new code after a minute", {0, -234}, {560, 36}, 22);
    card->SetActive(false);

    login->otpPanel = card;
    login->phoneOtpText = otp;
    login->guestButton = verify;
    login->resendButton = resend;
}

// Asking for the code and entering it happen on this one card, where the phone path uses two.
// LoginManager receives the two fields and the two buttons but not the card itself; the card is
// shown and hidden by the listeners from WireCardSwitches.
void EmailPanel(GameObject* canvas, LoginManager* login) {
    GameObject* card = Card(canvas, "emailLoginPanel", {640, 700}, kCardCentre);
    Title(card, "Login with E-mail", 280);
    Hint(card, "subtitleText", "We will send a one-time code to your address", {0, 222});
    engine::InputField* address =
        Field(card, "emailLoginText", "E-mail address", {0, 130}, Content::EmailAddress, {560, 88});
    engine::Button* send = Button(card, "sendOtpButton", "Send OTP", {0, 24}, {300, 84}, kit::kBlueButton);
    engine::InputField* otp = Field(card, "otpText", "Enter OTP", {0, -84}, Content::IntegerNumber, {560, 88});
    engine::Button* verify = Button(card, "emailLoginButton", "Login", {0, -196});
    LinkButton(card, "usePhoneButton", "Use mobile number instead", {0, -290});
    card->SetActive(false);

    login->emailLoginText = address;
    login->sendOtpButton = send;
    login->otpText = otp;
    login->emailLoginButton = verify;
}

// Taller than the other cards and centred lower, at y = -165, so it does not use kCardCentre. Its
// four inputs stand 102 apart, at y = 90, -12, -114 and -216; another one would need the button
// below and the card's height adjusted.
void SignUpPanel(GameObject* canvas, LoginManager* login) {
    GameObject* card = Card(canvas, "signUpPanel", {660, 840}, {0, -165});
    Title(card, "Create Your Account", 352);
    Hint(card, "subtitleText", "Just a few details and you are ready to play", {0, 298});
    engine::Image* avatar = kit::MakeImage(card, "avatarImage", "avatar_0");
    kit::Place(avatar->gameObject(), {0, 204}, {120, 120});
    avatar->raycastTarget = false;
    engine::InputField* name = Field(card, "nameText", "Your name", {0, 90});
    name->characterLimit = 40;
    engine::InputField* mail = Field(card, "emailText", "E-mail address", {0, -12});
    engine::Dropdown* state = DropDown(card, "stateDropDown", {0, -114});
    engine::InputField* referral = Field(card, "referralText", "Referral code (optional)", {0, -216});
    engine::Button* signUp = Button(card, "signUpButton", "Sign Up", {0, -328});
    card->SetActive(false);

    // The manager gets a Panel here and not a plain object, so this card can open and close with
    // the animation.
    login->signUpPanel = MakePanelComponent(card);
    login->nameText = name;
    login->emailText = mail;
    login->stateDropDown = state;
    login->referralText = referral;
    login->signUpButton = signUp;
}

// The Panel sits on the full-screen parent, not on the card, so the backdrop and the card appear
// and disappear together.
void ReferralPanel(GameObject* canvas, LoginManager* login) {
    GameObject* panel = kit::Stretch(engine::NewObject("referralPanel", canvas));
    engine::Image* veil = kit::MakeImage(panel, "backdrop", "", colors::kBackdrop);
    kit::Stretch(veil->gameObject());
    GameObject* card = Card(panel, "referralCard", {600, 560}, {0, 0});
    engine::Image* coin = kit::MakeImage(card, "coinImage", "coin");
    kit::Place(coin->gameObject(), {0, 200}, {112, 112});
    coin->raycastTarget = false;
    Title(card, "Have a Referral Code?", 110);
    Hint(card, "subtitleText", "Enter your friend's code to get a joining bonus", {0, 58}, {540, 40});
    engine::InputField* code =
        Field(card, "referralCodeField", "Referral code", {0, -36}, Content::Standard, {500, 88});
    code->characterLimit = 20;
    engine::Button* apply = Button(card, "referralButton", "Apply", {0, -148}, {400, 92});
    engine::Button* skip = LinkButton(card, "skipReferralButton", "Skip", {0, -240}, {240, 56});
    panel->SetActive(false);

    Panel* referral = MakePanelComponent(panel);
    // Skipping just closes the panel and sends nothing. The captured pointer belongs to the panel
    // that contains the button. "Apply" gets no listener here and is left to LoginManager.
    skip->onClick.AddListener([referral] { referral->Deactivate(); });
    login->referralPanel = referral;
    login->referralCodeField = code;
    login->referralButton = apply;
}

// Buttons that move between the cards without asking the server.
void WireCardSwitches(GameObject* canvas) {
    // Looks the cards up by the names given in PhonePanel, OtpPanel and EmailPanel. The results
    // are used directly, so these strings and those names must stay identical.
    const auto find = [canvas](const char* path) { return canvas->Find(path); };
    GameObject* phone = find("phoneNumberPanel");
    GameObject* otp = find("otpPanel");
    GameObject* mail = find("emailLoginPanel");
    // Makes a listener that switches two cards off and then one on, so no two of the three are
    // visible together. The pointers are captured by value because the parameters are gone by the
    // time a button is clicked. The sign-up card and the referral panel are not touched.
    const auto show = [](GameObject* on, GameObject* off1, GameObject* off2) {
        return [on, off1, off2] {
            off1->SetActive(false);
            off2->SetActive(false);
            on->SetActive(true);
        };
    };
    phone->Find("emailPathButton")->GetComponent<engine::Button>()->onClick.AddListener(show(mail, phone, otp));
    mail->Find("usePhoneButton")->GetComponent<engine::Button>()->onClick.AddListener(show(phone, mail, otp));
    // Going back to change the number only swaps the cards; the text already typed into the phone
    // field is not cleared here.
    otp->Find("editNumberButton")->GetComponent<engine::Button>()->onClick.AddListener(show(phone, otp, mail));
}

// Signal bars in the top right corner: the best signal first, the worst last.
void SignalBars(GameObject* canvas) {
    GameObject* badge = kit::Anchor(engine::NewObject("networkBadge", canvas), {1, 1}, {-22, -22}, {76, 76});
    auto* round = badge->AddComponent<engine::Image>();
    round->shape = engine::Shape::RoundedRect;
    round->cornerRadius = 20;
    round->color = Color(0.02f, 0.03f, 0.08f, 0.55f);
    round->raycastTarget = false;
    // An inset of 10 on each side leaves 56 x 56 of the 76 x 76 badge for the bars.
    GameObject* bars = kit::Stretch(engine::NewObject("indicatorsParent", badge), 10, 10, 10, 10);
    // Counting down fixes the order of the children: child 0 is signal_4 and child 4 is signal_0.
    // The five images cover the same area and are all left active here. The indicator receives
    // only their parent, so other children should not be added to it.
    for (int level = 4; level >= 0; --level) {
        engine::Image* bar = kit::MakeImage(bars, "signal_" + std::to_string(level), "signal_" + std::to_string(level));
        kit::Stretch(bar->gameObject());
        bar->raycastTarget = false;
    }
    auto* indicator = badge->AddComponent<NetworkStrengthIndicator>();
    indicator->indicatorsParent = bars;
}

}  // namespace

// The order matters in three places: the manager comes before the panels that fill its fields, the
// cards before the wiring that looks them up, and the labels before they are localized.
void BuildLoginScene() {
    GameObject* canvas = kit::MakeCanvas("Canvas", "bg_lobby");
    engine::Image* logo = kit::MakeImage(canvas, "logo", "logo");
    kit::Place(logo->gameObject(), {0, 430}, {520, 200});
    logo->preserveAspect = true;
    // The logo is decoration and must not catch taps.
    logo->raycastTarget = false;
    engine::Text* tagline =
        kit::MakeText(canvas, "taglineText", "Play Ludo online and win \u20B9 cash prizes", 28, FontStyle::Bold);
    tagline->color = colors::kTitle;
    kit::Place(tagline->gameObject(), {0, 300}, {640, 48});
    SignalBars(canvas);

    // Created without a parent, so the manager is not part of the canvas and hiding cards does not
    // affect it.
    GameObject* managerObject = engine::NewObject("LoginManager");
    auto* login = managerObject->AddComponent<LoginManager>();
    PhonePanel(canvas, login);
    OtpPanel(canvas, login);
    EmailPanel(canvas, login);
    SignUpPanel(canvas, login);
    ReferralPanel(canvas, login);
    WireCardSwitches(canvas);

    engine::Text* footer = Hint(canvas, "footerText",
                                "v" + engine::Application::version() + "  \u00B7  18+ only  \u00B7  Play responsibly",
                                {0, -600}, {640, 36}, 22);
    footer->raycastTarget = false;
    engine::NewObject("Services", canvas)->AddComponent<PushTokenService>();
    // Runs once the cards and the footer are on the canvas, so their texts are there to be found.
    // The dialogs are added later and are not covered by this call.
    LocalizeLabels(canvas);
    // Every control clicks; the app's one sound player (with its music) carries on from the last screen.
    AddClickSounds(canvas);
    GameAudio::EnsurePlayer();
    kit::AddDialogs(canvas);
}

}  // namespace scenes
