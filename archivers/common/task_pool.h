// Worker threads for the members of an archive: jobs run in any order on the pool, their
// results are taken in the order they were given, and a bounded number wait at a time.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace tz::arc {

// The threads worth starting: the cores this process may run on.
unsigned usableCores();

class TaskPool {
public:
    explicit TaskPool(unsigned threads);
    // Drops the jobs not started and waits for the running ones (which see cancelled()).
    ~TaskPool();
    TaskPool(const TaskPool&) = delete;
    TaskPool& operator=(const TaskPool&) = delete;

    void submit(std::function<void()> job);
    bool cancelled() const { return cancelled_.load(std::memory_order_relaxed); }
    unsigned threads() const { return static_cast<unsigned>(threads_.size()); }

private:
    void work();

    std::mutex mutex_;
    std::condition_variable ready_;
    std::deque<std::function<void()>> jobs_;
    std::atomic<bool> cancelled_{false};
    bool closing_ = false;
    std::vector<std::thread> threads_;
};

}  // namespace tz::arc

namespace tz::arc {

// Jobs given to a pool in order, their results taken back in the same order: at most `most`
// jobs and `mostBytes` of their cost wait at a time (the first one always goes).
template <class Result>
class AheadQueue {
public:
    AheadQueue(TaskPool& pool, std::size_t most, std::uint64_t mostBytes)
        : pool_(pool), most_(most), mostBytes_(mostBytes) {}

    // Whether a job of `cost` would go now.
    bool roomFor(std::uint64_t cost) const {
        return waiting_.empty() || (waiting_.size() < most_ && bytes_ + cost <= mostBytes_);
    }

    // Starts `job`, given the pool to see whether it is to stop early.
    void start(std::uint64_t cost, std::function<Result(const TaskPool&)> job) {
        auto promise = std::make_shared<std::promise<Result>>();
        waiting_.push_back({promise->get_future(), cost});
        bytes_ += cost;
        pool_.submit([promise, job = std::move(job), &pool = pool_] {
            try {
                promise->set_value(job(pool));
            } catch (...) {
                promise->set_exception(std::current_exception());
            }
        });
    }

    // The result of the oldest job, waited for (`whileWaiting` called now and then, and may
    // throw); its exception thrown here.
    Result take(const std::function<void()>& whileWaiting) {
        Waiting job = std::move(waiting_.front());
        waiting_.pop_front();
        bytes_ -= job.cost;
        while (job.result.wait_for(std::chrono::milliseconds(10)) != std::future_status::ready) whileWaiting();
        return job.result.get();
    }

private:
    struct Waiting {
        std::future<Result> result;
        std::uint64_t cost = 0;
    };

    TaskPool& pool_;
    std::size_t most_;
    std::uint64_t mostBytes_;
    std::deque<Waiting> waiting_;
    std::uint64_t bytes_ = 0;
};

}  // namespace tz::arc
