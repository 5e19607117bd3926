// Input: the key state that GetKeyState reads, the keyboard hook chain, and the system input
// queue with its retrieval by the task whose window an event goes to (key data and hooks there).
#include "runtime/input.h"

#include <algorithm>
#include <cstdlib>

#include "runtime/runtime.h"

namespace tz {

// The toggle flips only when a key goes from up to down. Press, repeat, release and press again
// leave it at 1, 1, 1 and 0, so a held key does not flicker.
void KeyState::apply(WORD vk, bool down) {
    auto k = static_cast<std::size_t>(vk & 0xFF);
    if (down && !down_[k])
        toggled_[k] = !toggled_[k];
    down_[k] = down;
}

// The high bit says down and the low bit toggled: both together make 0x8001, which as a SHORT is
// negative, so callers may test for less than zero.
SHORT KeyState::query(int vk) const {
    auto k = static_cast<std::size_t>(vk & 0xFF);
    int v = (down_[k] ? 0x8000 : 0) | (toggled_[k] ? 1 : 0);
    return static_cast<SHORT>(static_cast<WORD>(v));
}

char characterOfKey(WORD vk, bool shift, bool ctrl) {
    if (ctrl)
        return 0;
    if (vk >= 'A' && vk <= 'Z')
        return static_cast<char>(shift ? vk : vk - 'A' + 'a');
    if (vk >= '0' && vk <= '9')
        return static_cast<char>(vk);
    if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD0 + 9)
        return static_cast<char>('0' + (vk - VK_NUMPAD0));
    switch (vk) {
        case VK_SPACE:
            return ' ';
        case VK_BACK:
            return '\b';
        case VK_TAB:
            return '\t';
        case VK_RETURN:
            return '\r';
        case VK_ESCAPE:
            return 27;
        case VK_MULTIPLY:
            return '*';
        case VK_ADD:
            return '+';
        case VK_SUBTRACT:
            return '-';
        case VK_DECIMAL:
            return '.';
        case VK_DIVIDE:
            return '/';
        default:
            return 0;
    }
}

// With B in the chain, installing A makes it A, B and returns B. The hook keeps that value and can
// hand it back as storedNext in callNext.
FARPROC HookChain::install(FARPROC proc) {
    FARPROC next = chain_.empty() ? nullptr : chain_.front();
    chain_.insert(chain_.begin(), proc);
    return next;
}

bool HookChain::remove(FARPROC proc) {
    auto it = std::find(chain_.begin(), chain_.end(), proc);
    if (it == chain_.end())
        return false;
    chain_.erase(it);
    return true;
}

LRESULT HookChain::call(FARPROC proc, int code, WPARAM wParam, LPARAM lParam) {
    // Pushed before the call because the hook may call callNext, which reads the last entry to
    // know where it stands. Nested hooks stack up in the same way.
    running_.push_back(proc);
    LRESULT r = reinterpret_cast<HOOKPROC>(proc)(code, wParam, lParam);
    running_.pop_back();
    return r;
}

LRESULT HookChain::run(int code, WPARAM wParam, LPARAM lParam) {
    if (chain_.empty())
        return 0;
    return call(chain_.front(), code, wParam, lParam);
}

// In a chain C, B, A with C running, this calls B; from A there is nothing left and the result is
// 0. The place is looked up anew on each call, so hooks added or removed meanwhile are respected.
LRESULT HookChain::callNext(int code, WPARAM wParam, LPARAM lParam, FARPROC* storedNext) {
    FARPROC next = nullptr;
    if (!running_.empty()) {
        auto it = std::find(chain_.begin(), chain_.end(), running_.back());
        if (it != chain_.end()) {
            if (++it != chain_.end())
                next = *it;
        } else if (storedNext && std::find(chain_.begin(), chain_.end(), *storedNext) != chain_.end()) {
            // The running hook took itself out: go on with the one it was given, if it is still in.
            next = *storedNext;
        }
    } else if (storedNext && std::find(chain_.begin(), chain_.end(), *storedNext) != chain_.end()) {
        next = *storedNext;
    }
    return next ? call(next, code, wParam, lParam) : 0;
}

// ---- the input queue ------------------------------------------------------------------------------

void Runtime::postInput(InputEvent event) {
    input_.push_back(std::move(event));
}

// Keys follow the focus, or the active window when nothing has it. Other events name their window,
// and one that is gone gives 0.
HWND Runtime::inputTarget(const InputEvent& event) const {
    if (event.kind != InputEvent::Kind::Key)
        return windows_.get(event.target) ? event.target : 0;
    if (windows_.focus())
        return windows_.focus();
    return windows_.active();
}

// Looks at the front event only, which keeps input in order across the tasks.
bool Runtime::inputFor(const Task& task) const {
    if (input_.empty())
        return false;
    HWND target = inputTarget(input_.front());
    const Window* w = windows_.get(target);
    // An event without a living window falls to the driver's task, which takes it out; otherwise
    // it would block the queue behind it.
    if (!w)
        return task.isDriver();
    return w->task == &task || (!w->task && task.isDriver());
}

bool Runtime::retrieveInput(Task& task, MSG* msg) {
    InputEvent event = std::move(input_.front());
    input_.pop_front();
    HWND target = inputTarget(event);
    switch (event.kind) {
        case InputEvent::Kind::Key: {
            const bool wasDown = keys_.isDown(event.vk);
            keys_.apply(event.vk, event.down);
            const bool alt = keys_.isDown(VK_MENU);
            DWORD data = 1u;
            if (alt)
                data |= KF_ALTDOWN_BIT;
            if (wasDown)
                data |= KF_PREVDOWN_BIT;
            if (!event.down)
                data |= KF_RELEASE_BIT;
            if (hooks_.run(HC_ACTION, event.vk, static_cast<LPARAM>(data)))
                return false;  // swallowed: no hook after it and no window sees the key
            if (!target)
                return false;
            const bool sys = alt && !keys_.isDown(VK_CONTROL);
            msg->hwnd = target;
            msg->wParam = event.vk;
            msg->lParam = static_cast<LPARAM>(data);
            msg->time = 0;
            if (event.down) {
                msg->message = sys ? WM_SYSKEYDOWN : WM_KEYDOWN;
                char c =
                    event.ch ? event.ch : characterOfKey(event.vk, keys_.isDown(VK_SHIFT), keys_.isDown(VK_CONTROL));
                if (c)
                    task.posted.push_front(MSG{target, sys ? WM_SYSCHAR : WM_CHAR,
                                               static_cast<WPARAM>(static_cast<unsigned char>(c)), msg->lParam, 0});
            } else {
                msg->message = sys ? WM_SYSKEYUP : WM_KEYUP;
            }
            return true;
        }
        case InputEvent::Kind::Click: {
            if (!target || !windows_.effectivelyEnabled(target) || !windows_.effectivelyVisible(target))
                return false;
            HWND top = windows_.topLevelOf(target);
            if (top != windows_.active()) {
                activate(top);
                restoreFocus(top);
            }
            *msg = MSG{target, event.twice ? WM_LBUTTONDBLCLK : WM_LBUTTONDOWN, 0,
                       MAKELPARAM(static_cast<WORD>(event.col), static_cast<WORD>(event.row)), 0};
            return true;
        }
        case InputEvent::Kind::Wheel: {
            if (!target || !windows_.effectivelyEnabled(target) || !windows_.effectivelyVisible(target))
                return false;
            const WPARAM way = event.lines < 0 ? SB_LINEUP : SB_LINEDOWN;
            for (int n = 0; n < std::abs(event.lines) && windows_.get(target); ++n)
                sendMessage(target, WM_VSCROLL, way, 0);
            return false;
        }
        case InputEvent::Kind::Focus:
            if (target && windows_.effectivelyEnabled(target))
                setFocus(target);
            return false;
        case InputEvent::Kind::ReplaceText:
            if (target && windows_.effectivelyEnabled(target)) {
                setFocus(target);
                sendMessage(target, EM_SETSEL, 0, MAKELPARAM(0, 0xFFFF));
                sendMessage(target, EM_REPLACESEL, 0, reinterpret_cast<LPARAM>(event.text.c_str()));
            }
            return false;
    }
    return false;
}

}  // namespace tz
