// Worker threads for the members of an archive: jobs run in any order on the pool, their
// results are taken in the order they were given, and a bounded number wait at a time.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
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
