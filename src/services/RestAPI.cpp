/*
 * Runs a text GET as a coroutine on CommonHost that polls the web request once per frame. Start
 * creates the object and hands Run a shared pointer to it; Run then ends by answer, by time limit
 * or by Cancel, and each way disposes the request.
 */
#include "services/RestAPI.h"

#include "platform/engine/Log.h"
#include "platform/engine/Time.h"
#include "platform/engine/web/WebRequest.h"

namespace RestAPI {

std::shared_ptr<Get> Get::Start(std::string url, SuccessCallback successCallback, FailureCallback failureCallback) {
    auto get = std::make_shared<Get>(std::move(url), std::move(successCallback), std::move(failureCallback));
    get->cr = CommonHost::Start(Run(get));
    return get;
}

Get::Get(std::string url_, SuccessCallback success, FailureCallback failure)
    : url(std::move(url_)), successCallback(std::move(success)), failureCallback(std::move(failure)) {}

Get::~Get() {
    if (request_) request_->Dispose();
}

void Get::Cancel() {
    // The routine is stopped before the request is disposed, so it does not poll a disposed one.
    CommonHost::Stop(cr);
    cr = {};
    if (request_) request_->Dispose();
}

engine::Routine Get::Run(std::shared_ptr<Get> self) {
    engine::Log::Debug("RestAPI GET " + self->url);
    self->request_ = engine::WebRequest::Get(self->url);
    self->request_->Send();
    for (;;) {
        // Tested before the time limit, so an answer found in the frame where the limit has passed
        // is still delivered.
        if (self->request_->isDone()) {
            // The callbacks are copied first: one of them may cancel or drop this request.
            auto request = self->request_;
            if (request->error().empty()) {
                if (auto success = self->successCallback) success(request->text());
            } else if (auto failure = self->failureCallback) {
                failure(request->error());
            }
            request->Dispose();
            break;
        }
        // With frames of 0.5 s, t is exactly 5 after ten waits and polling goes on; the eleventh
        // makes it 5.5 and ends it.
        if (self->t > kGiveUpSeconds) {
            engine::Log::Debug("RestAPI GET gave up: " + self->url);
            self->request_->Dispose();
            break;
        }
        self->t += engine::Time().deltaTime;
        co_await engine::NextFrame();
    }
    self->cr = {};
}

}  // namespace RestAPI
