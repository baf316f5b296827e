// The parts of a session without a socket (SessionTransport.h): its frames are handed in on the network
// core's thread instead of read by a lane, and what it sends goes to its transport instead of a socket.

#include <algorithm>
#include <asio/co_spawn.hpp>
#include <asio/post.hpp>
#include <exception>
#include <iterator>

#include "server/net/Lanes.h"
#include "server/net/Log.h"
#include "server/net/Server.h"
#include "server/net/Session.h"

namespace server::net {

Session::Session(std::shared_ptr<SessionTransport> transport, std::string remote, Server& server, uint64_t id,
                 Lane& lane)
    : socket_(lane.Io()),
      server_(server),
      config_(server.Config()),
      id_(id),
      lane_(lane),
      remote_(remote),
      address_(std::move(remote)),
      reader_(std::min(server.Config().maxFrameBeforeLogin, server.Config().maxFrame)),
      maxFrameLength_(reader_.MaxLength()),
      tokens_(server.Config().burst),
      transport_(std::move(transport)) {
    opened_ = refilled_ = refusalWindow_ = Clock::now();
    lastReceived_ = opened_.time_since_epoch().count();
}

void Session::KeepAlive() { lastReceived_ = Clock::now().time_since_epoch().count(); }

void Session::Receive(std::vector<gs::Frame> frames) {
    if (!transport_ || !IsOpen()) {
        return;
    }
    KeepAlive();
    received_.insert(received_.end(), std::make_move_iterator(frames.begin()), std::make_move_iterator(frames.end()));
    if (!handlingReceived_) {
        HandleReceived();
    }
}

void Session::HandleReceived() {
    while (!received_.empty() && IsOpen()) {
        frames_.assign(std::make_move_iterator(received_.begin()), std::make_move_iterator(received_.end()));
        received_.clear();
        malformed_ = false;
        if (std::none_of(frames_.begin(), frames_.end(), [&](const gs::Frame& f) { return server_.IsAsync(*this, f); })) {
            try {
                HandleSyncFrames(0);
            } catch (const std::exception& e) {
                LogError("session " + std::to_string(id_) + ": " + e.what());
                Abort();
            }
            continue;
        }
        // A login or a zone request: the frames after it wait until it is done, as a socket's next read does.
        handlingReceived_ = true;
        auto self = shared_from_this();
        asio::co_spawn(
            server_.Io(), [self] { return self->HandleFrames(); },
            [self](std::exception_ptr error) {
                if (error) {
                    try {
                        std::rethrow_exception(error);
                    } catch (const std::exception& e) {
                        LogError("session " + std::to_string(self->id_) + ": " + e.what());
                    }
                    self->Abort();
                }
                self->handlingReceived_ = false;
                self->HandleReceived();
            });
        return;
    }
    if (!IsOpen()) {
        received_.clear();
    }
}

void Session::WriteToTransport() {
    size_t bytes = 0;
    for (const SharedBytes& frame : sending_) {
        bytes += frame.size();
    }
    if (!sending_.empty()) {
        transport_->Write(std::span<const SharedBytes>(sending_.data(), sending_.size()));
    }
    sending_.clear();
    sendingFirst_ = 0;
    sentOfFirst_ = 0;
    unsentBytes_.fetch_sub(bytes, std::memory_order_relaxed);
    if (closeAfterSending_ && !shutdownSent_) {
        // The disconnect frame went with the rest: nothing is left to wait for.
        shutdownSent_ = true;
        Abort();
    }
}

void Session::EndTransport(bool stopped) {
    transport_->Closed();
    if (!stopped) {
        asio::post(server_.Io(), [self = shared_from_this()] { self->server_.OnSessionEnded(*self); });
    }
}

}  // namespace server::net
