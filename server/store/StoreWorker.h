#pragma once

// The store's own thread. The network thread never touches SQLite: it hands a job (a function of the
// Store) to this worker and gets the result back on its own executor, so a slow disk stalls sign-ins,
// never the delivery of frames. Jobs run one at a time in the order they were given.
//
//     auto account = co_await worker.Run([name](store::Store& s) { return s.FindAccountByName(name); });

#include <asio/any_io_executor.hpp>
#include <asio/async_result.hpp>
#include <asio/post.hpp>
#include <asio/use_awaitable.hpp>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <type_traits>

#include "server/store/Store.h"

namespace server::store {

class StoreWorker {
  public:
    explicit StoreWorker(std::unique_ptr<Store> store);
    // Finishes the queued jobs, then stops the thread.
    ~StoreWorker();
    StoreWorker(const StoreWorker&) = delete;
    StoreWorker& operator=(const StoreWorker&) = delete;

    // Queues a job; it runs on the worker thread.
    void Post(std::function<void(Store&)> job);
    // Runs every queued job and returns (for shutdown and tests).
    void Drain();

    // Awaitable form: runs fn(Store&) on the worker and resumes the awaiting coroutine on its own executor
    // with the result.
    template <class Fn>
    auto Run(Fn fn) -> asio::awaitable<std::invoke_result_t<Fn&, Store&>> {
        using Result = std::invoke_result_t<Fn&, Store&>;
        auto initiate = [this, fn = std::move(fn)](auto handler) mutable {
            // The handler is move-only; the queue holds copyable functions, so it travels in a shared box.
            auto box = std::make_shared<decltype(handler)>(std::move(handler));
            Post([fn = std::move(fn), box](Store& store) mutable {
                auto result = std::make_shared<Result>(fn(store));
                auto executor = asio::get_associated_executor(*box);
                asio::post(executor, [box, result]() mutable { (*box)(std::move(*result)); });
            });
        };
        co_return co_await asio::async_initiate<decltype(asio::use_awaitable), void(Result)>(std::move(initiate),
                                                                                             asio::use_awaitable);
    }

  private:
    void Loop();

    std::unique_ptr<Store> store_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    std::deque<std::function<void(Store&)>> jobs_;
    bool busy_ = false;
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace server::store
