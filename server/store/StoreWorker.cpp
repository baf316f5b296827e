/*
 * Callers append jobs to a queue under one mutex, and a single thread takes them off the front and
 * runs them against the Store it owns.
 */
#include "server/store/StoreWorker.h"

namespace server::store {

StoreWorker::StoreWorker(std::unique_ptr<Store> store) : store_(std::move(store)), thread_([this] { Loop(); }) {}

StoreWorker::~StoreWorker() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    thread_.join();
}

void StoreWorker::Post(std::function<void(Store&)> job) {
    {
        std::lock_guard lock(mutex_);
        jobs_.push_back(std::move(job));
    }
    wake_.notify_one();
}

void StoreWorker::Drain() {
    std::unique_lock lock(mutex_);
    // The last job leaves the queue before it runs, so an empty queue alone would let Drain return
    // too early; busy_ covers that gap.
    idle_.wait(lock, [this] { return jobs_.empty() && !busy_; });
}

void StoreWorker::Loop() {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
        if (jobs_.empty()) {
            return;  // stopping, and every job has run
        }
        auto job = std::move(jobs_.front());
        jobs_.pop_front();
        busy_ = true;
        // Unlocked while the job runs, so Post does not wait for a database call.
        lock.unlock();
        job(*store_);
        lock.lock();
        busy_ = false;
        if (jobs_.empty()) {
            idle_.notify_all();
        }
    }
}

}  // namespace server::store
