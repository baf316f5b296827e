/*
 * Speaks the framed wire protocol over one blocking TCP socket, so that a test can send a request
 * and wait for a particular answer. Bytes go from the socket through ReadMore into reader_, which
 * cuts them into frames for WaitFor. Frames that a wait doesn't want go to kept_, and later waits
 * look there first, so nothing is lost when answers arrive in another order than the test asks for
 * them. Once closed_ is set no more is read from the socket, but frames already buffered can still
 * be returned.
 */
#include "tests/gameroom/LoopbackClient.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>

namespace server::game::test {

bool IsExtension(const gs::Frame& frame, const std::string& cmd) {
    return frame.op == gs::ToWire(gs::ServerOp::ExtensionResponse) && frame.params.GetUtfString("c").ValueOr("") == cmd;
}

// A failed connect or a missing handshake answer doesn't throw; it leaves closed_ set, which
// IsConnected reports.
LoopbackClient::LoopbackClient(uint16_t port) {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (fd_ < 0 || ::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        closed_ = true;
        return;
    }
    // Without TCP_NODELAY the system may hold back small frames to join them, which would slow the
    // exchange.
    int one = 1;
    ::setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    Send(gs::ClientOp::Handshake, gs::Params().SetUtfString("v", "1").SetUtfString("cl", "gameroom-test 1"));
    if (!WaitFor([](const gs::Frame& f) { return f.op == gs::ToWire(gs::ServerOp::HandshakeOk); })) closed_ = true;
}

LoopbackClient::~LoopbackClient() { Drop(); }

// Setting fd_ to -1 lets the destructor follow an earlier Drop without closing the same descriptor
// number twice.
void LoopbackClient::Drop() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    closed_ = true;
}

void LoopbackClient::Send(gs::ClientOp op, const gs::Params& params) {
    auto frame = gs::EncodeFrame(gs::ToWire(op), params);
    if (!frame) throw std::runtime_error("test frame does not encode: " + frame.Error().reason);
    size_t done = 0;
    // send may take only part of the frame, so the loop continues from done. MSG_NOSIGNAL turns a
    // write to a closed connection into an error instead of a signal that would end the test
    // process.
    while (fd_ >= 0 && done < frame->size()) {
        const ssize_t n = ::send(fd_, frame->data() + done, frame->size() - done, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            closed_ = true;
            return;
        }
        done += static_cast<size_t>(n);
    }
}

void LoopbackClient::Extension(const std::string& cmd, const gs::Params& params, int32_t roomId) {
    Send(gs::ClientOp::Extension, gs::Params().SetUtfString("c", cmd).SetInt("r", roomId).SetParams("p", params));
}

void LoopbackClient::SetVariables(const gs::Params& vars) {
    Send(gs::ClientOp::SetUserVars, gs::Params().SetParams("vars", vars));
}

// False means time-out, closed connection or interrupted poll; WaitFor tells them apart by closed_
// and the deadline.
bool LoopbackClient::ReadMore(std::chrono::milliseconds timeout) {
    if (fd_ < 0 || closed_) return false;
    pollfd p{fd_, POLLIN, 0};
    if (::poll(&p, 1, static_cast<int>(timeout.count())) <= 0) return false;
    uint8_t buffer[65536];
    const ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
    if (n <= 0) {
        closed_ = true;
        return false;
    }
    reader_.Append(std::span<const uint8_t>(buffer, static_cast<size_t>(n)));
    return true;
}

std::optional<gs::Frame> LoopbackClient::Next(std::chrono::milliseconds timeout) {
    return WaitFor([](const gs::Frame&) { return true; }, timeout);
}

std::optional<gs::Frame> LoopbackClient::WaitFor(const std::function<bool(const gs::Frame&)>& matches,
                                                 std::chrono::milliseconds timeout) {
    for (auto it = kept_.begin(); it != kept_.end(); ++it) {
        if (matches(*it)) {
            gs::Frame frame = std::move(*it);
            kept_.erase(it);
            return frame;
        }
    }
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        // Buffered frames are used up before the socket is read again, because one recv can bring
        // several.
        gs::Frame frame;
        const auto status = reader_.Next(frame);
        if (status == gs::FrameReader::Status::Frame) {
            if (matches(frame)) return frame;
            kept_.push_back(std::move(frame));
            continue;
        }
        if (status == gs::FrameReader::Status::Error) return std::nullopt;
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        // The cast cuts toward zero, so a deadline passed by less than a millisecond still gives
        // one poll. That is how a zero time-out picks up bytes already waiting.
        if (left.count() < 0 || !ReadMore(std::max(left, std::chrono::milliseconds(0)))) {
            if (std::chrono::steady_clock::now() >= deadline || closed_) return std::nullopt;
        }
    }
}

std::optional<gs::Params> LoopbackClient::WaitExtension(const std::string& cmd, std::chrono::milliseconds timeout) {
    auto frame = WaitFor([&](const gs::Frame& f) { return IsExtension(f, cmd); }, timeout);
    if (!frame) return std::nullopt;
    // A response without "p" gives empty Params, so nullopt is left to mean that no such response
    // came.
    return frame->params.GetParams("p").ValueOr(gs::Params());
}

}  // namespace server::game::test
