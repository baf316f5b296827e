#pragma once

// The message bus between the nodes of a cluster: a NATS connection (libnats). Publishing is thread-safe
// and never blocks on the network (libnats buffers, and keeps reconnecting while the server is away);
// each subscription's messages are handed to the given executor, one at a time, in arrival order.
// Messages are small text payloads; subjects are dot-separated names ("ludo.node.alive").

#include <asio/any_io_executor.hpp>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/gameserver/Expected.h"

namespace server::bus {

class Bus {
  public:
    using Handler = std::function<void(const std::string& subject, const std::string& payload)>;

    // Connects to `url` ("nats://127.0.0.1:4222") under the connection name `name`; fails when no
    // server answers within a few seconds.
    static gs::Expected<std::unique_ptr<Bus>, std::string> Connect(const std::string& url, const std::string& name,
                                                                   asio::any_io_executor executor);
    // Destroy on the executor's thread (or once it has stopped): no handler runs after this.
    ~Bus();
    Bus(const Bus&) = delete;
    Bus& operator=(const Bus&) = delete;

    // Queues the message; false when the connection is closed for good or the subject is invalid.
    bool Publish(std::string_view subject, std::string_view payload);
    // Calls `handler` on the executor for every message on `subject` (NATS wildcards allowed).
    gs::Expected<void, std::string> Subscribe(const std::string& subject, Handler handler);

  private:
    struct State;
    explicit Bus(std::shared_ptr<State> state) : state_(std::move(state)) {}
    std::shared_ptr<State> state_;
};

}  // namespace server::bus
