#pragma once

#include <functional>
#include <memory>
#include <string>

#include "util/CommonHost.h"

namespace engine {
class WebRequest;
}

// Plain text requests over HTTPS, outside the game-server connection.
namespace RestAPI {

// One text GET that gives up quietly after a few seconds of game time. It runs on CommonHost,
// so it outlives the screen that started it:
//
//     RestAPI::Get::Start(url, [](const std::string& body) { ... }, [](const std::string& error) { ... });
//
// Exactly one of the callbacks runs when the answer arrives in time: the success callback with
// the response text, or the failure callback with the error text (network failures and HTTP
// statuses of 400 and above). A request still running after `kGiveUpSeconds` is dropped and
// neither callback runs.
class Get : public std::enable_shared_from_this<Get> {
  public:
    using SuccessCallback = std::function<void(const std::string&)>;
    using FailureCallback = std::function<void(const std::string&)>;

    static constexpr float kGiveUpSeconds = 5;

    // Starts the request at once; the handle may be dropped (the routine keeps the request alive).
    static std::shared_ptr<Get> Start(std::string url, SuccessCallback successCallback,
                                      FailureCallback failureCallback);

    Get(std::string url, SuccessCallback successCallback, FailureCallback failureCallback);
    Get(const Get&) = delete;
    Get& operator=(const Get&) = delete;
    ~Get();

    // Stops the routine and drops the request: neither callback runs afterwards.
    void Cancel();
    bool running() const { return CommonHost::IsRunning(cr); }

    std::string url;
    SuccessCallback successCallback;
    FailureCallback failureCallback;
    HostRoutine cr;
    float t = 0;  // seconds of game time waited so far

  private:
    static engine::Routine Run(std::shared_ptr<Get> self);
    std::shared_ptr<engine::WebRequest> request_;
};

}  // namespace RestAPI
