// Cooperative tasks: each task runs on a thread of its own, and one baton lets a single thread run.
// A task gives the baton up only where the old platform switched tasks: while it waits for a message
// and when it ends.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "dos/drive_table.h"
#include "tzwin.h"

namespace tz {

struct Module;

// A message sent from one task to a window of another: the sender waits for the result.
struct SentMessage {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    std::function<LRESULT()> action;  // set instead of a message: a closure run on the receiver
    LRESULT result = 0;
    bool done = false;
};

class Task {
public:
    using Body = std::function<void()>;

    WORD id = 0;
    std::string name;
    HINSTANCE instance = 0;
    Module* module = nullptr;
    dos::DosState dos;

    std::deque<MSG> posted;
    std::deque<SentMessage*> inbox;
    bool quitPosted = false;
    int exitCode = 0;

    bool isDriver() const { return driver_; }
    bool finished() const { return finished_; }

private:
    friend class Scheduler;
    bool driver_ = false;
    bool started_ = false;
    bool finished_ = false;
    std::function<bool()> wakeWhen_;
    Body body_;
    std::thread thread_;
    std::condition_variable turn_;
};

class Scheduler {
public:
    Scheduler();
    ~Scheduler();
    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;

    // The thread that makes the scheduler is the driver task; it holds the baton at first.
    Task& driver() { return *tasks_.front(); }
    Task& current() { return *running_; }

    // A new task; it first runs at its starter's next wait.
    Task& spawn(std::string name, Task::Body body);

    // Gives the baton up until `ready` holds and the task's turn comes. Returns at once when the
    // scheduler is stopping. Only the running task calls it.
    void waitUntil(const std::function<bool()>& ready);

    // The driver gives the baton up until no other task can run.
    void runUntilIdle();

    // Tasks waiting in waitUntil are woken and see stopping() from now on.
    void stop() { stopping_ = true; }
    bool stopping() const { return stopping_; }

    // Called for a task whose body has returned, while it still holds the baton.
    std::function<void(Task&)> onTaskEnd;

    std::vector<Task*> liveTasks() const;
    Task* find(WORD id) const;
    void joinFinished();

private:
    void threadMain(Task* task);
    void passBaton(std::unique_lock<std::mutex>& lock);  // from the running task to the next
    bool canRun(const Task& t) const;

    std::mutex mutex_;
    std::vector<std::unique_ptr<Task>> tasks_;
    Task* running_ = nullptr;
    WORD nextId_ = 1;
    bool stopping_ = false;
};

}  // namespace tz
