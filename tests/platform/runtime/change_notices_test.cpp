#include "runtime/change_notices.h"

#include "dos_temp_dir.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <fstream>

namespace {

using tz::ChangeNotices;
using namespace std::chrono_literals;

// Reduces notices to their windows in order, checking the message on the way, so the callers can
// compare plain handle lists.
std::vector<HWND> windowsOf(const std::vector<ChangeNotices::Notice>& notices, UINT message) {
    std::vector<HWND> out;
    for (const auto& n : notices) {
        EXPECT_EQ(n.message, message);
        out.push_back(n.hwnd);
    }
    return out;
}

constexpr UINT kMessage = WM_USER + 5;

TEST(ChangeNotices, ChangesCloseTogetherMakeOneNoticeAndTheLastIsNotLost) {
    tz::test::TempDir tmp;
    const auto dir = tmp.makeDir("d");
    ChangeNotices notices;
    notices.subscribe(10, kMessage, {dir});
    const auto t0 = ChangeNotices::Clock::now();
    // Subscribing alone owes nothing; files present at that moment are not a change.
    EXPECT_TRUE(notices.due(0, t0).empty());

    std::ofstream(dir / "A") << "a";
    EXPECT_EQ(windowsOf(notices.due(0, t0), kMessage), std::vector<HWND>{10});
    // Within the interval a change waits ...
    std::ofstream(dir / "B") << "b";
    EXPECT_TRUE(notices.due(0, t0 + ChangeNotices::kInterval / 2).empty());
    // ... and is told once the interval has passed, with nothing new meanwhile.
    EXPECT_EQ(windowsOf(notices.due(0, t0 + ChangeNotices::kInterval), kMessage), std::vector<HWND>{10});
    EXPECT_TRUE(notices.due(0, t0 + 10 * ChangeNotices::kInterval).empty());
}

TEST(ChangeNotices, AProgramsEndIsToldToEveryWindowAtOnce) {
    tz::test::TempDir tmp;
    const auto dir = tmp.makeDir("d");
    ChangeNotices notices;
    notices.subscribe(10, kMessage, {dir});
    // With no directories, window 11 can hear only of program ends, as the next two checks show.
    notices.subscribe(11, kMessage, {});
    const auto t0 = ChangeNotices::Clock::now();
    std::ofstream(dir / "A") << "a";
    EXPECT_EQ(windowsOf(notices.due(0, t0), kMessage), std::vector<HWND>{10});
    // Inside the interval still: a program's end is told now, to both.
    EXPECT_EQ(windowsOf(notices.due(1, t0 + 1ms), kMessage), (std::vector<HWND>{10, 11}));
    // The first argument is a running count, so repeating 1 tells nothing new. Going from 1 to 3
    // below still gives one notice per window, not two.
    EXPECT_TRUE(notices.due(1, t0 + 2ms).empty());
    EXPECT_EQ(windowsOf(notices.due(3, t0 + 3ms), kMessage), (std::vector<HWND>{10, 11}));
}

TEST(ChangeNotices, WithoutInotifyTheWindowIsToldSoAndItsDirectoryIsPolledAtItsPace) {
    tz::test::TempDir tmp;
    const auto dir = tmp.makeDir("d");
    ChangeNotices notices(tz::DirectoryWatcher::Limits{false}, {});
    EXPECT_FALSE(notices.subscribe(10, kMessage, {dir}));
    EXPECT_TRUE(notices.subscribe(11, kMessage, {}));
    const auto t0 = ChangeNotices::Clock::now();
    std::ofstream(dir / "A") << "a";
    // The first look polls; the next poll is due a poll interval later.
    EXPECT_EQ(windowsOf(notices.due(0, t0), kMessage), std::vector<HWND>{10});
    const auto later = t0 + 4 * ChangeNotices::kInterval;
    ASSERT_LT(later, t0 + ChangeNotices::kPollInterval);
    std::ofstream(dir / "B") << "b";
    ::utimensat(AT_FDCWD, dir.c_str(), nullptr, 0);
    EXPECT_TRUE(notices.due(0, later).empty());
    EXPECT_EQ(windowsOf(notices.due(0, t0 + ChangeNotices::kPollInterval), kMessage), std::vector<HWND>{10});
}

TEST(ChangeNotices, AWatchedDirectoryIsNoPolledOne) {
    tz::test::TempDir tmp;
    ChangeNotices notices;
    EXPECT_TRUE(notices.subscribe(10, kMessage, {tmp.makeDir("d")}));
}

TEST(ChangeNotices, AForgottenWindowHearsNothing) {
    tz::test::TempDir tmp;
    const auto dir = tmp.makeDir("d");
    ChangeNotices notices;
    notices.subscribe(10, kMessage, {dir});
    // Message 0 with no directories withdraws the earlier subscription of window 10.
    notices.subscribe(10, 0, {});
    std::ofstream(dir / "A") << "a";
    // Both causes are present, a new file and a count raised to 1, so silence here covers each of
    // them.
    EXPECT_TRUE(notices.due(1, ChangeNotices::Clock::now()).empty());
}

}  // namespace
