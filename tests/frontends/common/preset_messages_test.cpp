// What the archive name preset asks of the host's file list, in order: the host's list 301 is a
// window in front of a real list box that answers from it and logs each list box message it gets
// with its index; the log of a front-end's start is compared with the table of messages expected.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "frontend_env.h"
#include "shown.h"

namespace {

using tzfe::HostList;

constexpr int kHostList = 301;
constexpr int kInnerList = 302;

struct Sent {
    UINT message;
    WPARAM index;
    // EXPECT_EQ on two vectors of Sent needs this comparison.
    bool operator==(const Sent&) const = default;
};

void PrintTo(const Sent& s, std::ostream* os) {
    switch (s.message) {
        case LB_GETSELCOUNT:
            *os << "LB_GETSELCOUNT";
            return;
        case LB_GETSEL:
            *os << "LB_GETSEL " << s.index;
            return;
        case LB_GETTEXTLEN:
            *os << "LB_GETTEXTLEN " << s.index;
            return;
        case LB_GETTEXT:
            *os << "LB_GETTEXT " << s.index;
            return;
        default:
            *os << "message 0x" << std::hex << s.message << std::dec << " " << s.index;
            return;
    }
}

// A window procedure gets no pointer to the test, so the inner list and the log are globals; each
// test sets the one and clears the other before the front-end starts.
HWND gInner;
std::vector<Sent> gLog;

LRESULT LoggingListProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message >= LB_ADDSTRING && message <= LB_SETTOPINDEX) {
        gLog.push_back({message, static_cast<WPARAM>(message == LB_GETSELCOUNT ? 0 : wParam)});
        return SendMessage(gInner, message, wParam, lParam);
    }
    return DefWindowProc(hwnd, message, wParam, lParam);
}

struct PresetOrder {
    const char* name;
    HostList kind;  // Single or Multiple
    std::vector<std::string> items;
    std::vector<int> selected;
    std::vector<Sent> expected;
    const char* preset;
};

void PrintTo(const PresetOrder& c, std::ostream* os) {
    *os << c.name;
}

// In the second case items 1 and 2 are selected: index 0 is asked and is not selected, index 1 is,
// so its length and text are fetched and item 2 is never asked about. In the last case a
// single-selection list answers LB_GETSELCOUNT with LB_ERR, not 0, so the walk starts all the
// same; it asks for 0, 1 and then 2, one past the two items, and the preset stays "tmp".
const PresetOrder kOrders[] = {
    {"NothingSelectedIsOneCount", HostList::Multiple, {"a.zip\t1", "b.zip\t2"}, {}, {{LB_GETSELCOUNT, 0}}, "tmp"},
    {"TheWalkStopsAtTheFirstSelected",
     HostList::Multiple,
     {"a.zip\t1", "b.zip\t2", "c.zip\t3"},
     {1, 2},
     {{LB_GETSELCOUNT, 0}, {LB_GETSEL, 0}, {LB_GETSEL, 1}, {LB_GETTEXTLEN, 1}, {LB_GETTEXT, 1}},
     "B.ZIP"},
    {"OneSelectionListIsWalked",
     HostList::Single,
     {"a.zip\t1", "b.zip\t2"},
     {0},
     {{LB_GETSELCOUNT, 0}, {LB_GETSEL, 0}, {LB_GETTEXTLEN, 0}, {LB_GETTEXT, 0}},
     "A.ZIP"},
    {"OneSelectionListWithoutOneIsWalkedPastItsEnd",
     HostList::Single,
     {"a.zip\t1", "b.zip\t2"},
     {},
     {{LB_GETSELCOUNT, 0}, {LB_GETSEL, 0}, {LB_GETSEL, 1}, {LB_GETSEL, 2}},
     "tmp"},
};

class PresetMessages : public ::testing::TestWithParam<std::tuple<const char*, PresetOrder>> {
protected:
    void SetUp() override { tree.withExtractingFrontends(); }
    tzfe::TempTree tree;
};

TEST_P(PresetMessages, TheHostsListGetsTheMessagesOfTheTableInOrder) {
    const auto& [program, c] = GetParam();
    tz::Runtime rt(tree.options());
    tz::HeadlessDriver drv(rt);
    tzfe::TestHost host;
    ASSERT_TRUE(host.ready());
    host.setPaths("C:\\WORK", "C:\\ARCHIVE");

    WNDCLASS lc{};
    lc.lpfnWndProc = LoggingListProc;
    lc.lpszClassName = "TZLOGLIST";
    RegisterClass(&lc);
    ASSERT_NE(CreateWindow("TZLOGLIST", "", WS_CHILD | WS_VISIBLE, 0, 0, 40, 10, host.window(), kHostList, 0, nullptr),
              0);
    const DWORD style = WS_CHILD | (c.kind == HostList::Multiple ? LBS_MULTIPLESEL : 0);
    gInner = CreateWindow("LISTBOX", "", style, 0, 0, 40, 10, host.window(), kInnerList, 0, nullptr);
    ASSERT_NE(gInner, 0);
    for (const auto& item : c.items) SendMessage(gInner, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item.c_str()));
    for (int index : c.selected) {
        if (c.kind == HostList::Multiple)
            SendMessage(gInner, LB_SETSEL, TRUE, MAKELPARAM(static_cast<WORD>(index), 0));
        else
            SendMessage(gInner, LB_SETCURSEL, static_cast<WPARAM>(index), 0);
    }
    gLog.clear();

    ASSERT_GE(host.start(rt, program), 32u);
    EXPECT_EQ(gLog, c.expected);
    const int field = std::string(program) == "TZLPKUZ" ? 111 : 130;
    EXPECT_EQ(tzfe::ItemText(GetActiveWindow(), field), c.preset);

    // The dialog reads the list once: OK sends it nothing more.
    const std::size_t read = gLog.size();
    EXPECT_TRUE(drv.click(IDOK));
    rt.runUntilIdle();
    rt.waitForPrograms();
    EXPECT_EQ(gLog.size(), read);
    EXPECT_EQ(rt.startedPrograms().size(), 1u);
    rt.shutdown();
}

// Each program runs through each order, under names such as TZLPKUZ_OneSelectionListIsWalked.
// googletest wants these names unique and made of letters, digits and underscores, which binds the
// names in kOrders too.
INSTANTIATE_TEST_SUITE_P(Orders, PresetMessages,
                         ::testing::Combine(::testing::Values("TZLPKUZ", "TZLULHA"), ::testing::ValuesIn(kOrders)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param)) + "_" + std::get<1>(info.param).name;
                         });

}  // namespace
