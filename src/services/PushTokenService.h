#pragma once

#include <string>

#include "platform/device/Push.h"
#include "platform/engine/Component.h"

// Obtains the device's push-notification token when it starts and keeps the first token of the
// run in UserStats.token, which the sign-in commands send. Messages are received and ignored.
class PushTokenService : public engine::Component {
    LUDO_COMPONENT(PushTokenService)
  public:
    PushTokenService() = default;
    // A copy subscribes on its own when it starts.
    PushTokenService(const PushTokenService& other) : Component(other) {}
    // Also unsubscribes here: an engine that shuts down destroys its objects without OnDestroy.
    ~PushTokenService() override;

    bool subscribed() const { return tokenListener_ != 0; }

  protected:
    void Start() override;
    void OnDestroy() override;

  private:
    void OnDependencyStatus(device::Push::DependencyStatus status);
    void OnTokenReceived(const std::string& token);
    engine::Routine StoreRequestedToken();

    int tokenListener_ = 0;
    int messageListener_ = 0;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};
