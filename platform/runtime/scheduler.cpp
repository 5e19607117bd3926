#include "runtime/scheduler.h"

#include <algorithm>
#include <stdexcept>

namespace tz {

Scheduler::Scheduler() {
    auto driver = std::make_unique<Task>();
    driver->id = nextId_++;
    driver->name = "driver";
    driver->driver_ = true;
    driver->started_ = true;
    running_ = driver.get();
    tasks_.push_back(std::move(driver));
}

Scheduler::~Scheduler() {
    stop();
    // Threads still alive here are stuck outside any wait; nothing can end them safely.
    for (auto& t : tasks_) {
        // Destroying a std::thread that is still joinable would terminate the process, so each is
        // joined or detached.
        if (t->thread_.joinable()) {
            if (t->finished_)
                t->thread_.join();
            else
                t->thread_.detach();
        }
    }
}

// The new thread sleeps until the baton reaches it, so the body does not start before the caller
// waits. The reference holds until joinFinished drops the ended task.
Task& Scheduler::spawn(std::string name, Task::Body body) {
    auto task = std::make_unique<Task>();
    task->id = nextId_++;
    task->name = std::move(name);
    task->body_ = std::move(body);
    Task* raw = task.get();
    {
        std::lock_guard lock(mutex_);
        tasks_.push_back(std::move(task));
    }
    raw->thread_ = std::thread(&Scheduler::threadMain, this, raw);
    return *raw;
}

void Scheduler::threadMain(Task* task) {
    {
        std::unique_lock lock(mutex_);
        task->turn_.wait(lock, [&] { return running_ == task; });
        task->started_ = true;
    }
    task->body_();
    // Called before finished_ is set and with the baton still held, so the handler runs as this
    // task.
    if (onTaskEnd)
        onTaskEnd(*task);
    std::unique_lock lock(mutex_);
    task->finished_ = true;
    passBaton(lock);
}

// Called with mutex_ held, often on another task's thread, so a wakeWhen_ condition must not lock
// mutex_, as spawn does.
bool Scheduler::canRun(const Task& t) const {
    if (t.finished_)
        return false;
    if (!t.started_)
        return true;
    if (stopping_ && !t.driver_)
        return true;
    return t.wakeWhen_ && t.wakeWhen_();
}

// Takes turns: with four tasks and 2 running, it tries 3, 0, 1, 2 and skips the driver at 0. The
// caller comes last and may get the baton straight back.
void Scheduler::passBaton(std::unique_lock<std::mutex>&) {
    const std::size_t count = tasks_.size();
    std::size_t from = 0;
    for (std::size_t i = 0; i < count; ++i)
        if (tasks_[i].get() == running_)
            from = i;
    for (std::size_t k = 1; k <= count; ++k) {
        Task* t = tasks_[(from + k) % count].get();
        if (!t->driver_ && canRun(*t)) {
            running_ = t;
            t->turn_.notify_one();
            return;
        }
    }
    // Nobody else can run: the driver takes over, to feed input or to see that all is idle.
    running_ = tasks_.front().get();
    running_->turn_.notify_one();
}

void Scheduler::waitUntil(const std::function<bool()>& ready) {
    Task* self = running_;
    if (ready())
        return;
    if (stopping_ && !self->driver_)
        return;
    std::unique_lock lock(mutex_);
    self->wakeWhen_ = ready;
    passBaton(lock);
    self->turn_.wait(lock, [&] { return running_ == self; });
    self->wakeWhen_ = nullptr;
    if (self->driver_ && !ready()) {
        bool other =
            std::any_of(tasks_.begin(), tasks_.end(), [&](const auto& t) { return !t->driver_ && canRun(*t); });
        if (!other)
            throw std::runtime_error("every task waits for something that cannot come");
    }
}

void Scheduler::runUntilIdle() {
    Task* self = running_;
    std::unique_lock lock(mutex_);
    // Never true, so the baton returns only when no other task can run. This is for the driver;
    // another task would wake only on stopping.
    self->wakeWhen_ = [] { return false; };
    passBaton(lock);
    self->turn_.wait(lock, [&] { return running_ == self; });
    self->wakeWhen_ = nullptr;
}

std::vector<Task*> Scheduler::liveTasks() const {
    std::vector<Task*> live;
    for (const auto& t : tasks_)
        if (!t->finished_)
            live.push_back(t.get());
    return live;
}

Task* Scheduler::find(WORD id) const {
    for (const auto& t : tasks_)
        if (t->id == id && !t->finished_)
            return t.get();
    return nullptr;
}

void Scheduler::joinFinished() {
    std::vector<std::unique_ptr<Task>> done;
    {
        std::lock_guard lock(mutex_);
        auto split = std::stable_partition(tasks_.begin(), tasks_.end(), [](const auto& t) { return !t->finished_; });
        std::move(split, tasks_.end(), std::back_inserter(done));
        tasks_.erase(split, tasks_.end());
    }
    for (auto& t : done)
        if (t->thread_.joinable())
            t->thread_.join();
}

}  // namespace tz
