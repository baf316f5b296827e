#include "server/net/Session.h"

#include <algorithm>
#include <asio/co_spawn.hpp>
#include <asio/detached.hpp>
#include <asio/write.hpp>
#include <exception>

#include "platform/gameserver/Ops.h"
#include "server/net/Await.h"
#include "server/net/Log.h"
#include "server/net/Server.h"

namespace server::net {

namespace {

constexpr size_t kMaxBuffersPerWrite = 64;

}  // namespace

SharedBytes EncodeShared(uint32_t op, const gs::Params& params) {
    auto bytes = std::make_shared<std::vector<uint8_t>>();
    if (auto encoded = gs::AppendFrame(op, params, *bytes); !encoded) {
        LogError("cannot encode a frame of op " + std::to_string(op) + ": " + encoded.Error().reason);
        return nullptr;
    }
    return bytes;
}

Session::Session(asio::ip::tcp::socket socket, Server& server, uint64_t id)
    : socket_(std::move(socket)),
      server_(server),
      config_(server.Config()),
      id_(id),
      reader_(std::min(server.Config().maxFrameBeforeLogin, server.Config().maxFrame)),
      tokens_(server.Config().burst) {
    asio::error_code ec;
    auto endpoint = socket_.remote_endpoint(ec);
    address_ = ec ? std::string("?") : endpoint.address().to_string();
    remote_ = ec ? address_ : address_ + ":" + std::to_string(endpoint.port());
    socket_.set_option(asio::ip::tcp::no_delay(true), ec);
    opened_ = lastReceived_ = refilled_ = refusalWindow_ = Clock::now();
}

Session::~Session() = default;

void Session::Start() {
    auto self = shared_from_this();
    asio::co_spawn(
        socket_.get_executor(), [self]() { return self->ReadLoop(); }, asio::detached);
}

void Session::SetUser(User* user) {
    user_ = user;
    // An anonymous session may call only the sign-in commands, whose frames are all small.
    const bool account = user != nullptr && !user->IsGuest();
    reader_.SetMaxLength(account ? config_.maxFrame : std::min(config_.maxFrameBeforeLogin, config_.maxFrame));
}

bool Session::FrameOverdue(Clock::time_point now, Clock::duration limit) const {
    return frameStarted_ && now - *frameStarted_ > limit;
}

void Session::Send(uint32_t op, const gs::Params& params) { SendEncoded(EncodeShared(op, params)); }

void Session::Send(gs::ServerOp op, const gs::Params& params) { Send(gs::ToWire(op), params); }

void Session::SendEncoded(SharedBytes bytes) {
    if (!bytes || aborted_ || closing_) {
        return;
    }
    queuedBytes_ += bytes->size();
    if (queuedBytes_ > config_.maxOutboundBytes) {
        LogWarn("session " + std::to_string(id_) + " (" + remote_ + ") does not read its frames; dropped");
        Abort();
        return;
    }
    queue_.push_back(std::move(bytes));
    if (framesInFlight_ == 0) {
        StartWrite();
    }
}

void Session::StartWrite() {
    if (aborted_) {
        return;
    }
    if (queue_.empty()) {
        if (closing_) {
            // Everything is out: tell the peer we are done; the reader cuts when it answers.
            asio::error_code ec;
            socket_.shutdown(asio::ip::tcp::socket::shutdown_send, ec);
        }
        return;
    }
    framesInFlight_ = std::min(queue_.size(), kMaxBuffersPerWrite);
    writing_.clear();
    for (size_t i = 0; i < framesInFlight_; ++i) {
        writing_.push_back(asio::buffer(*queue_[i]));
    }
    asio::async_write(socket_, writing_,
                      [self = shared_from_this()](const asio::error_code& error, size_t) { self->OnWritten(error); });
}

void Session::OnWritten(const asio::error_code& error) {
    const size_t written = std::exchange(framesInFlight_, 0);
    if (error) {
        Abort();
        return;
    }
    for (size_t i = 0; i < written && !queue_.empty(); ++i) {
        queuedBytes_ -= queue_.front()->size();
        queue_.pop_front();
    }
    StartWrite();
}

void Session::SendError(uint32_t op, const std::string& text) {
    gs::Params error;
    error.SetInt("op", static_cast<int32_t>(op)).SetUtfString("e", text);
    Send(gs::ServerOp::Error, error);
}

void Session::Disconnect(const std::string& reason) {
    if (closing_ || aborted_) {
        return;
    }
    gs::Params params;
    params.SetUtfString("reason", reason);
    SendEncoded(EncodeShared(gs::ToWire(gs::ServerOp::Disconnect), params));
    closing_ = true;
    closingSince_ = Clock::now();
    // Nothing more is read: what is buffered of an unfinished frame goes now, not at the end of the grace.
    reader_.Release();
    frameStarted_.reset();
    if (framesInFlight_ == 0) {
        StartWrite();  // nothing was queued (the frame did not encode): finish the close now
    }
    server_.OnSessionClosing(*this);
}

void Session::Abort() {
    if (aborted_) {
        return;
    }
    aborted_ = true;
    asio::error_code ec;
    socket_.shutdown(asio::ip::tcp::socket::shutdown_both, ec);
    socket_.close(ec);
}

bool Session::Admit(uint32_t op) {
    const Clock::time_point now = Clock::now();
    const double elapsed = std::chrono::duration<double>(now - refilled_).count();
    refilled_ = now;
    tokens_ = std::min(config_.burst, tokens_ + elapsed * config_.messagesPerSecond);
    if (tokens_ >= 1.0) {
        tokens_ -= 1.0;
        return true;
    }
    if (now - refusalWindow_ >= std::chrono::seconds(1)) {
        refusalWindow_ = now;
        refusedThisSecond_ = 0;
    }
    if (++refusedThisSecond_ == 1) {
        // One error per second is enough for the client to know; more would only feed the flood.
        SendError(op, "Rate limit exceeded");
    }
    if (refusedThisSecond_ >= config_.kickAfterRefused) {
        LogWarn("session " + std::to_string(id_) + " (" + remote_ + ") floods; kicked");
        Disconnect("kick");
    }
    return false;
}

bool Session::HandleHandshake(const gs::Frame& frame) {
    if (frame.op != gs::ToWire(gs::ClientOp::Handshake)) {
        Disconnect("protocol");
        return false;
    }
    auto version = frame.params.GetUtfString("v");
    if (!version || *version != gs::kProtocolVersion) {
        SendError(frame.op, "unsupported protocol version");
        Disconnect("protocol");
        return false;
    }
    handshaken_ = true;
    gs::Params ok;
    ok.SetUtfString("v", gs::kProtocolVersion)
        .SetUtfString("srv", config_.serverName)
        .SetInt("max", static_cast<int32_t>(config_.maxFrame));
    Send(gs::ServerOp::HandshakeOk, ok);
    return true;
}

asio::awaitable<void> Session::ReadLoop() {
    auto self = shared_from_this();
    try {
        for (;;) {
            auto [ec, n] = co_await socket_.async_read_some(asio::buffer(readBuffer_), kAsTuple);
            if (ec || aborted_) {
                break;
            }
            if (closing_) {
                continue;  // waiting for the peer to close; what it still sends is dropped
            }
            const Clock::time_point now = Clock::now();
            lastReceived_ = now;
            reader_.Append(std::span<const uint8_t>(readBuffer_.data(), n));
            if (!frameStarted_) {
                frameStarted_ = now;  // the first byte of a new frame came with this read
            }
            gs::Frame frame;
            while (IsOpen()) {
                auto status = reader_.Next(frame);
                if (status == gs::FrameReader::Status::NeedMore) {
                    if (reader_.Buffered() == 0) {
                        frameStarted_.reset();
                    }
                    break;
                }
                if (status == gs::FrameReader::Status::Frame) {
                    // What remains buffered, if anything, is the start of the next frame: it came now.
                    frameStarted_ = now;
                }
                if (status == gs::FrameReader::Status::Error) {
                    LogInfo("session " + std::to_string(id_) + " (" + remote_ + ") sent a malformed frame (" +
                            reader_.Error().reason + "); closed");
                    Disconnect("protocol");
                    break;
                }
                if (!handshaken_) {
                    HandleHandshake(frame);
                    continue;
                }
                if (!Admit(frame.op)) {
                    continue;
                }
                if (server_.IsAsync(*this, frame)) {
                    co_await server_.HandleAsync(self, std::move(frame));
                } else {
                    server_.Handle(*this, frame);
                }
            }
        }
    } catch (const std::exception& e) {
        LogError("session " + std::to_string(id_) + ": " + e.what());
    }
    Abort();
    server_.OnSessionEnded(*this);
}

}  // namespace server::net
