/*
 * Builds the withdrawal form, the dialogs for adding a UPI id or bank account, the TDS summary and
 * the identity checks, all as closed dialogs under one root on the lobby canvas. The code here
 * only lays out widgets and wires simple openings; the Withdraw and KycManager components get the
 * fields and buttons by pointer. Both are created first, then each builder fills its component,
 * and last the identity dialog is shared with Withdraw. The wallet page's button goes through
 * Withdraw rather than opening a dialog directly.
 */
#include "scenes/lobby/WithdrawPanel.h"

#include <string>
#include <vector>

#include "account/KycManager.h"
#include "lobby/LobbyManager.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/Image.h"
#include "platform/engine/ui/InputField.h"
#include "platform/engine/ui/Text.h"
#include "scenes/common/SceneKit.h"
#include "ui/panels/Panel.h"
#include "wallet/TdsInfoItem.h"
#include "wallet/Withdraw.h"

namespace scenes {
namespace {

using engine::Color;
using engine::FontStyle;
using engine::GameObject;
using engine::TextAnchor;
using engine::Vec2;
namespace colors = kit::colors;
using ContentType = engine::InputField::ContentType;

using kit::kChip;
// The bright green shared by the tick and the caption of the "Verified" badge.
constexpr Color kVerified = Color::Hex(0x4CE07A);

using kit::Button;
using kit::Label;
using kit::Picture;
using kit::Shape;

// All inputs are 540 by 84, which leaves 40 on each side in the 620-wide dialogs. Fields with free
// text, such as names, leave the limit at its default of 0, while fixed-length numbers pass their
// length.
engine::InputField* Input(GameObject* parent, const std::string& name, const std::string& placeholder, Vec2 position,
                          ContentType type = ContentType::Standard, int limit = 0) {
    engine::InputField* field = kit::MakeInputField(parent, name, placeholder, type);
    field->characterLimit = limit;
    kit::Place(field->gameObject(), position, {540, 84});
    return field;
}

// A closed Panel over the whole screen: a dim veil that takes the taps, a card of `size` with a title
// and a close button in its top right corner.
Panel* Dialog(GameObject* root, const std::string& name, const std::string& title, Vec2 size, GameObject** card) {
    // The order of creation is the order of drawing: veil, backing, then the card on top. The new
    // card is returned through the out parameter, which replaces the pointer the caller held
    // before.
    GameObject* o = kit::Stretch(engine::NewObject(name, root));
    kit::Stretch(kit::MakeImage(o, "veil", "", colors::kBackdrop)->gameObject());
    // The backing is 20 smaller than the card on each side, so it stays within the card's outline:
    // 640 by 1080 for a card of 680 by 1120.
    Shape(o, "backing", colors::kCard, {0, 0}, {size.x - 40, size.y - 40}, 36);
    *card = kit::MakePanel(o, "card", size);
    const float top = size.y / 2 - 62;
    Label(*card, "titleText", title, 38, {0, top}, {size.x - 200, 60}, FontStyle::Bold, TextAnchor::MiddleCenter,
          colors::kTitle);
    // Switched off before the Panel is added, so the component begins life on a closed object and
    // nothing flashes up while the lobby is built.
    o->SetActive(false);
    auto* panel = o->AddComponent<Panel>();
    panel->closesOnBack = true;

    GameObject* close = kit::Place(engine::NewObject("closeButton", *card), {size.x / 2 - 70, top}, {68, 68});
    auto* disc = close->AddComponent<engine::Image>();
    disc->shape = engine::Shape::Circle;
    disc->color = kChip;
    auto* button = close->AddComponent<engine::Button>();
    button->targetGraphic = disc;
    Picture(close, "icon", "icon_close", {0, 0}, {40, 40});
    // Captures the panel by value. The pointer stays good after this function returns, while a
    // reference to the local would not.
    button->onClick.AddListener([panel] { panel->Deactivate(); });
    return panel;
}

// A "Verified" badge, hidden until the user record says so.
GameObject* VerifiedMark(GameObject* parent, const std::string& name, Vec2 position) {
    // Tick and caption are children of the badge, so one SetActive on the returned object shows or
    // hides the whole mark.
    GameObject* mark = Shape(parent, name, Color::Hex(0x1F6B3A, 0.95f), position, {150, 44}, 22)->gameObject();
    Picture(mark, "tick", "icon_check", {-50, 0}, {28, 28}, kVerified);
    Label(mark, "label", "Verified", 22, {14, 0}, {100, 34}, FontStyle::Bold, TextAnchor::MiddleLeft, kVerified);
    mark->SetActive(false);
    return mark;
}

// One `card` variable serves all four dialogs and each Dialog call overwrites it. A dialog's
// controls therefore have to be added before the next Dialog call, or they land on the wrong card.
void BuildVerification(GameObject* root, KycManager* kyc) {
    GameObject* card = nullptr;
    kyc->kycPanel = Dialog(root, "kycPanel", "Verify your identity", {660, 820}, &card);
    Label(card, "introText", "Verify once with Aadhaar or PAN to withdraw your winnings.", 25, {0, 258}, {560, 70},
          FontStyle::Normal, TextAnchor::MiddleCenter, colors::kTextDim);

    GameObject* adhar = Shape(card, "adharRow", kChip, {0, 120}, {580, 170}, 24)->gameObject();
    Picture(adhar, "icon", "icon_info", {-230, 22}, {64, 64});
    Label(adhar, "nameText", "Aadhaar", 32, {-40, 38}, {260, 44}, FontStyle::Bold, TextAnchor::MiddleLeft);
    Label(adhar, "hintText", "OTP to your linked mobile", 21, {-40, 2}, {300, 32}, FontStyle::Normal,
          TextAnchor::MiddleLeft, colors::kTextDim);
    // KycManager gets the badge by pointer. It stands at the right end of the row, from 115 to
    // 265, beside the name and clear of the button below.
    kyc->adharVerifiedObject = VerifiedMark(adhar, "adharVerifiedObject", {190, 38});
    engine::Button* openAdhar = Button(adhar, "openAdharButton", "Verify Aadhaar", {0, -46}, {300, 66});

    GameObject* pan = Shape(card, "panRow", kChip, {0, -110}, {580, 250}, 24)->gameObject();
    Picture(pan, "icon", "icon_wallet", {-230, 62}, {64, 64});
    Label(pan, "nameText", "PAN card", 32, {-40, 78}, {260, 44}, FontStyle::Bold, TextAnchor::MiddleLeft);
    Label(pan, "hintText", "Number and name as on the card", 21, {-40, 42}, {320, 32}, FontStyle::Normal,
          TextAnchor::MiddleLeft, colors::kTextDim);
    kyc->panVerifiedObject = VerifiedMark(pan, "panVerifiedObject", {190, 78});
    // Number and name start empty, so the space above the button stays blank until KycManager
    // fills them in.
    kyc->panNumberTextField =
        Label(pan, "panNumberTextField", "", 26, {0, 0}, {520, 36}, FontStyle::Bold, TextAnchor::MiddleCenter);
    kyc->panNameTextField = Label(pan, "panNameTextField", "", 22, {0, -34}, {520, 32}, FontStyle::Normal,
                                  TextAnchor::MiddleCenter, colors::kTextDim);
    engine::Button* openPan = Button(pan, "openPanButton", "Verify PAN", {0, -86}, {300, 66}, kit::kBlueButton);
    // This is a promise to the player. A change to how KycManager sends, stores or logs these
    // numbers has to keep it true.
    Label(card, "safetyText", "Your numbers go to the verifier only and are never kept on this phone.", 20, {0, -316},
          {560, 56}, FontStyle::Normal, TextAnchor::MiddleCenter, colors::kTextDim);

    // The chooser's button opens this number dialog. The OTP dialog that follows has no opener
    // here and is handed to KycManager by pointer, so that step is the component's to take.
    kyc->adharNumberPanel = Dialog(root, "adharNumberPanel", "Aadhaar", {620, 500}, &card);
    Label(card, "hintText", "Enter your 12-digit Aadhaar number", 24, {0, 110}, {540, 40}, FontStyle::Normal,
          TextAnchor::MiddleCenter, colors::kTextDim);
    // An Aadhaar number has 12 digits. The limit stops longer input but does not demand the full
    // length, so a shorter number can still be there when the button is pressed.
    kyc->adharNumberText = Input(card, "adharNumberText", "Aadhaar number", {0, 30}, ContentType::IntegerNumber, 12);
    kyc->adharNumberButton = Button(card, "adharNumberButton", "Send OTP", {0, -130}, {300, 88});

    kyc->adharOtpPanel = Dialog(root, "adharOtpPanel", "Enter OTP", {620, 500}, &card);
    Label(card, "hintText", "Sent to the mobile number linked to your Aadhaar", 24, {0, 110}, {540, 60},
          FontStyle::Normal, TextAnchor::MiddleCenter, colors::kTextDim);
    kyc->adharOtpText = Input(card, "adharOtpText", "OTP", {0, 20}, ContentType::IntegerNumber, 6);
    kyc->adharOtpButton = Button(card, "adharOtpButton", "Verify", {0, -130}, {300, 88});

    kyc->panNumberPanel = Dialog(root, "panNumberPanel", "PAN card", {620, 560}, &card);
    // Ten characters match the sample: five letters, four digits and a letter. The field type
    // admits letters and digits in any order, so the pattern itself is not enforced here.
    kyc->panNumberText = Input(card, "panNumberText", "PAN (ABCDE1234F)", {0, 100}, ContentType::Alphanumeric, 10);
    // Left as a standard field with no length given, since names contain spaces and vary in
    // length.
    kyc->panNameText = Input(card, "panNameText", "Name as on the card", {0, 0});
    kyc->panNumberButton = Button(card, "panNumberButton", "Verify", {0, -160}, {300, 88});

    // The panels are copied into locals so that the click handlers hold the panel pointers
    // themselves and do not go through `kyc` at each click.
    Panel* numberPanel = kyc->adharNumberPanel;
    Panel* panPanel = kyc->panNumberPanel;
    openAdhar->onClick.AddListener([numberPanel] { numberPanel->Activate(); });
    openPan->onClick.AddListener([panPanel] { panPanel->Activate(); });
}

// One saved destination: its block when saved, else the button that adds one.
struct MethodViews {
    GameObject* saved = nullptr;
    GameObject* add = nullptr;
};

// Fills Withdraw with the main form, the two "add" dialogs and the TDS summary, in that order.
// `card` is reused for each, so a control belongs to whichever Dialog call came last before it.
// The lobby is needed as well, because it owns the list of labels that show the winnings.
void BuildWithdrawForm(GameObject* root, Withdraw* w, LobbyManager* lobby) {
    GameObject* card = nullptr;
    w->withdrawPanel = Dialog(root, "withdrawPanel", "Withdraw", {680, 1120}, &card);

    GameObject* balance = Shape(card, "winningsRow", kChip, {0, 400}, {600, 70}, 22)->gameObject();
    Picture(balance, "trophy", "trophy", {-256, 0}, {44, 44});
    Label(balance, "caption", "Winnings", 26, {-120, 0}, {200, 40}, FontStyle::Normal, TextAnchor::MiddleLeft,
          colors::kTextDim);
    Label(balance, "rupee", "\u20B9", 30, {120, 0}, {28, 44}, FontStyle::Bold, TextAnchor::MiddleRight, colors::kTitle);
    // The label is appended to a list, so it joins any other labels that show the same figure
    // instead of replacing them. The "0.00" is only the text until the first update.
    lobby->withdrawAmountText.push_back(
        Label(balance, "withdrawAmountText", "0.00", 30, {200, 0}, {140, 44}, FontStyle::Bold, TextAnchor::MiddleLeft));

    GameObject* limits = kit::Place(engine::NewObject("limitsRow", card), {0, 334}, {600, 34});
    Label(limits, "minCaption", "Min \u20B9", 22, {-170, 0}, {90, 32}, FontStyle::Normal, TextAnchor::MiddleRight,
          colors::kTextDim);
    // The limits are lists as well, and the rupee sign is part of the caption, so the value labels
    // take bare numbers.
    w->minWithdrawalText.push_back(
        Label(limits, "minWithdrawalText", "0", 22, {-84, 0}, {80, 32}, FontStyle::Bold, TextAnchor::MiddleLeft));
    Label(limits, "maxCaption", "Max \u20B9", 22, {60, 0}, {90, 32}, FontStyle::Normal, TextAnchor::MiddleRight,
          colors::kTextDim);
    w->maxWithdrawalText.push_back(
        Label(limits, "maxWithdrawalText", "0", 22, {150, 0}, {100, 32}, FontStyle::Bold, TextAnchor::MiddleLeft));
    GameObject* fees = kit::Place(engine::NewObject("feesRow", card), {0, 298}, {600, 34});
    Label(fees, "feeCaption", "Fee up to \u20B91000:", 21, {-150, 0}, {200, 30}, FontStyle::Normal,
          TextAnchor::MiddleRight, colors::kTextDim);
    w->withdrawalFeeText.push_back(
        Label(fees, "withdrawalFeeText", "0.00", 21, {-18, 0}, {60, 30}, FontStyle::Bold, TextAnchor::MiddleRight));
    Label(fees, "feePercent", "%", 21, {20, 0}, {20, 30}, FontStyle::Bold, TextAnchor::MiddleLeft);
    Label(fees, "feeAboveCaption", "above:", 21, {96, 0}, {90, 30}, FontStyle::Normal, TextAnchor::MiddleRight,
          colors::kTextDim);
    w->withdrawalFeeAboveText.push_back(Label(fees, "withdrawalFeeAboveText", "0.00", 21, {180, 0}, {60, 30},
                                              FontStyle::Bold, TextAnchor::MiddleRight));
    Label(fees, "feeAbovePercent", "%", 21, {218, 0}, {20, 30}, FontStyle::Bold, TextAnchor::MiddleLeft);

    // The limit of 9 counts the decimal point too: 999999.99 just fits, and so does 999999999.
    w->amountText = Input(card, "amountText", "Amount in \u20B9", {0, 216}, ContentType::DecimalNumber, 9);
    GameObject* fee = kit::Place(engine::NewObject("feeRow", card), {0, 150}, {600, 36});
    Label(fee, "caption", "Fee for this amount:", 23, {-40, 0}, {300, 34}, FontStyle::Normal, TextAnchor::MiddleRight,
          colors::kTextDim);
    // Despite its name this label stands between "Fee for this amount:" and a percent sign, so it
    // is read as a fee rate and not as the sum paid out.
    w->finalAmountText =
        Label(fee, "finalAmountText", "0", 23, {150, 0}, {80, 34}, FontStyle::Bold, TextAnchor::MiddleRight);
    Label(fee, "percent", "%", 23, {200, 0}, {20, 34}, FontStyle::Bold, TextAnchor::MiddleLeft);

    Label(card, "methodCaption", "Pay out to", 26, {0, 96}, {600, 40}, FontStyle::Bold, TextAnchor::MiddleCenter);
    // The chosen method's tab glows; the bank account is chosen at first.
    GameObject* upiRing = Shape(card, "upiChosen", Color::Hex(0xFFD54A, 0.9f), {-150, 36}, {292, 84}, 26)->gameObject();
    // Each ring is 12 wider and 12 higher than its tab and is created before it, so the tab covers
    // the middle and a border of 6 shows all round.
    GameObject* bankRing =
        Shape(card, "bankChosen", Color::Hex(0xFFD54A, 0.9f), {150, 36}, {292, 84}, 26)->gameObject();
    engine::Button* upiTab = Button(card, "upiMethodButton", "UPI", {-150, 36}, {280, 72}, kit::kBlueButton);
    engine::Button* bankTab = Button(card, "bankMethodButton", "Bank account", {150, 36}, {280, 72}, kit::kBlueButton);
    // Only the look is set here; OnUpiOpen is not called. The glow is right as long as Withdraw
    // itself also starts with the bank account.
    upiRing->SetActive(false);
    // Both tabs go through this one function, so the choice in Withdraw and the two rings change
    // together and exactly one ring is lit after a tap. It captures pointers by value, since the
    // handlers run long after this function has returned.
    auto choose = [w, upiRing, bankRing](bool upi) {
        w->OnUpiOpen(upi);
        upiRing->SetActive(upi);
        bankRing->SetActive(!upi);
    };
    upiTab->onClick.AddListener([choose] { choose(true); });
    bankTab->onClick.AddListener([choose] { choose(false); });

    // The saved UPI id, or the button that adds one.
    GameObject* upiBox = Shape(card, "upiBox", kChip, {0, -70}, {600, 110}, 22)->gameObject();
    // The saved block and the add button lie in the same box and overlap, so only one of them
    // should be active at a time. The form starts with the block hidden and the button showing.
    w->upiObject = kit::Place(engine::NewObject("upiObject", upiBox), {0, 0}, {600, 110});
    Label(w->upiObject, "caption", "UPI", 20, {-250, 22}, {80, 30}, FontStyle::Bold, TextAnchor::MiddleLeft,
          colors::kTitle);
    w->userUpiId =
        Label(w->upiObject, "userUpiId", "", 26, {30, 18}, {440, 36}, FontStyle::Bold, TextAnchor::MiddleLeft);
    w->userUpiUsername = Label(w->upiObject, "userUpiUsername", "", 21, {30, -20}, {440, 30}, FontStyle::Normal,
                               TextAnchor::MiddleLeft, colors::kTextDim);
    w->upiObject->SetActive(false);
    engine::Button* addUpi =
        Button(upiBox, "addUpiButtonObject", "+ Add UPI id", {0, 0}, {320, 72}, kit::kOrangeButton);
    // This is the button on the form, which opens the dialog. The similarly named addUpiButton,
    // set further down, is the one inside the dialog that submits the entry.
    w->addUpiButtonObject = addUpi->gameObject();

    GameObject* bankBox = Shape(card, "bankBox", kChip, {0, -200}, {600, 130}, 22)->gameObject();
    // Works like the UPI box, with a third line for the holder. The lines at 30, -6 and -38 need
    // the extra height: the lowest ends at -53 in a box that reaches -65.
    w->bankObject = kit::Place(engine::NewObject("bankObject", bankBox), {0, 0}, {600, 130});
    Label(w->bankObject, "caption", "BANK", 20, {-250, 32}, {80, 30}, FontStyle::Bold, TextAnchor::MiddleLeft,
          colors::kTitle);
    w->userbankAccount =
        Label(w->bankObject, "userbankAccount", "", 26, {30, 30}, {440, 36}, FontStyle::Bold, TextAnchor::MiddleLeft);
    w->userbankIFSCode = Label(w->bankObject, "userbankIFSCode", "", 21, {30, -6}, {440, 30}, FontStyle::Normal,
                               TextAnchor::MiddleLeft, colors::kTextDim);
    w->userbankName = Label(w->bankObject, "userbankName", "", 21, {30, -38}, {440, 30}, FontStyle::Normal,
                            TextAnchor::MiddleLeft, colors::kTextDim);
    w->bankObject->SetActive(false);
    engine::Button* addBank =
        Button(bankBox, "addBankButtonObject", "+ Add bank account", {0, 0}, {360, 72}, kit::kOrangeButton);
    w->addBankButtonObject = addBank->gameObject();

    w->withdrawButton = Button(card, "withdrawButton", "Withdraw", {0, -340}, {360, 96});
    engine::Button* tds = Button(card, "tdsInfoButton", "TDS summary", {0, -448}, {300, 72}, kit::kBlueButton);
    // Calls Withdraw rather than activating tdsInfoPanel, so the component decides when the
    // summary appears.
    tds->onClick.AddListener([w] { w->OnGetTdsInfo(); });

    // From here `card` is the new dialog's card; anything meant for the main form has to be added
    // above this line.
    w->upiPanel = Dialog(root, "upiPanel", "Add UPI id", {620, 560}, &card);
    // A standard field, because a UPI id contains an "@" that an alphanumeric field would refuse.
    w->upiIdText = Input(card, "upiIdText", "UPI id (name@bank)", {0, 100});
    w->upiHolderNameText = Input(card, "upiHolderNameText", "Account holder's name", {0, 0});
    w->addUpiButton = Button(card, "addUpiButton", "Verify & Save", {0, -160}, {320, 88});

    w->bankPanel = Dialog(root, "bankPanel", "Add bank account", {620, 760}, &card);
    // The number is typed twice so that a slip can be noticed. Both fields have the same type and
    // the same limit of 18, so a long number is cut alike in each and the limit alone cannot make
    // them differ.
    w->accoutNumText = Input(card, "accoutNumText", "Account number", {0, 200}, ContentType::IntegerNumber, 18);
    w->confirmAccoutNumText =
        Input(card, "confirmAccoutNumText", "Confirm account number", {0, 100}, ContentType::IntegerNumber, 18);
    // An IFSC code has 11 letters and digits, which the type and the limit allow for; a shorter
    // entry is not stopped here.
    w->IFSCCodeText = Input(card, "IFSCCodeText", "IFSC code", {0, 0}, ContentType::Alphanumeric, 11);
    w->holderNameText = Input(card, "holderNameText", "Account holder's name", {0, -100});
    w->verifyBankButton = Button(card, "verifyBankButton", "Verify & Save", {0, -260}, {320, 88});

    // Again copied into locals, so the handlers depend on the panels alone. They can be attached
    // only now, because the dialogs did not exist when the add buttons were made.
    Panel* upiPanel = w->upiPanel;
    Panel* bankPanel = w->bankPanel;
    addUpi->onClick.AddListener([upiPanel] { upiPanel->Activate(); });
    addBank->onClick.AddListener([bankPanel] { bankPanel->Activate(); });

    w->tdsInfoPanel = Dialog(root, "tdsInfoPanel", "TDS summary", {620, 640}, &card);
    GameObject* list = kit::ScrollList(card, "tdsInfoParent", {0, -30}, {560, 460}, 10);
    // The header is a child of the list that also receives the rows, so clearing the rows must
    // leave it in place.
    Label(list, "tdsInfoHeader", "Tax deducted at source on net winnings (\u20B9)", 22, {0, 0}, {540, 40},
          FontStyle::Normal, TextAnchor::MiddleCenter, colors::kTextDim);
    w->tdsInfoParent = list;
    // The row template stays on the card, outside the list, and is switched off below. Copies made
    // from it start inactive and have to be switched on.
    GameObject* row = Shape(card, "tdsInfoItem", kChip, {0, 0}, {540, 64}, 16)->gameObject();
    auto* item = row->AddComponent<TdsInfoItem>();
    item->tdsKeyText = Label(row, "tdsKeyText", "", 24, {-90, 0}, {320, 40}, FontStyle::Normal, TextAnchor::MiddleLeft,
                             colors::kTextDim);
    item->tdsValueText = Label(row, "tdsValueText", "", 26, {170, 0}, {160, 40}, FontStyle::Bold,
                               TextAnchor::MiddleRight, colors::kTitle);
    row->SetActive(false);
    w->tdsInfoTemplate = item;
}

}  // namespace

// Entry point for all the withdrawal screens. The components are created before the builders run,
// because the builders write straight into them.
void BuildWithdrawScreens(GameObject* canvas, GameObject* walletPage) {
    // One full-size root holds all the dialogs and both components, so they can be raised above
    // the rest of the canvas in a single step at the end.
    GameObject* root = kit::Stretch(engine::NewObject("withdrawScreens", canvas));
    auto* withdraw = engine::NewObject("Withdraw", root)->AddComponent<Withdraw>();
    auto* kyc = engine::NewObject("KycManager", root)->AddComponent<KycManager>();
    LobbyManager* lobby = canvas->GetComponentInChildren<LobbyManager>(true);

    BuildWithdrawForm(root, withdraw, lobby);
    BuildVerification(root, kyc);
    // Must follow BuildVerification, which creates this dialog; copied any earlier, the pointer
    // would not lead to it. Withdraw can then send the player to the identity check.
    withdraw->kycPanel = kyc->kycPanel;

    // The wallet page's entry, between the balances and the history: above the responsible-play and
    // tax buttons, stacked from the page's bottom edge as they are.
    engine::Button* open =
        Button(walletPage, "openWithdrawButton", "Withdraw winnings", {0, 0}, {420, 80}, kit::kOrangeButton);
    // The buttons below start at 290 and are 72 high, so they end at 362. Starting at 380 leaves a
    // gap of 18.
    kit::Anchor(open->gameObject(), {0.5f, 0}, {0, 380});
    // Withdraw holds both the form and the identity dialog, so the click goes to it and not to
    // either panel.
    open->onClick.AddListener([withdraw] { withdraw->OnOpenWithdraw(); });
    if (lobby) lobby->liveUserObjects.push_back(open->gameObject());
    // Later siblings are drawn on top, so the dialogs cover whatever is on the canvas by now.
    // Objects added to the canvas after this call would lie above them.
    root->SetAsLastSibling();
}

}  // namespace scenes
