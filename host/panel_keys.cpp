#include "host/panel_keys.h"

namespace tz::host {

namespace {

constexpr WORD kPeriodKey = 0xBE;   // the '.' key of a US keyboard

}  // namespace

bool isShowHiddenKey(const MSG& msg) {
    return msg.message == WM_SYSKEYDOWN && msg.wParam == kPeriodKey && GetKeyState(VK_CONTROL) >= 0 &&
           GetKeyState(VK_SHIFT) >= 0;
}

}  // namespace tz::host
