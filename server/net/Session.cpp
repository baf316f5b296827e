#include "server/net/Session.h"

#include <sys/socket.h>
#include <sys/uio.h>

#include <algorithm>
#include <array>
#include <asio/co_spawn.hpp>
#include <asio/detached.hpp>
#include <asio/post.hpp>
#include <asio/use_awaitable.hpp>
#include <cerrno>
#include <exception>
#include <optional>
#include <type_traits>

#include "platform/gameserver/Ops.h"
#include "server/net/Await.h"
#include "server/net/Lanes.h"
#include "server/net/Log.h"
#include "server/net/Server.h"

namespace server::net {

namespace {

// Buffers per send (the kernel takes up to IOV_MAX, 1024 on Linux).
constexpr size_t kMaxBuffersPerSend = 256;

// One read buffer per lane thread: a connection holds none while it waits for bytes.
std::array<uint8_t, 65536>& ReadBuffer() {
    thread_local std::array<uint8_t, 65536> buffer;
    return buffer;
}

}  // namespace

// The completion handler of the reader's wait for the core's thread (asio's handler of a coroutine that awaits
// an operation without results); kept here until the lane resumes the reader.
struct Session::ReadResume {
    using Handler = asio::detail::awaitable_handler<asio::any_io_executor>;
    std::optional<Handler> handler;
};

void Session::ReadResumeDelete::operator()(ReadResume* resume) const { delete resume; }

SharedBytes EncodeShared(uint32_t op, const gs::Params& params) {
    // Encoded into a buffer of the thread that is reused, then copied once into the shared bytes.
    thread_local std::vector<uint8_t> scratch;
    scratch.clear();
    if (auto encoded = gs::AppendFrame(op, params, scratch); !encoded) {
        LogError("cannot encode a frame of op " + std::to_string(op) + ": " + encoded.Error().reason);
        return {};
    }
    SharedBytes bytes = SharedBytes::Copy(scratch);
    if (scratch.capacity() > 65536) {
        std::vector<uint8_t>().swap(scratch);  // one large frame does not keep its buffer for ever
    }
    return bytes;
}

Session::Session(asio::ip::tcp::socket socket, Server& server, uint64_t id, Lane& lane)
    : socket_(std::move(socket)),
      server_(server),
      config_(server.Config()),
      id_(id),
      lane_(lane),
      reader_(std::min(server.Config().maxFrameBeforeLogin, server.Config().maxFrame)),
      maxFrameLength_(reader_.MaxLength()),
      tokens_(server.Config().burst) {
    asio::error_code ec;
    auto endpoint = socket_.remote_endpoint(ec);
    address_ = ec ? std::string("?") : endpoint.address().to_string();
    remote_ = ec ? address_ : address_ + ":" + std::to_string(endpoint.port());
    socket_.set_option(asio::ip::tcp::no_delay(true), ec);
    socket_.non_blocking(true, ec);
    opened_ = refilled_ = refusalWindow_ = Clock::now();
    lastReceived_ = opened_.time_since_epoch().count();
}

Session::~Session() = default;

void Session::ResumeOnLane() {
    if (resume_ && resume_->handler) {
        auto handler = std::move(*resume_->handler);
        resume_->handler.reset();
        asio::post(std::move(handler));  // on this lane's thread, after the batch
    }
}

void Session::HandleReadOnCore() {
    try {
        HandleSyncFrames(0);
        FinishFrames();
    } catch (const std::exception& e) {
        LogError("session " + std::to_string(id_) + ": " + e.what());
        Abort();
    }
    lane_.GatherResume(*this);
}

void Session::Start() {
    if (transport_) {
        return;  // nothing to read: the core's thread hands its frames in (Receive)
    }
    auto self = shared_from_this();
    asio::co_spawn(
        lane_.Io(), [self]() { return self->ReadLoop(); }, asio::detached);
}

void Session::SetUser(User* user) {
    user_ = user;
    // An anonymous session may call only the sign-in commands, whose frames are all small.
    const bool account = user != nullptr && !user->IsGuest();
    // The reader belongs to the lane's thread, which takes the new length before it cuts the next frames.
    maxFrameLength_ = account ? config_.maxFrame : std::min(config_.maxFrameBeforeLogin, config_.maxFrame);
}

bool Session::FrameOverdue(Clock::time_point now, Clock::duration limit) const {
    const Clock::rep started = frameStarted_;
    return started != 0 && now - Clock::time_point(Clock::duration(started)) > limit;
}

void Session::Send(uint32_t op, const gs::Params& params) { SendEncoded(EncodeShared(op, params)); }

void Session::Send(gs::ServerOp op, const gs::Params& params) { Send(gs::ToWire(op), params); }

void Session::SendEncoded(const SharedBytes& bytes) {
    if (!bytes || closing_ || aborted_) {
        return;
    }
    if (server_.OnCoreThread()) {
        // The usual way: into the lane's batch of this turn, which the lane's thread fans out.
        lane_.Gather(*this, bytes);
        return;
    }
    bool schedule = false;
    bool overflow = false;
    {
        std::lock_guard lock(outMutex_);
        if (closing_ || aborted_) {
            return;
        }
        if (unsentBytes_.fetch_add(bytes.size(), std::memory_order_relaxed) + bytes.size() >
            config_.maxOutboundBytes) {
            overflow = true;
        } else {
            queue_.push_back(bytes);
            schedule = !flushScheduled_ && !waitingWritable_;
            flushScheduled_ = flushScheduled_ || schedule;
        }
    }
    if (overflow) {
        LogWarn("session " + std::to_string(id_) + " (" + remote_ + ") does not read its frames; dropped");
        Abort();
        return;
    }
    if (schedule) {
        lane_.Schedule(shared_from_this());
    }
}

void Session::QueueOnLane(const SharedBytes& bytes) {
    if (aborted_) {
        return;
    }
    const size_t unsent = unsentBytes_.fetch_add(bytes.size(), std::memory_order_relaxed) + bytes.size();
    if (unsent > config_.maxOutboundBytes) {
        Shed();
        return;
    }
    sending_.push_back(bytes);
}

void Session::Shed() {
    // The slowest readers are shed here: what one reader lets pile up is bounded by max_outbound_bytes.
    LogWarn("session " + std::to_string(id_) + " (" + remote_ + ") does not read its frames; dropped");
    Abort();
    std::vector<SharedBytes>().swap(sending_);  // its backlog goes now, not when the session ends
    sendingFirst_ = 0;
    sentOfFirst_ = 0;
}

void Session::Flush() {
    {
        std::lock_guard lock(outMutex_);
        flushScheduled_ = false;
        if (waitingWritable_) {
            return;  // the socket is full; the wait for it sends everything
        }
        if (!queue_.empty()) {
            for (SharedBytes& bytes : queue_) {
                sending_.push_back(std::move(bytes));
            }
            queue_.clear();
            if (queue_.capacity() > kMaxBuffersPerSend) {
                std::vector<SharedBytes>().swap(queue_);
            }
        }
        closeAfterSending_ = closeAfterSending_ || closeAfterQueue_;
    }
    if (aborted_) {
        return;
    }
    if (transport_) {
        WriteToTransport();
        return;
    }
    if (sendingFirst_ == sending_.size()) {
        sending_.clear();
        sendingFirst_ = 0;
    } else if (sendingFirst_ >= kMaxBuffersPerSend && 2 * sendingFirst_ >= sending_.size()) {
        // A reader that keeps a backlog while it reads: what is sent leaves the front now and then, so the
        // queue does not grow by a handle per frame for as long as the backlog lasts.
        sending_.erase(sending_.begin(), sending_.begin() + static_cast<ptrdiff_t>(sendingFirst_));
        sendingFirst_ = 0;
    }
    while (sendingFirst_ < sending_.size()) {
        std::array<iovec, kMaxBuffersPerSend> iov;
        size_t count = 0;
        size_t asked = 0;
        for (size_t i = sendingFirst_; i < sending_.size() && count < iov.size(); ++i, ++count) {
            const size_t skip = i == sendingFirst_ ? sentOfFirst_ : 0;
            iov[count].iov_base = const_cast<uint8_t*>(sending_[i].data() + skip);
            iov[count].iov_len = sending_[i].size() - skip;
            asked += iov[count].iov_len;
        }
        msghdr message{};
        message.msg_iov = iov.data();
        message.msg_iovlen = count;
        const ssize_t sent = ::sendmsg(socket_.native_handle(), &message, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (sent < 0) {
            if (errno == EINTR) {
                continue;
            }
            if (errno == EAGAIN || errno == EWOULDBLOCK) {
                WaitWritable();
                return;
            }
            Abort();  // reset by the peer or similar: the reader sees the socket go
            return;
        }
        size_t left = static_cast<size_t>(sent);
        while (left > 0) {
            const size_t rest = sending_[sendingFirst_].size() - sentOfFirst_;
            if (left < rest) {
                sentOfFirst_ += left;
                break;
            }
            left -= rest;
            sending_[sendingFirst_] = SharedBytes();  // this reader's reference goes
            ++sendingFirst_;
            sentOfFirst_ = 0;
        }
        unsentBytes_.fetch_sub(static_cast<size_t>(sent), std::memory_order_relaxed);
        if (static_cast<size_t>(sent) < asked) {
            WaitWritable();
            return;
        }
    }
    sending_.clear();
    sendingFirst_ = 0;
    if (sending_.capacity() > kMaxBuffersPerSend) {
        std::vector<SharedBytes>().swap(sending_);  // a backlog once does not keep its memory while idle
    }
    if (closeAfterSending_ && !shutdownSent_) {
        // Everything is out: tell the peer we are done; the reader cuts when it answers.
        shutdownSent_ = true;
        asio::error_code ec;
        socket_.shutdown(asio::ip::tcp::socket::shutdown_send, ec);
    }
}

void Session::WaitWritable() {
    {
        std::lock_guard lock(outMutex_);
        waitingWritable_ = true;
    }
    socket_.async_wait(asio::socket_base::wait_write, [self = shared_from_this()](const asio::error_code& error) {
        {
            std::lock_guard lock(self->outMutex_);
            self->waitingWritable_ = false;
        }
        if (!error) {
            self->Flush();
        }
    });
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
    SharedBytes bytes = EncodeShared(gs::ToWire(gs::ServerOp::Disconnect), params);
    bool schedule = false;
    if (server_.OnCoreThread()) {
        // Behind everything gathered for it before; the lane shuts the sending side once it is out.
        if (bytes) {
            lane_.Gather(*this, bytes);
        }
        lane_.GatherClose(*this);
        closing_ = true;
    } else {
        std::lock_guard lock(outMutex_);
        if (bytes) {
            unsentBytes_.fetch_add(bytes.size(), std::memory_order_relaxed);
            queue_.push_back(std::move(bytes));
        }
        closing_ = true;
        closeAfterQueue_ = true;
        // Even with nothing queued a flush runs: it finishes the close.
        schedule = !flushScheduled_ && !waitingWritable_;
        flushScheduled_ = flushScheduled_ || schedule;
    }
    closingSince_ = Clock::now();
    // Nothing more is read: what is buffered of an unfinished frame goes now, not at the end of the grace.
    // The reader is the lane's, so it is emptied there (between two steps of the read loop, which cuts no
    // more once closing).
    frameStarted_ = 0;
    asio::post(lane_.Io(), [self = shared_from_this()] { self->reader_.Release(); });
    if (schedule) {
        lane_.Schedule(shared_from_this());
    }
    server_.OnSessionClosing(*this);
}

void Session::Abort() {
    if (aborted_.exchange(true)) {
        return;
    }
    if (lane_.OnThisThread()) {
        CloseSocket();
    } else {
        asio::post(lane_.Io(), [self = shared_from_this()] { self->CloseSocket(); });
    }
}

void Session::CloseStopped() {
    if (transport_) {
        if (!aborted_.exchange(true)) {
            EndTransport(true);
        }
        return;
    }
    aborted_ = true;
    CloseSocket();
    // A reader still waiting for the core's thread holds the session: the wait goes (its coroutine is
    // destroyed with the lane's io_context).
    if (resume_) {
        resume_->handler.reset();
    }
}

void Session::CloseSocket() {
    if (transport_) {
        EndTransport(false);
        return;
    }
    asio::error_code ec;
    socket_.shutdown(asio::ip::tcp::socket::shutdown_both, ec);
    socket_.close(ec);
}

// False drops the frame but need not close the connection. At 10 messages per second, a client
// with 0.4 tokens that waits 0.1 seconds has 1.4, gets its frame through and keeps 0.4.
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
    // With kickAfterRefused at 3, the third refusal inside one window disconnects.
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

bool Session::CutFrames(Clock::rep readAt) {
    // The length the core's thread last set (it rises after a login to an account).
    if (const uint32_t max = maxFrameLength_; max != reader_.MaxLength()) {
        reader_.SetMaxLength(max);
    }
    frames_.clear();
    malformed_ = false;
    for (;;) {
        gs::Frame frame;
        auto status = reader_.Next(frame);
        if (status == gs::FrameReader::Status::NeedMore) {
            if (reader_.Buffered() == 0) {
                frameStarted_ = 0;
            }
            return false;
        }
        if (status == gs::FrameReader::Status::Error) {
            malformed_ = true;
            return false;
        }
        // What remains buffered, if anything, is the start of the next frame: it came with the last read.
        frameStarted_ = readAt;
        const bool changesUser =
            frame.op == gs::ToWire(gs::ClientOp::Login) || frame.op == gs::ToWire(gs::ClientOp::Logout);
        frames_.push_back(std::move(frame));
        if (changesUser && reader_.Buffered() > 0) {
            // The frames behind a login or logout are cut once it is handled, with the length it leaves.
            return true;
        }
    }
}

asio::awaitable<void> Session::ReadLoop() {
    auto self = shared_from_this();
    const bool coreLane = &lane_.Io() == &server_.Io();
    Clock::rep readAt = 0;
    bool moreBuffered = false;  // bytes of the last read are still to be cut
    try {
        for (;;) {
            if (moreBuffered) {
                if (aborted_) {
                    break;
                }
                if (closing_) {
                    moreBuffered = false;
                    continue;
                }
                moreBuffered = CutFrames(readAt);
            } else {
                auto [ec] = co_await socket_.async_wait(asio::socket_base::wait_read, kAsTuple);
                if (ec || aborted_) {
                    break;
                }
                auto& buffer = ReadBuffer();
                asio::error_code readError;
                const size_t n = socket_.read_some(asio::buffer(buffer), readError);
                if (readError == asio::error::would_block || readError == asio::error::try_again ||
                    readError == asio::error::interrupted) {
                    continue;
                }
                if (readError || aborted_) {
                    break;
                }
                if (closing_) {
                    continue;  // waiting for the peer to close; what it still sends is dropped
                }
                readAt = Clock::now().time_since_epoch().count();
                lastReceived_ = readAt;
                reader_.Append(std::span<const uint8_t>(buffer.data(), n));
                if (frameStarted_ == 0) {
                    frameStarted_ = readAt;  // the first byte of a new frame came with this read
                }
                // Cut here, on the lane's thread; handled on the core's thread.
                moreBuffered = CutFrames(readAt);
            }
            if (frames_.empty() && !malformed_) {
                continue;
            }
            if (coreLane) {
                co_await HandleFrames();
            } else if (std::none_of(frames_.begin(), frames_.end(),
                                    [&](const gs::Frame& f) { return server_.IsAsync(*this, f); })) {
                // The usual batch, handled without a coroutine of its own: it goes to the core's thread with
                // the other reads of this turn of the lane, and the reader goes on with the core's next batch.
                if (!resume_) {
                    resume_.reset(new ReadResume());
                }
                co_await asio::async_initiate<decltype(asio::use_awaitable), void()>(
                    [this](auto resume) {
                        static_assert(std::is_same_v<decltype(resume), ReadResume::Handler>);
                        resume_->handler.emplace(std::move(resume));
                        lane_.GatherRead(*this);
                    },
                    asio::use_awaitable);
            } else {
                co_await asio::co_spawn(server_.Io(), HandleFrames(), asio::use_awaitable);
            }
        }
    } catch (const std::exception& e) {
        LogError("session " + std::to_string(id_) + ": " + e.what());
    }
    Abort();
    if (coreLane) {
        server_.OnSessionEnded(*this);
    } else {
        asio::post(server_.Io(), [self] { self->server_.OnSessionEnded(*self); });
    }
}

size_t Session::HandleSyncFrames(size_t from) {
    for (size_t i = from; i < frames_.size(); ++i) {
        gs::Frame& frame = frames_[i];
        if (!IsOpen()) {
            return frames_.size();
        }
        if (!handshaken_) {
            HandleHandshake(frame);
            continue;
        }
        if (!Admit(frame.op)) {
            continue;
        }
        if (server_.IsAsync(*this, frame)) {
            return i;
        }
        server_.Handle(*this, frame);
    }
    return frames_.size();
}

void Session::FinishFrames() {
    if (malformed_ && IsOpen()) {
        LogInfo("session " + std::to_string(id_) + " (" + remote_ + ") sent a malformed frame (" +
                reader_.Error().reason + "); closed");
        Disconnect("protocol");
    }
}

asio::awaitable<void> Session::HandleFrames() {
    auto self = shared_from_this();
    for (size_t i = HandleSyncFrames(0); i < frames_.size(); i = HandleSyncFrames(i + 1)) {
        co_await server_.HandleAsync(self, std::move(frames_[i]));
    }
    FinishFrames();
}

}  // namespace server::net
