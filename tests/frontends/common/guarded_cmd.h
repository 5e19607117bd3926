// A command buffer of the frame's size with guard bytes behind it: nothing may reach them.
#pragma once

#include <cstring>

#include "frame.h"

namespace tzfe {

struct GuardedCmd {
    static constexpr int kGuard = 16;
    static constexpr char kFill = 'G';

    char szCmd[BUFSIZE];
    char guard[kGuard];

    GuardedCmd() { std::memset(this, kFill, sizeof(*this)); }
    LPSTR text() { return szCmd; }
    bool GuardIntact() const {
        for (char c : guard)
            if (c != kFill)
                return false;
        return true;
    }
};

}  // namespace tzfe
