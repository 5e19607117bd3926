// A host list that changes while a front-end reads it. The host's list 301 here is a window of
// the host's own class in front of a real list box: it answers every list box message from that
// list box, and when the front-end sends it the message a case names, it posts itself a change,
// which the host's task carries out before the front-end's next message reaches it. The preset is
// then the cut name of an item the list held, or "tmp"; nothing is written past the front-end's
// scratch buffer (seen by AddressSanitizer in the sanitizer build); the front-end goes on.
#include <functional>

#include "fault_support.h"
#include "support/test_program.h"

namespace {

using namespace tzfault;

constexpr int kHostList = 301;
constexpr int kInnerList = 302;
constexpr UINT kChange = WM_USER + 1;

HWND gInner;
UINT gTrigger;
bool gChanged;
std::function<void()> gChange;
std::vector<UINT> gSeen;

LRESULT HostListProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message >= LB_ADDSTRING && message <= LB_SETTOPINDEX) {
        gSeen.push_back(message);
        if (message == gTrigger && !gChanged) {
            gChanged = true;
            PostMessage(hwnd, kChange, 0, 0);
        }
        return SendMessage(gInner, message, wParam, lParam);
    }
    if (message == kChange) {
        gSeen.push_back(kChange);
        gChange();
        return 0;
    }
    return DefWindowProc(hwnd, message, wParam, lParam);
}

LRESULT HostProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProc(hwnd, message, wParam, lParam);
}

void Replace(int index, const std::string& text) {
    SendMessage(gInner, LB_DELETESTRING, static_cast<WPARAM>(index), 0);
    SendMessage(gInner, LB_INSERTSTRING, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text.c_str()));
    SendMessage(gInner, LB_SETSEL, TRUE, MAKELPARAM(static_cast<WORD>(index), 0));
}

struct Change {
    const char* name;
    UINT trigger;  // the front-end's message after which the list changes
    std::function<void()> change;
    std::vector<std::string> allowed;  // the presets that are right
};

const std::string kLong(300, 'L');

std::vector<Change> Changes() {
    return {
        {"EmptiedAfterTheCount", LB_GETSELCOUNT, [] { SendMessage(gInner, LB_RESETCONTENT, 0, 0); }, {"tmp"}},
        {"ItemReplacedAfterItsMark", LB_GETSEL, [] { Replace(0, "new.zip\t1\t2"); }, {"OLD.ZIP", "NEW.ZIP"}},
        {"ItemGrowsPastTheScratchBufferAfterItsLength",
         LB_GETTEXTLEN,
         [] { Replace(0, kLong + "\t9"); },
         {"OLD.ZIP", std::string(12, 'L')}},
        {"ItemDeletedAfterItsLength",
         LB_GETTEXTLEN,
         [] { SendMessage(gInner, LB_RESETCONTENT, 0, 0); },
         {"OLD.ZIP", "tmp"}},
    };
}

class HostListChange : public ::testing::TestWithParam<std::tuple<const char*, std::size_t>> {
protected:
    void SetUp() override { tree.withExtractingFrontends(); }
    tzfe::TempTree tree;
};

TEST_P(HostListChange, ThePresetIsAnItemsNameOrTmpAndTheFrontEndGoesOn) {
    const auto [program, which] = GetParam();
    const Change c = Changes()[which];
    tz::Runtime rt(tree.options());
    tz::HeadlessDriver drv(rt);
    tzfe::TestHost host;
    host.setPaths("C:\\WORK", "C:\\ARCHIVE");

    WNDCLASS wc{};
    wc.lpfnWndProc = HostProc;
    wc.lpszClassName = "FAULTHOST";
    RegisterClass(&wc);
    WNDCLASS lc{};
    lc.lpfnWndProc = HostListProc;
    lc.lpszClassName = "FAULTLIST";
    RegisterClass(&lc);
    HWND dlg = CreateWindow("FAULTHOST", "host", 0, 0, 0, 60, 20, 0, 0, 0, nullptr);
    ASSERT_NE(dlg, 0);
    ASSERT_NE(CreateWindow("FAULTLIST", "", WS_CHILD | WS_VISIBLE, 0, 0, 40, 10, dlg, kHostList, 0, nullptr), 0);
    gInner = CreateWindow("LISTBOX", "", WS_CHILD | LBS_MULTIPLESEL, 0, 0, 40, 10, dlg, kInnerList, 0, nullptr);
    ASSERT_NE(gInner, 0);
    for (const char* item : {"old.zip\t1234\t01-02-91", "other.zip\t1\t2"})
        SendMessage(gInner, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item));
    SendMessage(gInner, LB_SETSEL, TRUE, MAKELPARAM(0, 0));
    gTrigger = c.trigger;
    gChanged = false;
    gChange = c.change;
    gSeen.clear();

    host.start(rt, program, "620 " + std::to_string(dlg));
    ASSERT_TRUE(gChanged) << "the front-end did not send the message the change waits for";
    // The change came in between the front-end's messages.
    auto at = std::find(gSeen.begin(), gSeen.end(), kChange);
    ASSERT_NE(at, gSeen.end());
    EXPECT_NE(at + 1, gSeen.end()) << "the front-end sent nothing after the change";

    const int field = std::string(program) == "TZLPKUZ" ? 111 : 130;
    const std::string preset = tzfe::ItemText(GetActiveWindow(), field);
    EXPECT_NE(std::find(c.allowed.begin(), c.allowed.end(), preset), c.allowed.end()) << c.name << ": " << preset;

    // The front-end goes on: OK starts its archiver with that name.
    EXPECT_TRUE(drv.click(IDOK));
    rt.runUntilIdle();
    rt.waitForPrograms();
    ASSERT_EQ(rt.startedPrograms().size(), 1u);
    EXPECT_NE(rt.startedPrograms()[0].commandLine.find("\\" + preset + " "), std::string::npos)
        << rt.startedPrograms()[0].commandLine;
    EXPECT_EQ(rt.messageBoxes().size(), 0u);
    DestroyWindow(dlg);
    rt.shutdown();
}

INSTANTIATE_TEST_SUITE_P(Changes, HostListChange,
                         ::testing::Combine(::testing::Values("TZLPKUZ", "TZLULHA"),
                                            ::testing::Range<std::size_t>(0, 4)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param)) + "_" +
                                    Changes()[std::get<1>(info.param)].name;
                         });

// The list box side of it: LB_GETTEXT into a global block stops at the block's end; into other
// memory it copies the whole item, as the old message did.
TEST(ListBoxText, IntoAGlobalBlockStopsAtItsEnd) {
    tz::Runtime rt(tz::test::defaultOptions());
    HWND list = CreateWindow("LISTBOX", "", 0, 0, 0, 40, 10, 0, 0, 0, nullptr);
    ASSERT_NE(list, 0);
    SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("ABCDEFGHIJKLMNOP"));

    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, 8);
    LPSTR block = static_cast<LPSTR>(GlobalLock(h));
    EXPECT_EQ(SendMessage(list, LB_GETTEXT, 0, reinterpret_cast<LPARAM>(block)), 7);
    EXPECT_STREQ(block, "ABCDEFG");
    EXPECT_EQ(SendMessage(list, LB_GETTEXT, 0, reinterpret_cast<LPARAM>(block + 6)), 1);  // from inside it
    EXPECT_STREQ(block, "ABCDEFA");
    GlobalUnlock(h);
    GlobalFree(h);

    char plain[32];
    EXPECT_EQ(SendMessage(list, LB_GETTEXT, 0, reinterpret_cast<LPARAM>(plain)), 16);
    EXPECT_STREQ(plain, "ABCDEFGHIJKLMNOP");
    DestroyWindow(list);
}

}  // namespace
