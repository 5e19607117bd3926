#include "user/input.h"

#include <algorithm>

namespace tz {

void KeyState::apply(WORD vk, bool down) {
    auto k = static_cast<std::size_t>(vk & 0xFF);
    if (down && !down_[k])
        toggled_[k] = !toggled_[k];
    down_[k] = down;
}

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
    case VK_SPACE: return ' ';
    case VK_BACK: return '\b';
    case VK_TAB: return '\t';
    case VK_RETURN: return '\r';
    case VK_ESCAPE: return 27;
    case VK_MULTIPLY: return '*';
    case VK_ADD: return '+';
    case VK_SUBTRACT: return '-';
    case VK_DECIMAL: return '.';
    case VK_DIVIDE: return '/';
    default: return 0;
    }
}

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

}  // namespace tz
