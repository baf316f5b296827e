/*
 * Connects to a server on the loopback address and exchanges protocol frames with it, with
 * blocking calls that have a timeout. Bytes from the socket go through ReadMore into the frame
 * reader, and WaitMatch takes frames out of it; those that do not match are put into kept_, where
 * later waits look first. Tests can therefore wait for frames in another order than they arrive.
 * The other waits are built on WaitMatch, except WaitClosed, which reads until the peer closes. A
 * failed connection does not throw but sets closed_.
 */
#include "tests/server/TestClient.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>
#include <utility>

namespace server::test {

TestClient::TestClient(uint16_t port, bool handshake, int receiveBufferBytes) {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // Set before connecting, because TCP agrees on its window scaling while the connection is
    // made. Zero or less leaves the system's default.
    if (fd_ >= 0 && receiveBufferBytes > 0) {
        ::setsockopt(fd_, SOL_SOCKET, SO_RCVBUF, &receiveBufferBytes, sizeof receiveBufferBytes);
    }
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // A socket that was created but could not connect stays in fd_, and the destructor closes it.
    if (fd_ < 0 || ::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        closed_ = true;
        return;
    }
    // Turns off the delay that collects small writes, so short frames leave at once.
    int one = 1;
    ::setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    // Without the handshake the connection is left untouched, and the caller decides what the
    // first bytes are.
    if (handshake) {
        gs::Params hello;
        hello.SetUtfString("v", "1").SetUtfString("cl", "test-client 1");
        Send(gs::ClientOp::Handshake, hello);
        if (!WaitFor(gs::ServerOp::HandshakeOk)) {
            closed_ = true;
        }
    }
}

TestClient::~TestClient() {
    if (fd_ >= 0) {
        ::close(fd_);
    }
}

void TestClient::Close() {
    if (fd_ >= 0) {
        ::close(fd_);
        // Resetting the descriptor keeps the destructor from closing the same number again, which
        // by then could belong to another socket.
        fd_ = -1;
    }
    closed_ = true;
}

// The source is left with -1, so its destructor does not close the socket that now belongs to this
// object. Partly read data and kept frames move along.
TestClient::TestClient(TestClient&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)),
      closed_(other.closed_),
      reader_(std::move(other.reader_)),
      kept_(std::move(other.kept_)) {}

void TestClient::SendRaw(const std::vector<uint8_t>& bytes) {
    size_t done = 0;
    while (fd_ >= 0 && done < bytes.size()) {
        // A send may take only part of the bytes, so the loop goes on from where it stopped.
        // MSG_NOSIGNAL turns a write to a closed peer into an error instead of a signal that would
        // end the test process.
        ssize_t n = ::send(fd_, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            // A failed send is not reported to the caller; it shows in closed_, and later reads
            // return at once.
            closed_ = true;
            return;
        }
        done += static_cast<size_t>(n);
    }
}

void TestClient::Send(gs::ClientOp op, const gs::Params& params) {
    auto frame = gs::EncodeFrame(gs::ToWire(op), params);
    if (!frame) {
        // A frame that cannot be encoded is a mistake in the test, so it throws instead of
        // returning a result.
        throw std::runtime_error("test frame does not encode: " + frame.Error().reason);
    }
    SendRaw(*frame);
}

// Waits for data and does at most one read. False can mean a timeout, a failed poll or a closed
// connection; only closed_ tells the last one apart.
bool TestClient::ReadMore(std::chrono::milliseconds timeout) {
    if (fd_ < 0 || closed_) {
        return false;
    }
    pollfd p{fd_, POLLIN, 0};
    int ready = ::poll(&p, 1, static_cast<int>(timeout.count()));
    if (ready <= 0) {
        return false;
    }
    uint8_t buffer[65536];
    ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
    // Zero bytes mean that the peer closed the connection in order, and a negative count is an
    // error. Both end the reading.
    if (n <= 0) {
        closed_ = true;
        return false;
    }
    // The bytes may end in the middle of a frame; the reader holds the rest until more arrives.
    reader_.Append(std::span<const uint8_t>(buffer, static_cast<size_t>(n)));
    return true;
}

std::optional<gs::Frame> TestClient::Next(std::chrono::milliseconds timeout) {
    return WaitMatch([](const gs::Frame&) { return true; }, timeout);
}

// Returns the first matching frame, looking at kept frames before new ones, and removes it. Frames
// passed over stay in kept_ in the order they arrived.
std::optional<gs::Frame> TestClient::WaitMatch(const std::function<bool(const gs::Frame&)>& matches,
                                               std::chrono::milliseconds timeout) {
    for (auto it = kept_.begin(); it != kept_.end(); ++it) {
        if (matches(*it)) {
            gs::Frame frame = std::move(*it);
            kept_.erase(it);
            return frame;
        }
    }
    // Fixed once for the whole wait, so a steady flow of other frames cannot prolong it.
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        gs::Frame frame;
        switch (reader_.Next(frame)) {
            case gs::FrameReader::Status::Frame:
                if (matches(frame)) {
                    return frame;
                }
                kept_.push_back(std::move(frame));
                continue;
            case gs::FrameReader::Status::Error:
                throw std::runtime_error("server sent a malformed frame: " + reader_.Error().reason);
            // This break leaves only the switch and goes on to read more, while the continue above
            // takes the next buffered frame first. Buffered frames are thus examined even with a
            // timeout of zero.
            case gs::FrameReader::Status::NeedMore:
                break;
        }
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0 || !ReadMore(left)) {
            return std::nullopt;
        }
    }
}

std::optional<gs::Frame> TestClient::WaitFor(gs::ServerOp op, const std::function<bool(const gs::Frame&)>& predicate,
                                             std::chrono::milliseconds timeout) {
    // An empty predicate accepts any frame with the right operation code.
    return WaitMatch([&](const gs::Frame& f) { return f.op == gs::ToWire(op) && (!predicate || predicate(f)); },
                     timeout);
}

std::optional<gs::Params> TestClient::WaitExtension(const std::string& cmd, std::chrono::milliseconds timeout) {
    auto frame = WaitFor(
        gs::ServerOp::ExtensionResponse,
        [&](const gs::Frame& f) { return f.params.GetUtfString("c").ValueOr("") == cmd; }, timeout);
    if (!frame) {
        return std::nullopt;
    }
    // An answer without "p" becomes empty parameters, so that nullopt is left to mean that no
    // answer came.
    return frame->params.GetParams("p").ValueOr(gs::Params());
}

// Looks without consuming: a frame that is found goes back to the front of kept_, where a later
// wait for it succeeds.
bool TestClient::Received(gs::ServerOp op, std::chrono::milliseconds timeout) {
    auto frame = WaitFor(op, {}, timeout);
    if (frame) {
        kept_.push_front(std::move(*frame));
        return true;
    }
    return false;
}

bool TestClient::Sync() {
    // Each ping carries a new number and only the pong with the same number counts, so a late pong
    // from an earlier call is not mistaken for this one. Other frames read on the way are kept.
    const int64_t mark = nextSync_++;
    gs::Params ping;
    ping.SetLong("t", mark);
    Send(gs::ClientOp::Ping, ping);
    return WaitFor(gs::ServerOp::Pong, [&](const gs::Frame& f) { return f.params.GetLong("t").ValueOr(-1) == mark; })
        .has_value();
}

bool TestClient::WaitClosed(std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!closed_) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            return false;
        }
        // A failed read is a timeout only if the connection is still open; otherwise the loop goes
        // on to collect the last frames and then ends.
        if (!ReadMore(left) && !closed_) {
            return false;
        }
        gs::Frame frame;
        // Frames that came just before the close are kept, so a test can still look at a farewell
        // message afterwards.
        while (reader_.Next(frame) == gs::FrameReader::Status::Frame) {
            kept_.push_back(std::move(frame));
        }
    }
    return true;
}

// Hands over the frames read so far and empties the list. It does not read from the socket.
std::vector<gs::Frame> TestClient::TakeKept() {
    std::vector<gs::Frame> frames(std::make_move_iterator(kept_.begin()), std::make_move_iterator(kept_.end()));
    kept_.clear();
    return frames;
}

std::optional<gs::Frame> TestClient::Login(const std::string& zone, const std::string& user,
                                           const std::string& password) {
    gs::Params login;
    login.SetUtfString("zn", zone).SetUtfString("un", user).SetUtfString("pw", password).SetParams("p", {});
    Send(gs::ClientOp::Login, login);
    // Either answer ends the wait, so a refused login returns at once instead of running into the
    // timeout. The caller has to check which one came.
    return WaitMatch(
        [](const gs::Frame& f) {
            return f.op == gs::ToWire(gs::ServerOp::LoginOk) || f.op == gs::ToWire(gs::ServerOp::LoginError);
        },
        kWait);
}

// Sends without waiting, for requests whose answer is awaited later or not at all.
void TestClient::Extension(const std::string& cmd, const gs::Params& params, int32_t roomId) {
    gs::Params request;
    request.SetUtfString("c", cmd).SetInt("r", roomId).SetParams("p", params);
    Send(gs::ClientOp::Extension, request);
}

// The answer is matched by the command name alone. An unread earlier answer to the same command
// would be returned first.
std::optional<gs::Params> TestClient::Call(const std::string& cmd, const gs::Params& params) {
    Extension(cmd, params);
    return WaitExtension(cmd);
}

}  // namespace server::test
