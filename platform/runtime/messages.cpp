// Messages: sent ones (run on the receiver's task, the sender waiting), posted ones, and the
// retrieval of the next message by a task.
#include "runtime/runtime.h"

namespace tz {

// Runs what other tasks have sent to this one. An entry leaves the inbox before it runs, since its
// handler may send and so come back into this loop.
void Runtime::processSentMessages(Task& task) {
    while (!task.inbox.empty()) {
        SentMessage* sm = task.inbox.front();
        task.inbox.pop_front();
        if (sm->action) {
            sm->result = sm->action();
        } else if (Window* w = windows_.get(sm->hwnd)) {
            sm->result = w->proc(sm->hwnd, sm->message, sm->wParam, sm->lParam);
        }
        // Set last, because the waiting sender takes the result as soon as it sees this.
        sm->done = true;
    }
}

// The sender serves its own inbox while it waits. If A sends to B and B's handler sends back to A,
// A answers inside this loop; without that both would wait forever.
LRESULT Runtime::sendAndWait(Task& receiver, SentMessage& sent) {
    Task& self = currentTask();
    receiver.inbox.push_back(&sent);
    while (!sent.done && !receiver.finished()) {
        processSentMessages(self);
        if (sent.done)
            break;
        scheduler_.waitUntil([&] { return sent.done || !self.inbox.empty() || receiver.finished(); });
    }
    // The receiver ended without answering. Its inbox must not keep a pointer to an entry on the
    // sender's stack, and the result stays 0.
    if (!sent.done)
        std::erase(receiver.inbox, &sent);
    return sent.result;
}

LRESULT Runtime::sendMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    Window* w = windows_.get(hwnd);
    if (!w || !w->proc)
        return 0;
    // A window of the calling task, or of no task, is called directly, as a plain function call.
    if (w->task == &currentTask() || !w->task)
        return w->proc(hwnd, message, wParam, lParam);
    SentMessage sent{hwnd, message, wParam, lParam, {}, 0, false};
    return sendAndWait(*w->task, sent);
}

// Lets code that must run on the window's own task travel as a sent message with an action in
// place of a procedure call.
LRESULT Runtime::runOnTaskOf(HWND hwnd, const std::function<LRESULT()>& action) {
    Window* w = windows_.get(hwnd);
    if (!w || !w->task || w->task == &currentTask())
        return action();
    SentMessage sent{hwnd, 0, 0, 0, action, 0, false};
    return sendAndWait(*w->task, sent);
}

// Without a window the message goes to the calling task's own queue. A window that is gone gives
// false and nothing is queued.
bool Runtime::postMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    Task* task = &currentTask();
    if (hwnd) {
        Window* w = windows_.get(hwnd);
        if (!w)
            return false;
        task = w->task ? w->task : task;
    }
    task->posted.push_back(MSG{hwnd, message, wParam, lParam, 0});
    return true;
}

bool Runtime::getMessage(MSG* msg) {
    Task& task = currentTask();
    for (;;) {
        processSentMessages(task);
        if (!task.posted.empty()) {
            *msg = task.posted.front();
            task.posted.pop_front();
            if (msg->message == WM_QUIT)
                return false;
            return true;
        }
        if (task.quitPosted) {
            task.quitPosted = false;
            *msg = MSG{0, WM_QUIT, static_cast<WPARAM>(task.exitCode), 0, 0};
            return false;
        }
        if (scheduler_.stopping()) {
            *msg = MSG{0, WM_QUIT, 0, 0, 0};
            return false;
        }
        if (inputFor(task)) {
            if (retrieveInput(task, msg))
                return true;
            continue;
        }
        scheduler_.waitUntil(
            [&] { return !task.inbox.empty() || !task.posted.empty() || task.quitPosted || inputFor(task); });
    }
}

bool Runtime::peekMessage(MSG* msg, bool remove) {
    Task& task = currentTask();
    for (int look = 0; look < 2; ++look) {
        processSentMessages(task);
        if (!task.posted.empty()) {
            *msg = task.posted.front();
            if (remove)
                task.posted.pop_front();
            return true;
        }
        if (task.quitPosted || scheduler_.stopping()) {
            *msg = MSG{0, WM_QUIT, static_cast<WPARAM>(task.exitCode), 0, 0};
            if (remove)
                task.quitPosted = false;
            return true;
        }
        while (inputFor(task)) {
            if (!remove)
                return true;
            if (retrieveInput(task, msg))
                return true;
        }
        if (look == 1)
            break;
        // Nothing yet: the other tasks and the driver run one round, then a last look.
        const std::uint64_t round = driverRounds_;
        ++tasksAtWork_;
        scheduler_.waitUntil([&] {
            return !task.inbox.empty() || !task.posted.empty() || task.quitPosted || inputFor(task) ||
                   driverRounds_ != round || scheduler_.stopping();
        });
        --tasksAtWork_;
    }
    return false;
}

LRESULT Runtime::dispatch(const MSG& msg) {
    Window* w = windows_.get(msg.hwnd);
    if (!w || !w->proc)
        return 0;
    return sendMessage(msg.hwnd, msg.message, msg.wParam, msg.lParam);
}

}  // namespace tz
