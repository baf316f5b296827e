#pragma once

// The store's own thread. The network thread never touches SQLite: it hands a job (a function of the
// Store) to this worker and gets the result back on its own executor, so a slow disk stalls sign-ins,
// never the delivery of frames. Jobs run one at a time in the order they were given.
//
//     auto job = [name](store::Store& s) { return s.FindAccountByName(name); };
//     auto account = co_await worker.Run(std::move(job));
//
// Give Run a named job, moved in, never a lambda written inside the co_await expression: GCC 12 destroys a
// closure temporary of a co_await full-expression twice (its captures are freed twice).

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
    // with the result. Not a coroutine itself: the job moves into the operation at once, so nothing of the
    // caller's full-expression is referred to after the first suspension.
    template <class Fn>
    auto Run(Fn fn) {
        using Result = std::invoke_result_t<Fn&, Store&>;
        return asio::async_initiate<decltype(asio::use_awaitable), void(Result)>(Initiation<Fn>{this, std::move(fn)},
                                                                                 asio::use_awaitable);
    }

  private:
    template <class Fn>
    struct Initiation {
        StoreWorker* worker;
        Fn fn;

        template <class Handler>
        void operator()(Handler handler) {
            using Result = std::invoke_result_t<Fn&, Store&>;
            // The handler is move-only; the queue holds copyable functions, so it travels in a shared box.
            auto box = std::make_shared<Handler>(std::move(handler));
            auto job = std::make_shared<Fn>(std::move(fn));
            worker->Post([job, box](Store& store) {
                auto result = std::make_shared<Result>((*job)(store));
                auto executor = asio::get_associated_executor(*box);
                asio::post(executor, [box, result]() { (*box)(std::move(*result)); });
            });
        }
    };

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
