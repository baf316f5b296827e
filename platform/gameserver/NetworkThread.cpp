/*
 * Runs one TCP connection to the game server on a dedicated asio thread and reports what happens
 * to it through an inbox guarded by a mutex. The public calls post lambdas to the io_context, so
 * connection state is touched on that thread alone and needs no lock. An attempt goes from
 * resolving to connecting to sending the handshake; the answer opens it, and a read loop then
 * turns incoming frames into inbox items. Items carry the generation passed to Connect, and later
 * calls must name the same generation to have an effect.
 */
#include "platform/gameserver/NetworkThread.h"

#include <array>
#include <asio.hpp>
#include <thread>

#include "platform/gameserver/Ops.h"

namespace gs::detail {

void Inbox::Push(NetItem item) {
    {
        std::lock_guard lock(mutex_);
        items_.push_back(std::move(item));
    }
    // Notified after the lock is released, so that a woken waiter does not block on the mutex at
    // once.
    ready_.notify_all();
}

// Clearing happens before the lock is taken, so destroying old items does not hold up the network
// thread. The swap then takes constant time and leaves items_ with the emptied deque.
void Inbox::TakeAll(std::deque<NetItem>& out) {
    out.clear();
    std::lock_guard lock(mutex_);
    out.swap(items_);
}

// The predicate is tested before sleeping, so an item pushed earlier returns at once, and a
// spurious wake-up goes back to waiting. The items stay queued until TakeAll.
bool Inbox::Wait(std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex_);
    return ready_.wait_for(lock, timeout, [this] { return !items_.empty(); });
}

// One connection attempt and, once the handshake is done, the open connection. Lives on the network
// thread only; asio handlers keep it alive through shared pointers. It reports exactly one terminal item
// (ConnectFailed or Lost) unless it is aborted by the destructor of the network thread.
class Connection : public std::enable_shared_from_this<Connection> {
  public:
    // Keeps references to the inbox and the settings, so both must outlive the connection. No I/O
    // starts here, because shared_from_this needs a shared pointer that already owns the object.
    Connection(asio::io_context& io, Inbox& inbox, const NetworkSettings& settings, uint64_t generation)
        : inbox_(inbox),
          settings_(settings),
          generation_(generation),
          resolver_(io),
          socket_(io),
          handshakeTimer_(io),
          pingTimer_(io) {}

    uint64_t Generation() const { return generation_; }

    // One timer covers resolving, connecting and the handshake together; it is not restarted
    // between these steps.
    void Start(const std::string& host, uint16_t port) {
        handshakeTimer_.expires_after(settings_.handshakeTimeout);
        handshakeTimer_.async_wait([self = shared_from_this()](const asio::error_code& ec) {
            // Cancelling completes the wait with an error, so this passes on real expiry only.
            if (!ec) {
                self->OnHandshakeTimeout();
            }
        });
        resolver_.async_resolve(
            host, std::to_string(port),
            [self = shared_from_this()](const asio::error_code& ec, asio::ip::tcp::resolver::results_type results) {
                self->OnResolved(ec, std::move(results));
            });
    }

    // Frames that arrive before the handshake is done, or after the close, are dropped rather than
    // kept for later.
    void Send(std::vector<uint8_t> frame) {
        if (phase_ != Phase::Open) {
            return;
        }
        Queue(std::move(frame));
    }

    void Disconnect() {
        if (phase_ == Phase::Open) {
            Finish(NetItem::Kind::Lost, "manual", "closed by this client");
        } else {
            Finish(NetItem::Kind::ConnectFailed, "Connection cancelled", "");
        }
    }

    // Closes without reporting, when the whole client goes away.
    void Abort() {
        // Closed is set without a Push, so handlers that still complete return early and nothing
        // is reported.
        phase_ = Phase::Closed;
        Close();
    }

    void StartPings(std::chrono::milliseconds interval) {
        if (phase_ != Phase::Open) {
            return;
        }
        pingInterval_ = interval;
        // Ends any earlier series. If series 1 has a timer handler already queued, the epoch is
        // now 2, and that handler finds 1 != 2 and returns instead of pinging alongside the new
        // series.
        ++pingEpoch_;
        SendPing(pingEpoch_);
    }

    // Cancelling cannot recall a handler that is already queued to run, so the epoch changes as
    // well.
    void StopPings() {
        ++pingEpoch_;
        pingTimer_.cancel();
    }

  private:
    // Phases move forward only, and Closed is final; handlers test it before acting because they
    // can complete after the close.
    enum class Phase { Connecting, Handshaking, Open, Closed };

    void Push(NetItem::Kind kind, std::string text = {}, std::string detail = {}) {
        NetItem item;
        item.kind = kind;
        item.generation = generation_;
        item.text = std::move(text);
        item.detail = std::move(detail);
        inbox_.Push(std::move(item));
    }

    // Ends the connection with its one terminal report.
    void Finish(NetItem::Kind kind, std::string text, std::string detail) {
        // One broken link can fail both the pending read and the pending write; the first to get
        // here reports and the second stops.
        if (phase_ == Phase::Closed) {
            return;
        }
        phase_ = Phase::Closed;
        Close();
        Push(kind, std::move(text), std::move(detail));
    }

    // Cancelled operations still complete later with an error, and their shared pointers keep the
    // object alive until then. Socket errors are ignored because the socket may never have been
    // connected.
    void Close() {
        asio::error_code ignored;
        resolver_.cancel();
        handshakeTimer_.cancel();
        pingTimer_.cancel();
        socket_.shutdown(asio::ip::tcp::socket::shutdown_both, ignored);
        socket_.close(ignored);
    }

    // A failure before the handshake completed is a failed connection; after it, a lost one.
    void Fail(std::string reason, std::string detail) {
        // Before Open the reason is discarded and the detail becomes the item's text. A time-out
        // while connecting thus gives ConnectFailed with the "timed out" message, not "unknown".
        if (phase_ == Phase::Open) {
            Finish(NetItem::Kind::Lost, std::move(reason), std::move(detail));
        } else {
            Finish(NetItem::Kind::ConnectFailed, std::move(detail), "");
        }
    }

    void OnResolved(const asio::error_code& ec, asio::ip::tcp::resolver::results_type results) {
        // Resolving may finish after the close; going on would open the socket again.
        if (phase_ == Phase::Closed) {
            return;
        }
        if (ec) {
            return Fail("unknown", "Connection failed: " + ec.message());
        }
        // Tries the resolved endpoints in turn until one accepts the connection.
        asio::async_connect(socket_, results,
                            [self = shared_from_this()](const asio::error_code& ec, const asio::ip::tcp::endpoint&) {
                                self->OnConnected(ec);
                            });
    }

    void OnConnected(const asio::error_code& ec) {
        if (phase_ == Phase::Closed) {
            return;
        }
        if (ec) {
            return Fail("unknown", "Connection failed: " + ec.message());
        }
        asio::error_code ignored;
        // Lets small frames leave without waiting to be merged with later ones. A failure costs
        // only latency, so it is ignored.
        socket_.set_option(asio::ip::tcp::no_delay(true), ignored);
        phase_ = Phase::Handshaking;
        Params hello;
        hello.SetUtfString("v", kProtocolVersion).SetUtfString("cl", settings_.clientName);
        auto frame = EncodeFrame(ToWire(ClientOp::Handshake), hello);
        if (!frame) {
            return Fail("unknown", "Connection failed: cannot encode the handshake: " + frame.Error().reason);
        }
        // Goes straight to Queue, since Send drops frames until the phase is Open.
        Queue(std::move(*frame));
        Read();
    }

    // Does nothing in Open or Closed: the expiry may already be queued when the answer arrives and
    // cancels the timer.
    void OnHandshakeTimeout() {
        if (phase_ == Phase::Handshaking) {
            Fail("unknown", "Connection timed out: no handshake answer within " +
                                std::to_string(settings_.handshakeTimeout.count()) + " ms");
        } else if (phase_ == Phase::Connecting) {
            Fail("unknown", "Connection timed out after " + std::to_string(settings_.handshakeTimeout.count()) + " ms");
        }
    }

    // OnRead starts the next read after it has used the bytes, so readBuffer_ is not overwritten
    // while in use.
    void Read() {
        socket_.async_read_some(
            asio::buffer(readBuffer_),
            [self = shared_from_this()](const asio::error_code& ec, size_t n) { self->OnRead(ec, n); });
    }

    void OnRead(const asio::error_code& ec, size_t n) {
        if (phase_ == Phase::Closed) {
            return;
        }
        if (ec) {
            if (phase_ == Phase::Open) {
                return Fail("unknown", ec == asio::error::eof ? "the server closed the connection" : ec.message());
            }
            return Fail("unknown", "Connection closed before the handshake answer: " + ec.message());
        }
        reader_.Append(std::span<const uint8_t>(readBuffer_.data(), n));
        Frame frame;
        // One read can bring part of a frame or several frames. The phase is tested on each pass
        // because OnFrame may close the connection, and the frames behind it are then not
        // delivered.
        while (phase_ != Phase::Closed) {
            const auto status = reader_.Next(frame);
            if (status == FrameReader::Status::NeedMore) {
                break;
            }
            if (status == FrameReader::Status::Error) {
                return Fail("protocol", "Protocol error: " + reader_.Error().reason);
            }
            OnFrame(std::move(frame));
        }
        if (phase_ != Phase::Closed) {
            Read();
        }
    }

    // The fallback covers both a missing key and a value that is not a string.
    static std::string TextOr(const Params& params, std::string_view key, std::string fallback) {
        auto text = params.GetUtfString(key);
        return text ? *text : fallback;
    }

    void OnFrame(Frame frame) {
        // The enum has a fixed underlying type, so a number without an enumerator is still a valid
        // value and reaches the default branches.
        const auto op = static_cast<ServerOp>(frame.op);
        if (phase_ == Phase::Handshaking) {
            switch (op) {
                case ServerOp::HandshakeOk: {
                    phase_ = Phase::Open;
                    handshakeTimer_.cancel();
                    NetItem item;
                    item.kind = NetItem::Kind::Connected;
                    item.generation = generation_;
                    item.frame = std::move(frame);
                    inbox_.Push(std::move(item));
                    return;
                }
                case ServerOp::Disconnect:
                    return Fail("", "Handshake refused: " + TextOr(frame.params, "reason", "no reason given"));
                case ServerOp::Error:
                    return Fail("", "Handshake refused: " + TextOr(frame.params, "e", "no message given"));
                default:
                    return Fail("", "Protocol error: op " + std::to_string(frame.op) + " before the handshake answer");
            }
        }
        switch (op) {
            case ServerOp::Disconnect:
                return Finish(NetItem::Kind::Lost, TextOr(frame.params, "reason", "unknown"),
                              "disconnect frame from the server");
            case ServerOp::Pong: {
                // Timed here rather than on the owner's thread, so that the lag does not include the time
                // until the next pump.
                auto sent = frame.params.GetLong("t");
                if (sent) {
                    NetItem item;
                    item.kind = NetItem::Kind::Pong;
                    item.generation = generation_;
                    // "t" carries the clock value that SendPing wrote: if it is 1000 and the clock
                    // now reads 1045, the round trip is 45 ms. A pong without a long "t" is
                    // dropped.
                    item.roundTrip = settings_.clock() - *sent;
                    inbox_.Push(std::move(item));
                }
                return;
            }
            // Everything else goes to the owner uninterpreted, including an Error frame, which
            // ends the connection only during the handshake.
            default: {
                NetItem item;
                item.kind = NetItem::Kind::Received;
                item.generation = generation_;
                item.frame = std::move(frame);
                inbox_.Push(std::move(item));
                return;
            }
        }
    }

    void Queue(std::vector<uint8_t> frame) {
        writeQueue_.push_back(std::move(frame));
        if (!writing_) {
            Write();
        }
    }

    // One write in flight at a time; each completion starts the next queued frame.
    void Write() {
        writing_ = true;
        // The buffer points into the front element without copying it, so that element must stay
        // until OnWritten. Appending to a deque leaves references to its elements valid, so Queue
        // may add frames meanwhile.
        asio::async_write(socket_, asio::buffer(writeQueue_.front()),
                          [self = shared_from_this()](const asio::error_code& ec, size_t) { self->OnWritten(ec); });
    }

    void OnWritten(const asio::error_code& ec) {
        writing_ = false;
        if (phase_ == Phase::Closed) {
            return;
        }
        if (ec) {
            return Fail("unknown", "write failed: " + ec.message());
        }
        writeQueue_.pop_front();
        if (!writeQueue_.empty()) {
            Write();
        }
    }

    void SendPing(uint64_t epoch) {
        if (phase_ != Phase::Open || epoch != pingEpoch_) {
            return;
        }
        Params ping;
        ping.SetLong("t", settings_.clock());
        auto frame = EncodeFrame(ToWire(ClientOp::Ping), ping);
        // A ping that cannot be encoded is skipped, but the timer below is still armed and the
        // series goes on.
        if (frame) {
            Queue(std::move(*frame));
        }
        pingTimer_.expires_after(pingInterval_);
        pingTimer_.async_wait([self = shared_from_this(), epoch](const asio::error_code& ec) {
            if (!ec) {
                self->SendPing(epoch);
            }
        });
    }

    Inbox& inbox_;
    const NetworkSettings& settings_;
    const uint64_t generation_;
    asio::ip::tcp::resolver resolver_;
    asio::ip::tcp::socket socket_;
    asio::steady_timer handshakeTimer_;
    asio::steady_timer pingTimer_;
    Phase phase_ = Phase::Connecting;
    FrameReader reader_;
    // Limits a single read, not a frame: longer frames come in over several reads and are gathered
    // by reader_.
    std::array<uint8_t, 16384> readBuffer_{};
    std::deque<std::vector<uint8_t>> writeQueue_;
    bool writing_ = false;
    std::chrono::milliseconds pingInterval_{4000};
    uint64_t pingEpoch_ = 0;  // a new epoch makes the timers of older ping series do nothing
};

// Members are destroyed in reverse order, so the connection's socket and timers go before the
// io_context they belong to.
struct NetworkThread::State {
    State(Inbox& inbox, NetworkSettings networkSettings)
        : inbox(inbox), settings(std::move(networkSettings)), work(asio::make_work_guard(io)) {}

    // Runs on the network thread: the connection of that generation, or null.
    Connection* Current(uint64_t generation) {
        // A closed connection stays current until it is replaced, so its methods check the phase
        // themselves.
        return current && current->Generation() == generation ? current.get() : nullptr;
    }

    Inbox& inbox;
    NetworkSettings settings;
    asio::io_context io;
    // Keeps run() from returning while there is no connection and nothing to do.
    asio::executor_work_guard<asio::io_context::executor_type> work;
    std::shared_ptr<Connection> current;  // touched on the network thread only
    std::thread thread;
};

NetworkThread::NetworkThread(Inbox& inbox, NetworkSettings settings)
    : state_(std::make_unique<State>(inbox, std::move(settings))) {
    // Set before the thread starts, so the network thread never sees it change. The clock's
    // starting point does not matter, since only differences are used.
    if (!state_->settings.clock) {
        state_->settings.clock = [] {
            return std::chrono::duration_cast<std::chrono::milliseconds>(
                       std::chrono::steady_clock::now().time_since_epoch())
                .count();
        };
    }
    state_->thread = std::thread([s = state_.get()] {
        // Handlers catch nothing on purpose: the library throws nowhere on this thread, and an exception
        // from asio itself (out of memory) would leave nothing worth saving.
        s->io.run();
    });
}

// The abort is posted because the connection belongs to the network thread, and it is posted
// before the work guard goes so that run() cannot return without executing it. Once the cancelled
// handlers have completed, run() ends and the join succeeds; the raw state pointers in the lambdas
// stay valid until then.
NetworkThread::~NetworkThread() {
    asio::post(state_->io, [s = state_.get()] {
        if (s->current) {
            s->current->Abort();
            s->current.reset();
        }
    });
    state_->work.reset();
    state_->thread.join();
}

void NetworkThread::Connect(uint64_t generation, std::string host, uint16_t port) {
    asio::post(state_->io, [s = state_.get(), generation, host = std::move(host), port] {
        if (s->current) {
            // Without this the old connection's handlers would keep it alive and reporting. Its
            // generation gets no terminal item if it was still running.
            s->current->Abort();
        }
        s->current = std::make_shared<Connection>(s->io, s->inbox, s->settings, generation);
        s->current->Start(host, port);
    });
}

void NetworkThread::Disconnect(uint64_t generation) {
    // The generation is compared when the lambda runs, so a Connect posted earlier has already
    // taken effect.
    asio::post(state_->io, [s = state_.get(), generation] {
        if (Connection* c = s->Current(generation)) {
            c->Disconnect();
        }
    });
}

void NetworkThread::Send(uint64_t generation, std::vector<uint8_t> frame) {
    // Mutable, because otherwise the captured frame would be const and the move below would copy
    // it.
    asio::post(state_->io, [s = state_.get(), generation, frame = std::move(frame)]() mutable {
        if (Connection* c = s->Current(generation)) {
            c->Send(std::move(frame));
        }
    });
}

void NetworkThread::StartPings(uint64_t generation, std::chrono::milliseconds interval) {
    asio::post(state_->io, [s = state_.get(), generation, interval] {
        if (Connection* c = s->Current(generation)) {
            c->StartPings(interval);
        }
    });
}

void NetworkThread::StopPings(uint64_t generation) {
    asio::post(state_->io, [s = state_.get(), generation] {
        if (Connection* c = s->Current(generation)) {
            c->StopPings();
        }
    });
}

}  // namespace gs::detail
