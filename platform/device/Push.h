#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "platform/engine/ui/Event.h"

namespace device {

// The push-notification client of this platform. The device token is made once per data folder
// and kept in the file "push_token" there, so a device keeps its token across runs. Every
// answer and event arrives in a later frame, on the main thread, as a real client's would:
// the dependency check, the token request, the token-received event (raised once, after the
// first listener subscribed, and again whenever the token is refreshed) and incoming messages.
class Push {
  public:
    enum class DependencyStatus { Available, UnavailableDisabled, UnavailableMissing, UnavailableOther };

    struct Message {
        std::string from;
        std::map<std::string, std::string> data;
    };

    // The answer of a token request: complete once `isCompleted`, then `result` holds the token.
    struct TokenRequest {
        bool isCompleted = false;
        std::string result;
    };

    static constexpr const char* kTokenFileName = "push_token";

    // Checks whether the client can run; `done` receives the status in a later frame.
    static void CheckDependenciesAsync(std::function<void(DependencyStatus)> done);
    // Asks for the device token; the request completes in a later frame.
    static std::shared_ptr<TokenRequest> GetTokenAsync();

    // Listeners of the token-received and message-received events; the returned ids remove them.
    static int AddTokenReceivedListener(std::function<void(const std::string&)> listener);
    static void RemoveTokenReceivedListener(int id);
    static int AddMessageReceivedListener(std::function<void(const Message&)> listener);
    static void RemoveMessageReceivedListener(int id);

    // The platform's side (tests, tools): the status the next checks report, a message that
    // arrives, and a token refresh (a new token is made, kept and announced).
    static void SetDependencyStatus(DependencyStatus status);
    static void DeliverMessage(Message message);
    static void RefreshToken();

    // The token kept in the current data folder, made now when there is none yet.
    static std::string StoredToken();
    // Forgets the events' listeners and announcements (a fresh process, for tests).
    static void ResetForTests();
};

const char* ToString(Push::DependencyStatus status);

}  // namespace device
