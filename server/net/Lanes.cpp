#include "server/net/Lanes.h"

#include <asio/post.hpp>

#include "server/net/Log.h"
#include "server/net/Session.h"

namespace server::net {

Lane::Lane(asio::io_context& io, std::chrono::microseconds flushInterval)
    : io_(io), interval_(flushInterval), timer_(io) {}

void Lane::Schedule(std::shared_ptr<Session> session) {
    bool post = false;
    {
        std::lock_guard lock(mutex_);
        due_.push_back(std::move(session));
        post = !std::exchange(posted_, true);
    }
    if (post) {
        asio::post(io_, [this] { Drain(); });
    }
}

void Lane::Drain() {
    if (interval_.count() > 0) {
        const Clock::time_point next = lastDrain_ + interval_;
        if (Clock::now() < next) {
            timer_.expires_at(next);
            timer_.async_wait([this](const asio::error_code&) { DrainNow(); });
            return;
        }
    }
    DrainNow();
}

void Lane::DrainNow() {
    lastDrain_ = Clock::now();
    {
        std::lock_guard lock(mutex_);
        draining_.swap(due_);
        posted_ = false;
    }
    for (const auto& session : draining_) {
        session->Flush();
    }
    draining_.clear();  // keeps its capacity: no allocation in the next turns
}

ConnectionThreads::ConnectionThreads(int count) {
    for (int i = 0; i < count; ++i) {
        contexts_.push_back(std::make_unique<asio::io_context>(1));
    }
}

ConnectionThreads::~ConnectionThreads() { Stop(); }

std::vector<asio::io_context*> ConnectionThreads::Contexts() const {
    std::vector<asio::io_context*> contexts;
    for (const auto& context : contexts_) {
        contexts.push_back(context.get());
    }
    return contexts;
}

void ConnectionThreads::Start() {
    if (!threads_.empty()) {
        return;
    }
    guards_.clear();
    for (auto& context : contexts_) {
        context->restart();
        guards_.emplace_back(asio::make_work_guard(*context));
        threads_.emplace_back([io = context.get()] {
            try {
                io->run();
            } catch (const std::exception& e) {
                LogError(std::string("connection thread: ") + e.what());
            }
        });
    }
}

void ConnectionThreads::Stop() {
    for (auto& guard : guards_) {
        guard.reset();
    }
    for (auto& context : contexts_) {
        context->stop();
    }
    for (auto& thread : threads_) {
        thread.join();
    }
    threads_.clear();
    guards_.clear();
}

int ThreadsFor(int setting) {
    if (setting > 0) {
        return setting;
    }
    const unsigned cores = std::thread::hardware_concurrency();
    return cores == 0 ? 1 : static_cast<int>(cores);
}

}  // namespace server::net
