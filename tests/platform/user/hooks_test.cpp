#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "drivers/headless/headless_driver.h"
#include "runtime/runtime.h"
#include "support/test_program.h"

namespace tz {
namespace {

std::vector<std::string> gCalls;
// Slot N - 1 holds the procedure that Hook<N> passes the key on to. SetUp leaves the slots alone;
// a test that installs these hooks overwrites all three.
FARPROC gNext[3];
bool gSwallowInSecond = false;

template <int N>
LRESULT Hook(int code, WPARAM wParam, LPARAM lParam) {
    gCalls.push_back("hook" + std::to_string(N) + (lParam & KF_RELEASE_BIT ? " up " : " down ") +
                     std::to_string(wParam));
    if (N == 2 && gSwallowInSecond)
        return 1;
    return DefHookProc(code, wParam, lParam, &gNext[N - 1]);
}

std::vector<std::string> gWindowKeys;
std::vector<SHORT> gShiftSeen;

LRESULT KeyWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_KEYDOWN || message == WM_KEYUP) {
        gWindowKeys.push_back(std::string(message == WM_KEYDOWN ? "down " : "up ") + std::to_string(wParam));
        // Read while the message is being handled, so entry i is the Shift state at the moment of
        // gWindowKeys[i].
        gShiftSeen.push_back(GetKeyState(VK_SHIFT));
    }
    return DefWindowProc(hwnd, message, wParam, lParam);
}

class HookTest : public ::testing::Test {
protected:
    void SetUp() override {
        gCalls.clear();
        gWindowKeys.clear();
        gShiftSeen.clear();
        gSwallowInSecond = false;
        runtime = std::make_unique<Runtime>(test::defaultOptions());
        driver = std::make_unique<HeadlessDriver>(*runtime);
        WNDCLASS wc{};
        wc.lpfnWndProc = KeyWindowProc;
        wc.lpszClassName = "KEYS";
        RegisterClass(&wc);
        window = CreateWindow("KEYS", "keys", WS_VISIBLE, 0, 0, 10, 3, 0, 0, 0, nullptr);
        SetFocus(window);
    }
    void TearDown() override {
        // The driver was built on the runtime, so it goes first.
        driver.reset();
        runtime.reset();
    }
    std::unique_ptr<Runtime> runtime;
    std::unique_ptr<HeadlessDriver> driver;
    HWND window = 0;
};

TEST_F(HookTest, HooksRunNewestFirstAndPassOnThroughDefHookProc) {
    gNext[0] = SetWindowsHook(WH_KEYBOARD, AsFarProc(Hook<1>));
    gNext[1] = SetWindowsHook(WH_KEYBOARD, AsFarProc(Hook<2>));
    gNext[2] = SetWindowsHook(WH_KEYBOARD, AsFarProc(Hook<3>));
    // The first hook has no predecessor, so its slot is null and the chain ends with it.
    EXPECT_EQ(gNext[0], nullptr);
    EXPECT_EQ(gNext[1], AsFarProc(Hook<1>));
    ASSERT_TRUE(driver->key("F5"));
    EXPECT_EQ(gCalls, (std::vector<std::string>{"hook3 down 116", "hook2 down 116", "hook1 down 116", "hook3 up 116",
                                                "hook2 up 116", "hook1 up 116"}));
    EXPECT_EQ(gWindowKeys, (std::vector<std::string>{"down 116", "up 116"}));
}

TEST_F(HookTest, ASwallowedKeyReachesNoLaterHookAndNoWindow) {
    gNext[0] = SetWindowsHook(WH_KEYBOARD, AsFarProc(Hook<1>));
    gNext[1] = SetWindowsHook(WH_KEYBOARD, AsFarProc(Hook<2>));
    gNext[2] = SetWindowsHook(WH_KEYBOARD, AsFarProc(Hook<3>));
    gSwallowInSecond = true;
    ASSERT_TRUE(driver->key("A"));
    EXPECT_EQ(gCalls, (std::vector<std::string>{"hook3 down 65", "hook2 down 65", "hook3 up 65", "hook2 up 65"}));
    EXPECT_TRUE(gWindowKeys.empty());
}

TEST_F(HookTest, UnhookingAHookInTheMiddleKeepsTheRest) {
    gNext[0] = SetWindowsHook(WH_KEYBOARD, AsFarProc(Hook<1>));
    gNext[1] = SetWindowsHook(WH_KEYBOARD, AsFarProc(Hook<2>));
    gNext[2] = SetWindowsHook(WH_KEYBOARD, AsFarProc(Hook<3>));
    EXPECT_TRUE(UnhookWindowsHook(WH_KEYBOARD, AsFarProc(Hook<2>)));
    // The procedure is no longer in the chain, so a second removal reports failure.
    EXPECT_FALSE(UnhookWindowsHook(WH_KEYBOARD, AsFarProc(Hook<2>)));
    ASSERT_TRUE(driver->press("B"));
    // The test leaves gNext[2] as it was, holding Hook<2>, and still expects hook1 right after
    // hook3.
    EXPECT_EQ(gCalls, (std::vector<std::string>{"hook3 down 66", "hook1 down 66"}));
    EXPECT_EQ(gWindowKeys, (std::vector<std::string>{"down 66"}));
}

TEST_F(HookTest, GetKeyStateIsNegativeBetweenPressAndRelease) {
    // GetKeyState reports a held key in the top bit of a SHORT, so down reads as negative.
    EXPECT_GE(GetKeyState(VK_SHIFT), 0);
    ASSERT_TRUE(driver->press("shift"));
    EXPECT_LT(GetKeyState(VK_SHIFT), 0);
    ASSERT_TRUE(driver->key("F5"));
    ASSERT_TRUE(driver->release("shift"));
    EXPECT_GE(GetKeyState(VK_SHIFT), 0);
    // While F5 went by, Shift read as down; its own release reads up.
    ASSERT_EQ(gShiftSeen.size(), 4u);
    // The entries are Shift down, F5 down, F5 up, Shift up; 1 and 2 are the F5 pair.
    EXPECT_LT(gShiftSeen[1], 0);
    EXPECT_LT(gShiftSeen[2], 0);
    EXPECT_GE(gShiftSeen[3], 0);
}

TEST_F(HookTest, KeyDataCarriesAltPreviousStateAndRelease) {
    // Only a lambda without captures converts to a plain function pointer, so what it uses must be
    // static, and is cleared in case the test is repeated.
    static std::vector<LPARAM> data;
    data.clear();
    static FARPROC next;
    next = SetWindowsHook(WH_KEYBOARD, AsFarProc(+[](int code, WPARAM w, LPARAM l) -> LRESULT {
                              // Alt's own press and release pass through the hook too; the filter
                              // leaves two entries for X.
                              if (w == 'X')
                                  data.push_back(l);
                              return DefHookProc(code, w, l, &next);
                          }));
    ASSERT_TRUE(driver->key("alt+X"));
    ASSERT_EQ(data.size(), 2u);
    EXPECT_TRUE(data[0] & KF_ALTDOWN_BIT);
    // This bit tells the state before the event: clear on a first press, set on the release.
    EXPECT_FALSE(data[0] & KF_PREVDOWN_BIT);
    EXPECT_FALSE(data[0] & KF_RELEASE_BIT);
    EXPECT_TRUE(data[1] & KF_ALTDOWN_BIT);
    EXPECT_TRUE(data[1] & KF_PREVDOWN_BIT);
    EXPECT_TRUE(data[1] & KF_RELEASE_BIT);
    ASSERT_TRUE(driver->key("X"));
    EXPECT_FALSE(data[2] & KF_ALTDOWN_BIT);
}

}  // namespace
}  // namespace tz
