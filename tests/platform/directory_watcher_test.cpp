/*
 * Checks on real directories that an inotify watcher names the owners whose directories changed
 * since the last look. A test gives an owner number a list of directories with watch, changes
 * files in them, then calls takeChanged, which returns the set of owners concerned and clears it.
 * The order matters: what happened before watch is not reported. The kernel's own list of watches
 * shows when a watch is shared, dropped or lost.
 */
#include "kernel/directory_watcher.h"

#include "dos_temp_dir.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <string>

namespace {

namespace fs = std::filesystem;
using tz::DirectoryWatcher;
using Owners = std::set<DirectoryWatcher::Owner>;

// How many inotify watches the descriptor holds, as the kernel lists them.
int watchCount(int fd) {
    // The kernel writes one line beginning "inotify wd:" for each watch on the descriptor. A file
    // that does not open ends the loop at once and gives 0.
    std::ifstream info("/proc/self/fdinfo/" + std::to_string(fd));
    int n = 0;
    for (std::string line; std::getline(info, line);)
        if (line.rfind("inotify wd:", 0) == 0) ++n;
    return n;
}

struct Change {
    const char* name;
    std::function<void(const fs::path& dir)> make;
};

class DirectoryWatcherChanges : public ::testing::TestWithParam<Change> {};

TEST_P(DirectoryWatcherChanges, IsSeenOnceByTheOwnerOfTheDirectory) {
    tz::test::TempDir tmp;
    const fs::path dir = tmp.makeDir("shown");
    const fs::path other = tmp.makeDir("other");
    tmp.makeFile("shown/OLD.TXT", "old");
    tmp.makeFile("other/AWAY.TXT", "away");
    DirectoryWatcher watcher;
    ASSERT_GE(watcher.descriptor(), 0);
    watcher.watch(7, {dir});
    // The files above were made before the watch, so nothing is pending; the next answer can come
    // only from the change under test.
    EXPECT_EQ(watcher.takeChanged(), Owners{});
    GetParam().make(dir);
    EXPECT_EQ(watcher.takeChanged(), Owners{7});
    // A rewrite truncates, writes and closes, so one change can raise several events. None may be
    // left over for a second answer.
    EXPECT_EQ(watcher.takeChanged(), Owners{});
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, DirectoryWatcherChanges,
    ::testing::Values(
        Change{"Made", [](const fs::path& d) { std::ofstream(d / "NEW.TXT") << "new"; }},
        Change{"Removed", [](const fs::path& d) { fs::remove(d / "OLD.TXT"); }},
        Change{"Renamed", [](const fs::path& d) { fs::rename(d / "OLD.TXT", d / "RENAMED.TXT"); }},
        Change{"MovedIn", [](const fs::path& d) { fs::rename(d.parent_path() / "other" / "AWAY.TXT", d / "AWAY.TXT"); }},
        Change{"MovedOut", [](const fs::path& d) { fs::rename(d / "OLD.TXT", d.parent_path() / "other" / "OLD.TXT"); }},
        Change{"Rewritten", [](const fs::path& d) { std::ofstream(d / "OLD.TXT") << "longer than before"; }},
        // As touch does it: both times.
        Change{"Touched", [](const fs::path& d) { ::utimensat(AT_FDCWD, (d / "OLD.TXT").c_str(), nullptr, 0); }},
        Change{"DirectoryMade", [](const fs::path& d) { fs::create_directory(d / "SUB"); }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DirectoryWatcher, ManyChangesBetweenTwoLooksAreOne) {
    tz::test::TempDir tmp;
    const fs::path dir = tmp.makeDir("busy");
    DirectoryWatcher watcher;
    watcher.watch(1, {dir});
    for (int i = 0; i < 500; ++i) std::ofstream(dir / ("F" + std::to_string(i))) << i;
    EXPECT_EQ(watcher.takeChanged(), Owners{1});
    EXPECT_EQ(watcher.takeChanged(), Owners{});
}

TEST(DirectoryWatcher, OneWatchForEachDirectoryHoweverManyOwnersShowIt) {
    tz::test::TempDir tmp;
    const fs::path a = tmp.makeDir("a");
    const fs::path b = tmp.makeDir("b");
    DirectoryWatcher watcher;
    watcher.watch(1, {a, a});
    watcher.watch(2, {a, b});
    // Directory a is named three times, twice by owner 1 and once by owner 2, yet counts once;
    // with b that makes 2.
    EXPECT_EQ(watchCount(watcher.descriptor()), 2);
    std::ofstream(a / "X") << "x";
    EXPECT_EQ(watcher.takeChanged(), (Owners{1, 2}));
    std::ofstream(b / "Y") << "y";
    EXPECT_EQ(watcher.takeChanged(), Owners{2});

    // Owner 2 moves on: a stays watched for owner 1, b is let go.
    watcher.watch(2, {});
    // A new list replaces the owner's old one, so the empty list takes owner 2 off both
    // directories.
    EXPECT_EQ(watchCount(watcher.descriptor()), 1);
    std::ofstream(b / "Z") << "z";
    std::ofstream(a / "Z") << "z";
    EXPECT_EQ(watcher.takeChanged(), Owners{1});
    watcher.watch(1, {});
    EXPECT_EQ(watchCount(watcher.descriptor()), 0);
    std::ofstream(a / "W") << "w";
    EXPECT_EQ(watcher.takeChanged(), Owners{});
}

TEST(DirectoryWatcher, ADirectoryThatGoesIsAChangeAndIsWatchedAgainOnceMadeAgain) {
    tz::test::TempDir tmp;
    const fs::path dir = tmp.makeDir("gone");
    DirectoryWatcher watcher;
    watcher.watch(3, {dir});
    fs::remove(dir);
    EXPECT_EQ(watcher.takeChanged(), Owners{3});
    // The kernel drops a watch by itself when its directory is deleted. A directory made again at
    // the same path is a new inode and needs a new watch.
    EXPECT_EQ(watchCount(watcher.descriptor()), 0);
    fs::create_directory(dir);
    watcher.watch(3, {dir});   // the owner lists it again
    std::ofstream(dir / "BACK") << "b";
    EXPECT_EQ(watcher.takeChanged(), Owners{3});
}

TEST(DirectoryWatcher, AMissingDirectoryIsNoErrorAndNothingIsSeen) {
    DirectoryWatcher watcher;
    watcher.watch(4, {"/no/such/directory"});
    EXPECT_EQ(watchCount(watcher.descriptor()), 0);
    EXPECT_EQ(watcher.takeChanged(), Owners{});
}

}  // namespace
