/*
 * Turns a payment request into one outcome text for the registered receiver. A start finds or
 * creates the persistent host object and begins a coroutine there, which first opens the checkout
 * or sends the configured choice and then polls the status page until a verdict, too many failures
 * or the time limit. Configuration, receiver and an outcome nobody has taken yet live in one
 * process-wide state, so a receiver can be set before, during or after a payment.
 */
#include "platform/device/PaymentGateway.h"

#include <cctype>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <utility>

#include "platform/engine/Application.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/web/WebRequest.h"

namespace device {

namespace {

constexpr const char* kHostName = "PaymentGateway";

struct State {
    PaymentGateway::Config config;
    std::function<void(const std::string&)> receiver;
    // Only compared with the caller's pointer, never dereferenced.
    const void* owner = nullptr;
    // Optional because an empty text is itself an outcome: it has to differ from nothing waiting.
    std::optional<std::string> undelivered;
};

State& Shared() {
    static State state;
    return state;
}

void Deliver(const std::string& outcome) {
    State& s = Shared();
    if (s.receiver) {
        auto receiver = s.receiver;  // the receiver may replace itself while it runs
        receiver(outcome);
    } else {
        // One slot only: a second outcome without a receiver replaces the first.
        s.undelivered = outcome;
    }
}

const char* ResultOf(PaymentGateway::Payer payer) {
    switch (payer) {
        case PaymentGateway::Payer::Success:
            return "success";
        case PaymentGateway::Payer::Failure:
            return "failure";
        case PaymentGateway::Payer::Cancel:
            return "cancel";
        case PaymentGateway::Payer::Ask:
            // Run handles Ask before it calls this, so the empty text below never reaches a
            // request.
            break;
    }
    return "";
}

// Session ids are the sandbox's own; anything but letters, digits, "_" and "-" is escaped all the same.
std::string Escape(const std::string& text) {
    static const char* kHex = "0123456789ABCDEF";
    std::string out;
    // The unsigned type matters: std::isalnum must not get a negative value, and a negative c >> 4
    // would index before kHex. For example "/" is 0x2F, so the indexes 2 and 15 give "%2F".
    for (unsigned char c : text) {
        if (std::isalnum(c) || c == '_' || c == '-') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

// Finds or builds the object that carries the coroutine, reusing both object and component on
// later payments; null when no engine exists.
PaymentSession* Host() {
    engine::Engine* engine = engine::Engine::Current();
    if (!engine) return nullptr;
    engine::GameObject* host = engine->FindObject(kHostName, true);
    if (!host) {
        host = engine->CreateObject(kHostName);
        engine->DontDestroyOnLoad(host);
    }
    auto* session = host->GetComponent<PaymentSession>();
    return session ? session : host->AddComponent<PaymentSession>();
}

}  // namespace

void PaymentGateway::Configure(const Config& config) { Shared().config = config; }
const PaymentGateway::Config& PaymentGateway::configuration() { return Shared().config; }
Activity PaymentGateway::currentActivity() { return Activity{}; }

void PaymentGateway::startUPIIntentPayment(const Activity& activity, const std::string& orderId,
                                           const std::string& sessionId, const std::string& createdOrderId,
                                           const std::string& type) {
    engine::Log::Debug("payment: " + type + " payment of order " + orderId + " (gateway order " + createdOrderId +
                       ") from " + activity.name);
    PaymentSession* session = Host();
    if (!session) {
        // Without an engine no coroutine can run, so the empty outcome is delivered at once,
        // before this call returns.
        Deliver("");
        return;
    }
    session->Begin(orderId, sessionId);
}

void PaymentGateway::SetReceiver(const void* owner, std::function<void(const std::string&)> receiver) {
    State& s = Shared();
    s.owner = owner;
    s.receiver = std::move(receiver);
    if (s.receiver && s.undelivered) {
        std::string outcome = std::move(*s.undelivered);
        // Emptied before delivering: a receiver that calls SetReceiver again would otherwise be
        // handed the same outcome twice.
        s.undelivered.reset();
        Deliver(outcome);
    }
}

void PaymentGateway::ClearReceiver(const void* owner) {
    State& s = Shared();
    // When a new owner registers before the old one clears, the old one's call must leave the new
    // receiver in place.
    if (s.owner != owner) return;
    s.owner = nullptr;
    s.receiver = nullptr;
}

// Only looks the session up; unlike Host it creates nothing.
bool PaymentGateway::running() {
    engine::Engine* engine = engine::Engine::Current();
    engine::GameObject* host = engine ? engine->FindObject(kHostName, true) : nullptr;
    auto* session = host ? host->GetComponent<PaymentSession>() : nullptr;
    return session && session->running();
}

void PaymentSession::Begin(std::string orderId, std::string sessionId) {
    // The stopped routine never reaches its Deliver at the end, so a replaced payment reports no
    // outcome.
    if (routine_) StopCoroutine(routine_);
    running_ = true;
    routine_ = StartCoroutine(Run(std::move(orderId), std::move(sessionId)));
}

engine::Routine PaymentSession::Run(std::string orderId, std::string sessionId) {
    // A copy, so a Configure call during the waits below affects only later payments.
    const PaymentGateway::Config config = PaymentGateway::configuration();
    const std::string session = Escape(sessionId);
    if (config.payer == PaymentGateway::Payer::Ask) {
        engine::Application::OpenURL(config.baseUrl + "/checkout?session=" + session);
    } else {
        auto pay =
            engine::WebRequest::Get(config.baseUrl + "/pay?session=" + session + "&result=" + ResultOf(config.payer));
        pay->Send();
        auto paid = [pay] { return pay->isDone(); };
        co_await engine::WaitUntil(paid);
        // A failed request does not end the payment; the status loop still decides the outcome.
        if (!pay->error().empty())
            engine::Log::Warning("payment: the sandbox did not take the choice: " + pay->error());
    }
    // The outcome is whatever the gateway says about the order, once it is final.
    int failures = 0;
    // Adds up only the pauses between polls, not the time the requests take.
    double waited = 0;
    std::string outcome;
    while (true) {
        auto status = engine::WebRequest::Get(config.baseUrl + "/status?session=" + session);
        status->Send();
        auto answered = [status] { return status->isDone(); };
        co_await engine::WaitUntil(answered);
        if (status->error().empty()) {
            failures = 0;
            // With exceptions off, malformed text gives a discarded value that is no object; the
            // state stays empty and the order counts as still open, not as a failed check.
            const nlohmann::json j = nlohmann::json::parse(status->text(), nullptr, false);
            const std::string state = j.is_object() ? j.value("status", "") : "";
            // Any other state keeps the loop polling. Only SUCCESS sets "status" to true.
            if (state == "SUCCESS" || state == "FAILED" || state == "CANCELLED") {
                outcome =
                    nlohmann::json{{"status", state == "SUCCESS"}, {"orderId", orderId}, {"message", state}}.dump();
                break;
            }
        } else if (++failures >= config.maxFailures) {
            // Leaves the outcome empty, which tells the receiver that the gateway could not be
            // asked.
            engine::Log::Warning("payment: the gateway's status of order " + orderId +
                                 " is out of reach: " + status->error());
            break;
        }
        // Tested after the status answer, so a verdict in the last poll still wins. With a limit
        // of 300 and a pause of 1, the 301st poll is the last.
        if (waited >= config.pendingAfterSeconds) {
            engine::Log::Debug("payment: order " + orderId + " is still open at the gateway; no longer watched");
            outcome = nlohmann::json{{"status", false}, {"orderId", orderId}, {"message", PaymentGateway::kPendingMessage}}
                          .dump();
            break;
        }
        co_await engine::WaitForSeconds(config.pollSeconds);
        waited += config.pollSeconds;
    }
    // Both fields are cleared before delivering, because the receiver may start the next payment
    // from inside the call: Begin must not stop the routine that is still executing, nor may its
    // new state be overwritten afterwards.
    running_ = false;
    routine_ = {};
    Deliver(outcome);
}

}  // namespace device
