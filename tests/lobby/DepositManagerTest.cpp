// The deposit panel of the real lobby scene against the scripted peer: the amount entry, the limits
// check, the order answer's checks, the relay of the payment outcome and the refresh after it.

#include <gtest/gtest.h>

#include "LobbyFixture.h"
#include "core/ServerLink.h"
#include "platform/device/PaymentGateway.h"
#include "platform/engine/ui/InputField.h"
#include "platform/engine/ui/Text.h"
#include "services/Popup.h"
#include "ui/panels/Panel.h"
#include "wallet/DepositItemList.h"
#include "wallet/DepositManager.h"
#include "wallet/DepositNumberItem.h"
#include "wallet/StoreManger.h"

namespace lobby_test {
namespace {

using gs::test::ReceivedFrame;

// Calls the deposit panel's methods and key events directly and checks the amount field, the
// popups and the commands that reach the peer. SetUp leaves a logged-in user with an email, limits
// of 10 to 500 and the panel open, and the tests start from there. An amount goes out as "pgr",
// the order answer is handed to HandlePaymentgateway, and the gateway's result enters through
// OnDeposit and leaves as "Deposit". The user record, the limits and the current popup are static
// state, so loops over cases dismiss the popup and set the record again on each round.
class DepositManagerTest : public LobbyTest {
  protected:
    void SetUp() override {
        LobbyTest::SetUp();
        LogIn();
        OpenLobby();
        ShowUserDetails(UserRecord{});
        UserStats::userDetail->email = "asha@example.com";
        gs::Params atd;
        // The limits travel as JSON text inside one string parameter, not as separate numbers.
        atd.SetUtfString("limit", R"({"minDeposit":10,"maxDeposit":500})");
        Push("atd", atd);
        // The panel is activated after the limits have arrived, so it opens with 10 and 500
        // already known.
        ASSERT_TRUE(StepUntil([] { return UserStats::maxDeposit == 500; }));
        Get<Panel>("depositPanel")->Activate();
        engine.Step(kFrame);
        deposit_ = Get<DepositManager>("depositPanel");
        ASSERT_NE(deposit_, nullptr);
    }

    std::string Field() const { return deposit_->amountText->text(); }
    // Raises the shared key event with the scene's own key object, which bypasses pointer input
    // and hit testing. A wrong name stops this helper before the event could be raised with null.
    void Press(const std::string& name) {
        auto* key = Get<DepositNumberItem>(name);
        ASSERT_NE(key, nullptr) << name;
        DepositNumberItem::OnNumberSelect.Invoke(key);
    }
    // The parameters of the last command of that name the peer received, after a round trip.
    std::optional<gs::Params> LastSent(const std::string& cmd) {
        // The round trip comes first, so a command sent just before the call is already among the
        // peer's frames.
        SyncWithPeer();
        std::optional<gs::Params> last;
        for (const ReceivedFrame& f : peer.Frames()) {
            // Later matches overwrite earlier ones, and the result stays empty if the command was
            // never sent. Since an old command is still found, a test that expects nothing new has
            // to compare counts as well.
            if (IsExtension(f, cmd)) last = f.params.GetParams("p").ValueOr(gs::Params());
        }
        return last;
    }
    void ExpectWarning(const std::string& message) {
        EXPECT_TRUE(Popup::IsShowing());
        EXPECT_EQ(Popup::current.title, "Warning");
        EXPECT_EQ(Popup::current.msg, message);
        // The size is asserted before the first label is read, because indexing an empty list
        // would be undefined.
        ASSERT_EQ(Popup::current.btnsActionText.size(), 1u);
        EXPECT_EQ(Popup::current.btnsActionText[0], "Ok");
    }
    // Gives an answer with every value the payment checks look at filled in. A case then
    // overwrites single values, so whatever warning appears belongs to the value it changed.
    gs::Params Order() const {
        gs::Params answer;
        answer.SetBool("status", true)
            .SetUtfString("orderId", "DEP1")
            .SetDouble("amount", 100)
            .SetUtfString("sessionId", "session_1")
            .SetUtfString("crtd_order_id", "CF1")
            .SetUtfString("type", "upi");
        return answer;
    }

    // Points at the component in the scene; SetUp fetches it again for each test and nothing here
    // deletes it.
    DepositManager* deposit_ = nullptr;
};

TEST_F(DepositManagerTest, ThePanelShowsTheServersLimits) {
    EXPECT_EQ(TextOf("minDespositText"), "10");
    EXPECT_EQ(TextOf("maxDespositText"), "500");
}

// The warning is null exactly where the amount is expected to be sent.
struct AmountCase {
    std::string text;
    bool sent;
    const char* warning;
};

TEST_F(DepositManagerTest, OnlyWholeAmountsWithinTheInclusiveLimitsAreSent) {
    // 10 and 500 are the limits themselves, while 9 and 501 lie one step outside. "-5" is below
    // the minimum too, yet gets the message for an invalid amount, so validity is judged before
    // the range.
    const AmountCase cases[] = {
        {"10", true, nullptr},
        {"500", true, nullptr},
        {"9", false, "Amount should be in between min and max limit!"},
        {"501", false, "Amount should be in between min and max limit!"},
        {"", false, "Please enter a valid amount"},
        {"-5", false, "Please enter a valid amount"},
    };
    for (const AmountCase& c : cases) {
        SCOPED_TRACE(c.text);
        // A popup left from the previous row would otherwise satisfy, or spoil, the checks of this
        // one.
        Popup::Dismiss();
        const size_t before = CountExtensions("pgr");
        deposit_->amountText->SetText(c.text);
        deposit_->WithdrawAmount();
        // This call also synchronises with the peer, so it has to come before the count on the
        // next line. In a rejected case it may return the command of an earlier row, which is why
        // the count decides.
        auto sent = LastSent("pgr");
        EXPECT_EQ(CountExtensions("pgr"), before + (c.sent ? 1 : 0));
        if (c.sent) {
            ASSERT_TRUE(sent);
            EXPECT_DOUBLE_EQ(sent->GetDouble("amount").ValueOr(0), std::stod(c.text));
            EXPECT_EQ(sent->GetUtfString("type").ValueOr(""), "upi");
            EXPECT_FALSE(Popup::IsShowing());
        } else {
            ExpectWarning(c.warning);
        }
    }
    deposit_->amountText->SetText("20");
    // Takes the same entry path with another payment type: "web" in place of "upi".
    deposit_->WithdrawAmountWeb();
    auto web = LastSent("pgr");
    ASSERT_TRUE(web);
    EXPECT_EQ(web->GetUtfString("type").ValueOr(""), "web");
}

TEST_F(DepositManagerTest, KeypadAndPresetsBuildTheAmount) {
    Press("key1");
    Press("key0");
    Press("key0");
    EXPECT_EQ(Field(), "100");
    // A stand-alone key plays the part of a preset that starts afresh. With resetBeforeStarting
    // the typed "100" is replaced by "500"; without it the digits would be appended.
    auto* reset = deposit_->gameObject()->AddComponent<DepositNumberItem>();
    reset->value = 500;
    reset->resetBeforeStarting = true;
    DepositNumberItem::OnNumberSelect.Invoke(reset);
    EXPECT_EQ(Field(), "500");
    // Removes the last digit, so 500 becomes 50. These two digits stay behind as the keypad's own
    // entry.
    deposit_->RemoveAmount();
    EXPECT_EQ(Field(), "50");
    // A preset shows its value; the next key goes on from the keypad's own digits.
    DepositItemList::onselected.Invoke(200);
    EXPECT_EQ(Field(), "200");
    // The 5 is added to the remembered "50", giving 505 and not 2005: the preset changed what is
    // shown but not the typed digits.
    Press("key5");
    EXPECT_EQ(Field(), "505");
    deposit_->ClearAmount();
    EXPECT_EQ(Field(), "");
    // With nothing typed, clearing leaves a preset where it is.
    DepositItemList::onselected.Invoke(1000);
    deposit_->ClearAmount();
    EXPECT_EQ(Field(), "1000");
}

// Each failing row spoils one value and keeps the others valid, so the expected warning has a
// single cause.
struct OrderCase {
    const char* name;
    bool status;
    std::string email;
    std::string number;
    std::string sessionId;
    const char* warning;
};

TEST_F(DepositManagerTest, AnOrderAnswerThatCannotBePaidShowsWhy) {
    const OrderCase cases[] = {
        {"refused", false, "asha@example.com", "9876543210", "session_1", "Something went wrong"},
        {"no email", true, "", "9876543210", "session_1", "Enter email"},
        {"no number", true, "asha@example.com", "", "session_1", "Enter phone number!"},
        {"no session", true, "asha@example.com", "9876543210", "", "Something went wrong! Please try again"},
    };
    for (const OrderCase& c : cases) {
        SCOPED_TRACE(c.name);
        Popup::Dismiss();
        // Both contact values are written on every round, so a blank from one row can't leak into
        // the next.
        UserStats::userDetail->email = c.email;
        UserStats::userDetail->number = c.number;
        gs::Params answer = Order();
        answer.SetBool("status", c.status).SetUtfString("sessionId", c.sessionId);
        // The answer is passed straight to the handler, so its popup can be checked without
        // stepping frames or waiting for the peer.
        deposit_->HandlePaymentgateway(answer);
        ExpectWarning(c.warning);
        // A refused order must stop before the payment screen is started, not just show its
        // message.
        EXPECT_FALSE(device::PaymentGateway::running());
    }
}

TEST_F(DepositManagerTest, TheOutcomeIsRelayedAndAnAcceptedOneRefreshesTheRecord) {
    // The gateway's JSON is reduced to the order id and a status word: true becomes "Success", and
    // a cancelled payment becomes "Failure".
    deposit_->OnDeposit(R"({"status":true,"orderId":"DEP7","message":"SUCCESS"})");
    auto success = LastSent("Deposit");
    ASSERT_TRUE(success);
    EXPECT_EQ(success->GetUtfString("orderId").ValueOr(""), "DEP7");
    EXPECT_EQ(success->GetUtfString("status").ValueOr(""), "Success");

    deposit_->OnDeposit(R"({"status":false,"orderId":"DEP8","message":"CANCELLED"})");
    auto failure = LastSent("Deposit");
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->GetUtfString("orderId").ValueOr(""), "DEP8");
    EXPECT_EQ(failure->GetUtfString("status").ValueOr(""), "Failure");

    const size_t deposits = CountExtensions("Deposit");
    // An empty result has no order id to report, so the user gets a warning and the peer hears
    // nothing.
    deposit_->OnDeposit("");
    ExpectWarning("Something went wrong on payment side! Ask for support");
    // DEP8 is still the last command found here. The call matters for its round trip, after which
    // the count below is up to date.
    EXPECT_EQ(LastSent("Deposit").has_value(), true);
    EXPECT_EQ(CountExtensions("Deposit"), deposits);

    const size_t details = CountExtensions("ud");
    gs::Params refused;
    refused.SetBool("s", false).SetUtfString("m", "This payment has already been processed.");
    // The refusal is pushed ahead of the acceptance, so a refresh caused by either one would be
    // counted. The total may rise by one.
    Push("Deposit", refused);
    gs::Params accepted;
    accepted.SetBool("s", true).SetUtfString("m", "Money added to your wallet.");
    Push("Deposit", accepted);
    ASSERT_TRUE(StepUntil([&] { return CountExtensions("ud") == details + 1; }));
    // Reaching the expected count is not enough: a second refresh might still be on its way, and
    // this round trip would bring it in.
    SyncWithPeer();
    EXPECT_EQ(CountExtensions("ud"), details + 1);
    engine::GameObject* toast = Object("Toast (1)");
    ASSERT_NE(toast, nullptr);
    auto* toastText = toast->GetComponentInChildren<engine::Text>(true);
    ASSERT_NE(toastText, nullptr);
    EXPECT_EQ(toastText->text, "Money added to your wallet.");
}

TEST_F(DepositManagerTest, AnOrderStillOpenAtTheGatewayIsShownAsPendingAndNotReported) {
    const size_t deposits = CountExtensions("Deposit");
    // Status is false as for a cancelled payment; the message "PENDING" alone makes the
    // difference. Reporting it as a failure would settle an order that may yet be paid.
    deposit_->OnDeposit(R"({"status":false,"orderId":"DEP9","message":"PENDING"})");
    ASSERT_TRUE(Popup::IsShowing());
    EXPECT_EQ(Popup::current.title, "Payment pending");
    EXPECT_EQ(Popup::current.msg,
              "Your payment is still pending. The money will be added to your wallet as soon as the payment is "
              "confirmed.");
    SyncWithPeer();
    EXPECT_EQ(CountExtensions("Deposit"), deposits);
}

TEST_F(DepositManagerTest, StoreObjectsShowOnlyInTheVirtualStore) {
    const std::pair<StoreType, bool> cases[] = {{StoreType::REAL, false}, {StoreType::VIRTUAL, true}};
    for (const auto& [type, shown] : cases) {
        engine::GameObject* object = engine::NewObject("storeObject", nullptr);
        // The object is switched off while the component is added and its type set, so the
        // visibility decision falls at the activation below, with the right type in place.
        object->SetActive(false);
        object->AddComponent<StoreManger>()->storeType = type;
        object->SetActive(true);
        // In the REAL case the object was just activated and has to be inactive again, so the
        // component itself has turned it off.
        EXPECT_EQ(object->activeSelf(), shown);
    }
}

}  // namespace
}  // namespace lobby_test
