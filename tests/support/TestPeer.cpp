/*
 * Runs a small game server on the loopback address for tests. One peer thread runs the io_context;
 * each connection becomes a Session that splits its input into frames, replies to handshakes,
 * logins and pings as Options say, and passes each decoded frame to State::Record. Record stores
 * it under the mutex, wakes waiting tests and calls the responder. Calls that send or close are
 * posted to the peer thread, so sessions need no lock; the mutex covers just the frames, the
 * connection count and the responder.
 */
#include "tests/support/TestPeer.h"

#include <array>
#include <asio.hpp>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <thread>

#include "platform/gameserver/Codec.h"

namespace gs::test {

namespace {

// Declared early because State holds shared pointers to sessions, while the bodies of Session use
// State's members.
class Session;

}  // namespace

struct TestPeer::State {
    // Port 0 lets the system choose a free port, which Port() reports, so peers running in
    // parallel do not collide. io has to be declared before work and acceptor, since members are
    // built in that order.
    explicit State(Options peerOptions)
        : options(std::move(peerOptions)),
          work(asio::make_work_guard(io)),
          acceptor(io, asio::ip::tcp::endpoint(asio::ip::make_address("127.0.0.1"), 0)) {}

    void Accept();
    void Record(int client, Frame frame, TestPeer& owner);

    Options options;
    asio::io_context io;
    // Keeps io.run() from returning while no operation is pending; the destructor releases it.
    asio::executor_work_guard<asio::io_context::executor_type> work;
    asio::ip::tcp::acceptor acceptor;
    std::map<int, std::shared_ptr<Session>> sessions;  // peer thread only
    TestPeer* owner = nullptr;

    mutable std::mutex mutex;  // guards what the test's thread reads
    mutable std::condition_variable changed;
    std::vector<ReceivedFrame> frames;
    // Counts connections ever accepted and doubles as the next id, so the first client is 0 and
    // ids are not reused after a close.
    size_t accepted = 0;
    std::function<void(TestPeer&, const ReceivedFrame&)> responder;

    std::thread thread;
};

namespace {

// One connection, used on the peer thread. Each pending read or write holds a shared pointer to
// it, so it stays alive until its last handler has run, even once it is gone from the sessions
// map.
class Session : public std::enable_shared_from_this<Session> {
  public:
    Session(TestPeer::State& state, asio::ip::tcp::socket socket, int id)
        : state_(state), socket_(std::move(socket)), id_(id) {}

    void Start() { Read(); }

    void Send(std::vector<uint8_t> bytes) {
        if (closed_) {
            return;
        }
        queue_.push_back(std::move(bytes));
        // The front of the queue is the buffer being written. Only a queue that was empty starts a
        // write; otherwise the running write's handler carries on with the next buffer. Two writes
        // at once could mix their bytes on the socket.
        if (queue_.size() == 1) {
            Write();
        }
    }

    void SendFrame(uint32_t op, const Params& params) {
        auto frame = EncodeFrame(op, params);
        if (frame) {
            Send(std::move(*frame));
        }
    }

    // Closes once everything queued is written.
    void CloseAfterWrites() {
        closeAfterWrites_ = true;
        if (queue_.empty()) {
            Close();
        }
    }

    // May be called repeatedly: handlers cut off by the close come back with an error and call it
    // again. Buffers still queued are dropped, and later Sends return early.
    void Close() {
        if (closed_) {
            return;
        }
        closed_ = true;
        asio::error_code ignored;
        socket_.shutdown(asio::ip::tcp::socket::shutdown_both, ignored);
        socket_.close(ignored);
    }

  private:
    void Read() {
        socket_.async_read_some(asio::buffer(buffer_), [self = shared_from_this()](asio::error_code ec, size_t n) {
            if (ec || self->closed_) {
                self->Close();
                return;
            }
            self->reader_.Append(std::span<const uint8_t>(self->buffer_.data(), n));
            Frame frame;
            // One read can bring several frames or part of one, so frames are taken until the
            // reader needs more bytes. closed_ is tested each time because handling a frame can
            // close the session.
            while (!self->closed_) {
                auto status = self->reader_.Next(frame);
                if (status == FrameReader::Status::NeedMore) {
                    break;
                }
                // No new read is started after a protocol error. The Disconnect frame still goes
                // out, since the close waits for the queue and the write handler keeps the session
                // alive.
                if (status == FrameReader::Status::Error) {
                    Params reason;
                    reason.SetUtfString("reason", "protocol");
                    self->SendFrame(ToWire(ServerOp::Disconnect), reason);
                    self->CloseAfterWrites();
                    return;
                }
                self->OnFrame(std::move(frame));
            }
            if (!self->closed_) {
                self->Read();
            }
        });
    }

    // A handshake or login mode that is neither the answering nor the refusing one gets no reply,
    // but the frame is still recorded, so a test can see what a client does when the server is
    // silent.
    void OnFrame(Frame frame) {
        const TestPeer::Options& options = state_.options;
        const auto op = static_cast<ClientOp>(frame.op);
        if (op == ClientOp::Handshake && options.handshake == TestPeer::Handshake::Answer) {
            Params ok;
            ok.SetUtfString("v", kProtocolVersion)
                .SetUtfString("srv", options.serverName)
                .SetInt("max", options.maxFrameLength);
            SendFrame(ToWire(ServerOp::HandshakeOk), ok);
        } else if (op == ClientOp::Handshake && options.handshake == TestPeer::Handshake::Refuse) {
            Params error;
            error.SetInt("op", 1).SetUtfString("e", "unsupported protocol version");
            SendFrame(ToWire(ServerOp::Error), error);
            CloseAfterWrites();
        } else if (op == ClientOp::Login && options.logins == TestPeer::Logins::Accept) {
            Params ok;
            ok.SetUtfString("zn", frame.params.GetUtfString("zn").ValueOr(""))
                .SetUtfString("un", frame.params.GetUtfString("un").ValueOr(""))
                .SetInt("uid", TestPeer::UserIdOf(id_))
                .SetParams("p", Params());
            SendFrame(ToWire(ServerOp::LoginOk), ok);
        } else if (op == ClientOp::Login && options.logins == TestPeer::Logins::Refuse) {
            Params error;
            error.SetUtfString("e", options.loginError).SetInt("ec", options.loginErrorCode);
            SendFrame(ToWire(ServerOp::LoginError), error);
        } else if (op == ClientOp::Ping && options.answerPings) {
            Params pong;
            // The client's own value is echoed, or 0 if the ping has none.
            pong.SetLong("t", frame.params.GetLong("t").ValueOr(0));
            SendFrame(ToWire(ServerOp::Pong), pong);
        }
        // Comes last because it moves the frame away. Built-in replies are thus queued ahead of
        // whatever the responder pushes.
        state_.Record(id_, std::move(frame), *state_.owner);
    }

    void Write() {
        // The buffer must stay in place until the write completes, so it is popped in the handler.
        // Appending to a deque leaves references to its elements valid, so Send may add more
        // meanwhile.
        asio::async_write(socket_, asio::buffer(queue_.front()),
                          [self = shared_from_this()](asio::error_code ec, size_t) {
                              if (ec) {
                                  self->Close();
                                  return;
                              }
                              self->queue_.pop_front();
                              if (!self->queue_.empty()) {
                                  self->Write();
                              } else if (self->closeAfterWrites_) {
                                  self->Close();
                              }
                          });
    }

    TestPeer::State& state_;
    asio::ip::tcp::socket socket_;
    int id_;
    FrameReader reader_;
    std::array<uint8_t, 16384> buffer_{};
    std::deque<std::vector<uint8_t>> queue_;
    bool closed_ = false;
    bool closeAfterWrites_ = false;
};

}  // namespace

void TestPeer::State::Accept() {
    acceptor.async_accept([this](asio::error_code ec, asio::ip::tcp::socket socket) {
        if (ec) {
            return;  // the acceptor was closed
        }
        int id;
        {
            std::lock_guard lock(mutex);
            // The count can be seen before the session is in the map. A push made on the strength
            // of it still arrives, because it is posted to this thread and runs after this
            // handler.
            id = static_cast<int>(accepted++);
        }
        auto session = std::make_shared<Session>(*this, std::move(socket), id);
        sessions[id] = session;
        session->Start();
        changed.notify_all();
        // Each accept takes one connection, so the next is requested here.
        Accept();
    });
}

// Runs on the peer thread. The responder is copied under the lock but called after its release, so
// it may call Frames, Push or SetResponder without deadlock. It must not wait for further frames:
// no input is read until it returns.
void TestPeer::State::Record(int client, Frame frame, TestPeer& peer) {
    ReceivedFrame received;
    std::function<void(TestPeer&, const ReceivedFrame&)> respond;
    {
        std::lock_guard lock(mutex);
        // The size before the push is the frame's index, so indices start at 0 and follow arrival
        // order across clients.
        received = ReceivedFrame{frames.size(), client, frame.op, std::move(frame.params)};
        frames.push_back(received);
        respond = responder;
    }
    changed.notify_all();
    if (respond) {
        respond(peer, received);
    }
}

TestPeer::TestPeer() : TestPeer(Options()) {}

TestPeer::TestPeer(Options options) : state_(std::make_shared<State>(std::move(options))) {
    // The owner and the first accept are in place before the thread starts, so no handler can run
    // with a null owner.
    state_->owner = this;
    state_->Accept();
    state_->thread = std::thread([s = state_.get()] { s->io.run(); });
}

// The sockets are closed on the peer thread, where they are used. Closing them ends the pending
// accept and reads, and resetting the guard then lets run() return; without both, join would hang.
// After the join no handler can touch State.
TestPeer::~TestPeer() {
    asio::post(state_->io, [s = state_.get()] {
        asio::error_code ignored;
        s->acceptor.close(ignored);
        for (auto& [id, session] : s->sessions) {
            session->Close();
        }
        s->sessions.clear();
    });
    state_->work.reset();
    state_->thread.join();
}

uint16_t TestPeer::Port() const { return state_->acceptor.local_endpoint().port(); }

std::vector<ReceivedFrame> TestPeer::Frames() const {
    std::lock_guard lock(state_->mutex);
    return state_->frames;
}

// Scans from the first frame on every wake-up, so a frame that arrived before the call matches at
// once and the earliest match wins. Gives nullopt on timeout. The predicate runs with the mutex
// held, so it must not call methods of the peer that lock it.
std::optional<ReceivedFrame> TestPeer::WaitFor(const std::function<bool(const ReceivedFrame&)>& predicate,
                                               std::chrono::milliseconds timeout) const {
    std::optional<ReceivedFrame> found;
    std::unique_lock lock(state_->mutex);
    state_->changed.wait_for(lock, timeout, [&] {
        for (const ReceivedFrame& f : state_->frames) {
            if (predicate(f)) {
                found = f;
                return true;
            }
        }
        return false;
    });
    return found;
}

std::optional<ReceivedFrame> TestPeer::WaitForOp(ClientOp op, int client, std::chrono::milliseconds timeout) const {
    // A negative client accepts the frame from any connection.
    return WaitFor([&](const ReceivedFrame& f) { return f.op == ToWire(op) && (client < 0 || f.client == client); },
                   timeout);
}

// On timeout the result is what matched so far, which may be fewer than count; it can also be more
// if extra frames are already there.
std::vector<ReceivedFrame> TestPeer::WaitForCount(const std::function<bool(const ReceivedFrame&)>& predicate,
                                                  size_t count, std::chrono::milliseconds timeout) const {
    std::vector<ReceivedFrame> found;
    std::unique_lock lock(state_->mutex);
    state_->changed.wait_for(lock, timeout, [&] {
        // Each wake-up scans from the start again, so earlier matches must go or they would be
        // listed twice.
        found.clear();
        for (const ReceivedFrame& f : state_->frames) {
            if (predicate(f)) {
                found.push_back(f);
            }
        }
        return found.size() >= count;
    });
    return found;
}

// Includes clients that have since disconnected.
size_t TestPeer::ClientCount() const {
    std::lock_guard lock(state_->mutex);
    return state_->accepted;
}

bool TestPeer::WaitForClients(size_t count, std::chrono::milliseconds timeout) const {
    std::unique_lock lock(state_->mutex);
    return state_->changed.wait_for(lock, timeout, [&] { return state_->accepted >= count; });
}

void TestPeer::Push(int client, ServerOp op, const Params& params) { Push(client, ToWire(op), params); }

void TestPeer::Push(int client, uint32_t op, const Params& params) {
    auto frame = EncodeFrame(op, params);
    if (frame) {
        PushRaw(client, std::move(*frame));
    }
}

// Sends the bytes as they are, with no encoding, so a test can also send broken or partial frames.
// An id that was never accepted is ignored. Pushes from one thread keep their order, because they
// are posted to a single peer thread.
void TestPeer::PushRaw(int client, std::vector<uint8_t> bytes) {
    asio::post(state_->io, [s = state_.get(), client, bytes = std::move(bytes)]() mutable {
        auto it = s->sessions.find(client);
        if (it != s->sessions.end()) {
            it->second->Send(std::move(bytes));
        }
    });
}

// Closes at once rather than after the queued writes, so data pushed just before may not reach the
// client.
void TestPeer::CloseClient(int client) {
    asio::post(state_->io, [s = state_.get(), client] {
        auto it = s->sessions.find(client);
        if (it != s->sessions.end()) {
            it->second->Close();
        }
    });
}

// Applies to frames recorded from now on; a call already under way goes on with its own copy.
void TestPeer::SetResponder(std::function<void(TestPeer&, const ReceivedFrame&)> responder) {
    std::lock_guard lock(state_->mutex);
    state_->responder = std::move(responder);
}

Params MakeRoom(int32_t id, const std::string& name, const std::string& group, Params vars, int32_t userCount,
                int32_t maxUsers) {
    Params room;
    room.SetInt("id", id)
        .SetUtfString("n", name)
        .SetUtfString("g", group)
        .SetBool("game", true)
        .SetInt("max", maxUsers)
        .SetInt("uc", userCount)
        .SetInt("sc", 0)
        .SetParams("vars", std::move(vars));
    return room;
}

Params MakeUser(int32_t id, const std::string& name, bool player, Params vars) {
    Params user;
    user.SetInt("id", id).SetUtfString("n", name).SetBool("pl", player).SetParams("vars", std::move(vars));
    return user;
}

// Pumps before each check and looks at the clock afterwards, so the condition is tested at least
// once even with a timeout of zero.
bool PumpUntil(Client& client, const std::function<bool()>& condition, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (true) {
        client.Pump();
        if (condition()) {
            return true;
        }
        const auto now = std::chrono::steady_clock::now();
        if (now >= deadline) {
            return false;
        }
        // Wakes as soon as the network thread queues something; the cap only bounds a missed wake-up.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now);
        // With 30 ms left it waits at most 30 ms; with 5 s left, at most 100 ms before the
        // condition is tested again.
        client.WaitForEvents(std::min(left, std::chrono::milliseconds(100)));
    }
}

}  // namespace gs::test
