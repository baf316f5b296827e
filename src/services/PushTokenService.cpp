/*
 * Checks the push dependencies, then subscribes to tokens and messages. Each token received is
 * offered to KeepFirstToken, and so is the result of a separate token request that it sets off;
 * the first one that is not empty stays in UserStats. Teardown ends the subscriptions and makes a
 * late dependency answer harmless.
 */
#include "services/PushTokenService.h"

#include <exception>

#include "platform/engine/Log.h"
#include "util/SessionRecords.h"

namespace {

// Push tokens identify the device to the push service; like the session token they are kept
// out of the logs.
constexpr const char* kHidden = "***";

// Empty tokens are skipped, so a request that yields nothing does not use up the single chance to
// store one.
void KeepFirstToken(const std::string& token) {
    if (!token.empty() && UserStats::token.empty()) UserStats::SetTokenOnce(token);
}

}  // namespace

void PushTokenService::Start() {
    try {
        engine::Log::Debug("Checking push notification dependencies");
        // The answer may come after this component went; the flag tells.
        std::weak_ptr<bool> alive = alive_;
        // The lambda checks the weak flag before it touches `this`, which may be gone by then.
        device::Push::CheckDependenciesAsync([this, alive](device::Push::DependencyStatus status) {
            if (!alive.expired()) OnDependencyStatus(status);
        });
    } catch (const std::exception& e) {
        engine::Log::Error(std::string("exception ") + e.what());
    }
}

PushTokenService::~PushTokenService() { OnDestroy(); }

// Runs again from the destructor after a normal destroy. The listener ids are zeroed, so the
// second run removes nothing.
void PushTokenService::OnDestroy() {
    alive_.reset();
    if (tokenListener_) device::Push::RemoveTokenReceivedListener(tokenListener_);
    if (messageListener_) device::Push::RemoveMessageReceivedListener(messageListener_);
    tokenListener_ = messageListener_ = 0;
}

void PushTokenService::OnDependencyStatus(device::Push::DependencyStatus status) {
    engine::Log::Debug(std::string("dependencyStatus ") + device::ToString(status));
    if (status != device::Push::DependencyStatus::Available) {
        engine::Log::Error(std::string("Could not resolve all push notification dependencies: ") +
                           device::ToString(status));
        return;
    }
    engine::Log::Debug("Dependency available");
    tokenListener_ = device::Push::AddTokenReceivedListener([this](const std::string& t) { OnTokenReceived(t); });
    // Messages carry nothing this client acts on; their data is dropped.
    messageListener_ = device::Push::AddMessageReceivedListener([](const device::Push::Message&) {});
}

void PushTokenService::OnTokenReceived(const std::string& token) {
    engine::Log::Debug(std::string("Received Registration Token: ") + kHidden);
    StartCoroutine(StoreRequestedToken());
    KeepFirstToken(token);
}

engine::Routine PushTokenService::StoreRequestedToken() {
    // Holding the request in the coroutine keeps its result readable across the frames spent
    // waiting.
    const auto request = device::Push::GetTokenAsync();
    while (!request->isCompleted) co_await engine::NextFrame();
    engine::Log::Debug(std::string("GET TOKEN ASYNC ") + (request->result.empty() ? "" : kHidden));
    KeepFirstToken(request->result);
}
