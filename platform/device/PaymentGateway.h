#pragma once

// The payment gateway's client side: the deposit screen hands it an order that the server opened, the
// payment runs outside the game, and later one outcome arrives as JSON text,
//
//     {"status": true, "orderId": "DEP…", "message": "SUCCESS"}      (false for a failed or cancelled one)
//
// at the receiver (the deposit screen's OnDeposit); an empty text when the gateway could not be asked.
// A payment whose checkout is left open (the payer walked away, or the bank has not decided) is not
// watched for ever: after `pendingAfterSeconds` the layer stops asking and delivers
//
//     {"status": false, "orderId": "DEP…", "message": "PENDING"}
//
// which is no verdict: the order stays open at the gateway and the server settles it by itself.
//
// Here the gateway is the reference server's sandbox (its /pg pages on the web port). The outcome the
// payer chooses is a setting: Ask opens the sandbox's checkout page in the browser (a tool or test can
// "pay" it with GET /pg/pay) and waits for the choice; Success, Failure and Cancel answer at once, as an
// automatic payer would. Either way the outcome comes from the sandbox's status page, never from here.
//
//     PaymentGateway::SetReceiver(this, [this](const std::string& outcome) { OnDeposit(outcome); });
//     PaymentGateway::startUPIIntentPayment(PaymentGateway::currentActivity(), orderId, sessionId,
//                                           createdOrderId, "upi");

#include <functional>
#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/Routine.h"

namespace device {

// The app's foreground screen that a payment is started from (the desktop build has just one).
struct Activity {
    std::string name = "main";
};

class PaymentGateway {
  public:
    enum class Payer { Ask, Success, Failure, Cancel };
    struct Config {
        std::string baseUrl = "http://127.0.0.1:9980/pg";  // the sandbox's pages
        Payer payer = Payer::Ask;
        double pollSeconds = 1;  // game seconds between two status checks
        int maxFailures = 5;     // status checks in a row that may fail before the outcome is given up
        double pendingAfterSeconds = 300;  // game seconds of an open order before "PENDING" is delivered
    };

    // The message of an outcome that is no verdict yet (see above).
    static constexpr const char* kPendingMessage = "PENDING";

    static void Configure(const Config& config);
    static const Config& configuration();
    static Activity currentActivity();

    // Starts the payment of the order; a payment still running is given up for it.
    static void startUPIIntentPayment(const Activity& activity, const std::string& orderId,
                                      const std::string& sessionId, const std::string& createdOrderId,
                                      const std::string& type);

    // Where outcomes go; `owner` names who set it, so that only the same owner clears it. An outcome
    // that arrives with no receiver is kept for the next one set.
    static void SetReceiver(const void* owner, std::function<void(const std::string&)> receiver);
    static void ClearReceiver(const void* owner);
    // Whether a payment is running.
    static bool running();
};

// Runs the payment on the persistent object "PaymentGateway".
class PaymentSession : public engine::Component {
    LUDO_COMPONENT(PaymentSession)
  public:
    void Begin(std::string orderId, std::string sessionId);
    bool running() const { return running_; }

  private:
    engine::Routine Run(std::string orderId, std::string sessionId);
    engine::RoutineHandle routine_;
    bool running_ = false;
};

}  // namespace device
