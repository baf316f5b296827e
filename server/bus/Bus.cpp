/*
 * Carries messages over one libnats connection and runs their handlers on the caller's executor
 * instead of the library's threads. Connect opens the link and hands the shared state to the Bus;
 * Subscribe registers a record whose address libnats passes back with each message, and OnMessage
 * copies that message and posts it. The destructor clears the alive flag before it unsubscribes
 * and closes, so deliveries still queued on the executor find the flag down.
 */
#include "server/bus/Bus.h"

#include <nats/nats.h>

#include <asio/post.hpp>
#include <atomic>
#include <mutex>

namespace server::bus {

namespace {

std::string StatusText(natsStatus status) { return natsStatus_GetText(status); }

}  // namespace

struct Bus::State {
    natsConnection* connection = nullptr;
    asio::any_io_executor executor;
    // Set false when the Bus goes: deliveries already posted to the executor then do nothing.
    std::shared_ptr<std::atomic<bool>> alive = std::make_shared<std::atomic<bool>>(true);

    // libnats holds this record's raw address as the closure, so each one sits behind a
    // unique_ptr: when the vector grows, the pointers move and the records stay put.
    struct Subscription {
        State* state = nullptr;
        Handler handler;
        natsSubscription* sub = nullptr;
    };
    std::mutex mutex;
    std::vector<std::unique_ptr<Subscription>> subscriptions;

    // Called on a libnats thread. Subject and payload are copied out first because both point into
    // the message, which is destroyed here.
    static void OnMessage(natsConnection* /*nc*/, natsSubscription* /*sub*/, natsMsg* msg, void* closure) {
        auto* subscription = static_cast<Subscription*>(closure);
        std::string subject = natsMsg_GetSubject(msg);
        std::string payload(natsMsg_GetData(msg), static_cast<size_t>(natsMsg_GetDataLength(msg)));
        natsMsg_Destroy(msg);
        State* state = subscription->state;
        // The lambda owns a share of the flag, since state and subscription may be gone by the
        // time it runs.
        asio::post(state->executor, [alive = state->alive, subscription, subject = std::move(subject),
                                     payload = std::move(payload)] {
            if (alive->load()) subscription->handler(subject, payload);
        });
    }
};

gs::Expected<std::unique_ptr<Bus>, std::string> Bus::Connect(const std::string& url, const std::string& name,
                                                             asio::any_io_executor executor) {
    natsOptions* options = nullptr;
    if (natsStatus s = natsOptions_Create(&options); s != NATS_OK) {
        return gs::MakeUnexpected("bus: " + StatusText(s));
    }
    natsOptions_SetURL(options, url.c_str());
    natsOptions_SetName(options, name.c_str());
    natsOptions_SetTimeout(options, 3000);
    // A bus server that restarts is waited for indefinitely, every half second.
    natsOptions_SetAllowReconnect(options, true);
    natsOptions_SetMaxReconnect(options, -1);
    natsOptions_SetReconnectWait(options, 500);
    auto state = std::make_shared<State>();
    state->executor = std::move(executor);
    natsStatus s = natsConnection_Connect(&state->connection, options);
    // The connection works from its own copy of the options, so they are released on success and
    // failure alike.
    natsOptions_Destroy(options);
    if (s != NATS_OK) {
        return gs::MakeUnexpected("cannot reach the bus at " + url + ": " + StatusText(s));
    }
    return std::unique_ptr<Bus>(new Bus(std::move(state)));
}

Bus::~Bus() {
    state_->alive->store(false);
    {
        std::lock_guard lock(state_->mutex);
        for (auto& subscription : state_->subscriptions) {
            natsSubscription_Unsubscribe(subscription->sub);
            natsSubscription_Destroy(subscription->sub);
        }
    }
    // Closing waits for the message threads, so no callback runs after this.
    natsConnection_Close(state_->connection);
    natsConnection_Destroy(state_->connection);
    // Deliveries already posted test the alive flag (which they share) before they touch their
    // subscription, so the subscriptions may go with the state now.
}

bool Bus::Publish(std::string_view subject, std::string_view payload) {
    // libnats needs a terminated subject, which a string_view does not promise; the payload
    // travels with its length and may contain zero bytes.
    std::string s(subject);
    return natsConnection_Publish(state_->connection, s.c_str(), payload.data(), static_cast<int>(payload.size())) ==
           NATS_OK;
}

gs::Expected<void, std::string> Bus::Subscribe(const std::string& subject, Handler handler) {
    auto subscription = std::make_unique<State::Subscription>();
    subscription->state = state_.get();
    subscription->handler = std::move(handler);
    std::lock_guard lock(state_->mutex);
    // State and handler are filled in beforehand, because a message can arrive before this call
    // returns. On failure the record is freed and the list stays unchanged.
    if (natsStatus s = natsConnection_Subscribe(&subscription->sub, state_->connection, subject.c_str(),
                                                &State::OnMessage, subscription.get());
        s != NATS_OK) {
        return gs::MakeUnexpected("bus: cannot subscribe to " + subject + ": " + StatusText(s));
    }
    state_->subscriptions.push_back(std::move(subscription));
    return {};
}

}  // namespace server::bus
