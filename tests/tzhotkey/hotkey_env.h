// What an end-to-end test of TZHOTKEY needs: a runtime with the real module loaded and its
// routines found through its export table, a host window on the test's own task that records the
// notifications and the keys it gets, a hook behind the library's hooks that records what they
// pass on, and the host's matrix block.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include "drivers/headless/headless_driver.h"
#include "runtime/runtime.h"
#include "support/module_dir.h"
#include "support/test_program.h"
#include "tzhotkey.h"
#include "tzwin.h"

namespace tzhk {

// HostProc serves both host windows, so hwnd is kept to let Fired tell which of them was notified.
struct Seen {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    HWND hwnd;
};

struct HookEvent {
    int code;
    WPARAM wParam;
    LPARAM lParam;
    bool operator==(const HookEvent&) const = default;
};

inline std::vector<Seen> gHostSeen;         // WM_COMMAND, WM_KEYDOWN and WM_KEYUP of the host windows
inline std::vector<HookEvent> gBehindSeen;  // what the hook behind the library's hooks got
// SetUp stores the result of SetWindowsHook here, and BehindHook hands its address to DefHookProc
// to pass the event down the chain.
inline FARPROC gBehindNext = nullptr;
// What BehindHook returns in place of the chain's own result. SetUp puts it back to 0, so a value
// set by one test does not reach the next.
inline LRESULT gBehindResult = 0;

inline LRESULT HostProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_COMMAND || message == WM_KEYDOWN || message == WM_KEYUP)
        gHostSeen.push_back({message, wParam, lParam, hwnd});
    return DefWindowProc(hwnd, message, wParam, lParam);
}

inline LRESULT BehindHook(int code, WPARAM wParam, LPARAM lParam) {
    gBehindSeen.push_back({code, wParam, lParam});
    DefHookProc(code, wParam, lParam, &gBehindNext);
    return gBehindResult;
}

inline constexpr WORD kF5 = 116, kF6 = 117, kF7 = 118, kF8 = 119;
// The data of an ordinary key release: repeat count 1 in the low word, with the previous-state and
// release bits both set.
inline constexpr DWORD kReleaseData = 1u | KF_PREVDOWN_BIT | KF_RELEASE_BIT;

// The host's matrix block: every access locks it anew, since the checking mode moves it at unlock.
class Matrix {
public:
    Matrix(int rows, DWORD bytes = 0)
        : rows_(rows),
          h_(GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, bytes ? bytes : static_cast<DWORD>(rows) * HK_ROWBYTES)) {}
    ~Matrix() {
        if (h_ && tz::Runtime::current())
            GlobalFree(h_);
    }
    Matrix(const Matrix&) = delete;
    Matrix& operator=(const Matrix&) = delete;

    HGLOBAL handle() const { return h_; }
    SHORT rows() const { return static_cast<SHORT>(rows_); }

    void set(int row, int entry, WORD inUse, WORD key, WORD flags) {
        WORD* p = lock(row, entry);
        p[HK_INUSE] = inUse;
        p[HK_KEY] = key;
        p[HK_FLAGS] = flags;
        GlobalUnlock(h_);
    }
    WORD word(int row, int entry, int k) {
        WORD w = lock(row, entry)[k];
        GlobalUnlock(h_);
        return w;
    }
    std::vector<unsigned char> bytes() {
        const auto* p = static_cast<const unsigned char*>(GlobalLock(h_));
        std::vector<unsigned char> v(p, p + GlobalSize(h_));
        GlobalUnlock(h_);
        return v;
    }

private:
    WORD* lock(int row, int entry) {
        auto* p = static_cast<unsigned char*>(GlobalLock(h_));
        return reinterpret_cast<WORD*>(p + row * HK_ROWBYTES + entry * HK_ENTRYBYTES);
    }
    int rows_;
    HGLOBAL h_;
};

class HotKeyTest : public testing::Test {
protected:
    void SetUp() override {
        gHostSeen.clear();
        gBehindSeen.clear();
        gBehindResult = 0;
        tz::RuntimeOptions opts;
        opts.moduleDir = modules.path();
        opts.moveOnUnlock = true;
        runtime = std::make_unique<tz::Runtime>(opts);
        runtime->registerBuiltinModule(tz::test::testProgramDescriptor());
        driver = std::make_unique<tz::HeadlessDriver>(*runtime);

        hLib = LoadLibrary("TZHOTKEY");
        ASSERT_GE(hLib, 32);
        In = reinterpret_cast<decltype(&TZHotKeyIn)>(GetProcAddress(hLib, "TZHOTKEYIN"));
        Out = reinterpret_cast<decltype(&TZHotKeyOut)>(GetProcAddress(hLib, "TZHOTKEYOUT"));
        Make = reinterpret_cast<decltype(&MakeHotKeyHook)>(GetProcAddress(hLib, "MAKEHOTKEYHOOK"));
        Remove = reinterpret_cast<decltype(&RemoveHotKeyHook)>(GetProcAddress(hLib, "REMOVEHOTKEYHOOK"));
        SetHK = reinterpret_cast<decltype(&DoSetHK)>(GetProcAddress(hLib, "DOSETHK"));
        ASSERT_TRUE(In && Out && Make && Remove && SetHK);

        WNDCLASS wc{};
        wc.lpfnWndProc = HostProc;
        wc.lpszClassName = "HKHOST";
        RegisterClass(&wc);
        host = CreateWindow("HKHOST", "host", WS_VISIBLE, 0, 0, 20, 5, 0, 0, 0, nullptr);
        host2 = CreateWindow("HKHOST", "host 2", WS_VISIBLE, 0, 6, 20, 5, 0, 0, 0, nullptr);
        SetFocus(host);
        gBehindNext = SetWindowsHook(WH_KEYBOARD, AsFarProc(BehindHook));
    }

    void TearDown() override {
        runtime->shutdown();
        if (Out)
            Out();
        UnhookWindowsHook(WH_KEYBOARD, AsFarProc(BehindHook));
        if (hLib >= 32)
            FreeLibrary(hLib);
        driver.reset();
        runtime.reset();
        tz::test::setProgramBody(nullptr);
    }

    // Runs `body` as the program TESTPROG (a task of its own, as a host's DoSetHK must run) until
    // every task waits again.
    void RunProgram(std::function<void()> body) {
        tz::test::setProgramBody([body](HINSTANCE, HINSTANCE, LPSTR, int) {
            body();
            return 0;
        });
        ASSERT_GE(WinExec("TESTPROG", SW_SHOW), 32u);
        runtime->runUntilIdle();
    }

    std::vector<Seen> Commands() const {
        std::vector<Seen> v;
        for (const Seen& s : gHostSeen)
            if (s.message == WM_COMMAND)
                v.push_back(s);
        return v;
    }
    // Exactly one notification since the last Clear: wParam and lParam to window `to`.
    testing::AssertionResult Fired(WPARAM wParam, LPARAM lParam, HWND to) const {
        auto commands = Commands();
        if (commands.size() != 1)
            return testing::AssertionFailure() << commands.size() << " notifications";
        const Seen& c = commands[0];
        if (c.wParam != wParam || c.lParam != lParam || c.hwnd != to)
            return testing::AssertionFailure()
                   << "wParam " << c.wParam << " lParam " << c.lParam << " to window " << c.hwnd;
        return testing::AssertionSuccess();
    }
    bool HostGot(UINT message, WPARAM key) const {
        for (const Seen& s : gHostSeen)
            if (s.message == message && s.wParam == key)
                return true;
        return false;
    }
    bool BehindGotRelease(WPARAM key) const {
        for (const HookEvent& e : gBehindSeen)
            if (e.wParam == key && (static_cast<DWORD>(e.lParam) & KF_RELEASE_BIT))
                return true;
        return false;
    }
    void Clear() {
        gHostSeen.clear();
        gBehindSeen.clear();
    }

    // Members are destroyed in reverse order, so the directory, declared first, outlasts the
    // runtime that uses its path.
    tz::test::ModuleDir modules{TAZLE_MODULE_DIR};
    std::unique_ptr<tz::Runtime> runtime;
    std::unique_ptr<tz::HeadlessDriver> driver;
    HINSTANCE hLib = 0;
    HWND host = 0, host2 = 0;
    decltype(&TZHotKeyIn) In = nullptr;
    decltype(&TZHotKeyOut) Out = nullptr;
    decltype(&MakeHotKeyHook) Make = nullptr;
    decltype(&RemoveHotKeyHook) Remove = nullptr;
    decltype(&DoSetHK) SetHK = nullptr;
};

}  // namespace tzhk
