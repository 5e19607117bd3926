#include "kernel/directory_watcher.h"

#include "dos_temp_dir.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ctime>
#include <fstream>
#include <functional>
#include <string>

namespace {

namespace fs = std::filesystem;
using tz::DirectoryWatcher;
using Owners = std::set<DirectoryWatcher::Owner>;

// How many inotify watches the descriptor holds, as the kernel lists them.
int watchCount(int fd) {
    std::ifstream info("/proc/self/fdinfo/" + std::to_string(fd));
    int n = 0;
    for (std::string line; std::getline(info, line);)
        if (line.rfind("inotify wd:", 0) == 0)
            ++n;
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
        Change{"MovedIn",
               [](const fs::path& d) { fs::rename(d.parent_path() / "other" / "AWAY.TXT", d / "AWAY.TXT"); }},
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
    EXPECT_EQ(watchCount(watcher.descriptor()), 1);  // its parent, for the name to come back
    fs::create_directory(dir);
    EXPECT_EQ(watcher.takeChanged(), Owners{3});
    watcher.watch(3, {dir});                         // the owner lists it again
    EXPECT_EQ(watchCount(watcher.descriptor()), 1);  // the directory's own
    std::ofstream(dir / "BACK") << "b";
    EXPECT_EQ(watcher.takeChanged(), Owners{3});
}

// A directory replaced at its path, as a person or a program does it; `away` is a name beside it
// that is free, `other` another directory beside it with one file, OTHER.TXT.
struct Replacement {
    const char* name;
    std::function<void(const fs::path& dir, const fs::path& away, const fs::path& other)> first;
    std::function<void(const fs::path& dir, const fs::path& away, const fs::path& other)> then;  // after a look
};

void PrintTo(const Replacement& r, std::ostream* os) {
    *os << r.name;
}

class DirectoryWatcherReplaced : public ::testing::TestWithParam<Replacement> {};

// Without the owner asking again, the watcher follows what stands at the path: the new
// directory's changes are seen, the old one's are not, and only the new one holds a watch.
TEST_P(DirectoryWatcherReplaced, TheNewDirectoryAtThePathIsFollowed) {
    tz::test::TempDir tmp;
    const fs::path dir = tmp.makeDir("shown");
    const fs::path away = tmp.path() / "shown.old";
    const fs::path other = tmp.makeDir("other");
    tmp.makeFile("other/OTHER.TXT", "o");
    DirectoryWatcher watcher;
    watcher.watch(5, {dir});
    GetParam().first(dir, away, other);
    EXPECT_EQ(watcher.takeChanged(), Owners{5});
    if (GetParam().then) {
        GetParam().then(dir, away, other);
        EXPECT_EQ(watcher.takeChanged(), Owners{5});
    }
    ASSERT_TRUE(fs::is_directory(dir));
    EXPECT_EQ(watchCount(watcher.descriptor()), 1);
    std::error_code ec;
    if (fs::is_directory(away, ec)) {
        std::ofstream(away / "OLD.TXT") << "old";
        EXPECT_EQ(watcher.takeChanged(), Owners{});
    }
    std::ofstream(dir / "NEW.TXT") << "new";
    EXPECT_EQ(watcher.takeChanged(), Owners{5});
    watcher.watch(5, {});
    EXPECT_EQ(watchCount(watcher.descriptor()), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Ways, DirectoryWatcherReplaced,
    ::testing::Values(
        Replacement{"MovedAwayAndMadeAgain",
                    [](const fs::path& d, const fs::path& a, const fs::path&) {
                        fs::rename(d, a);
                        fs::create_directory(d);
                    },
                    nullptr},
        Replacement{"MovedAwayThenMadeAgain",
                    [](const fs::path& d, const fs::path& a, const fs::path&) { fs::rename(d, a); },
                    [](const fs::path& d, const fs::path&, const fs::path&) { fs::create_directory(d); }},
        Replacement{"AnotherRenamedOverIt",
                    [](const fs::path& d, const fs::path&, const fs::path& o) { fs::rename(o, d); }, nullptr},
        Replacement{"MovedAwayThenAnotherMovedIn",
                    [](const fs::path& d, const fs::path& a, const fs::path&) { fs::rename(d, a); },
                    [](const fs::path& d, const fs::path&, const fs::path& o) { fs::rename(o, d); }},
        Replacement{"RemovedThenMadeAgain", [](const fs::path& d, const fs::path&, const fs::path&) { fs::remove(d); },
                    [](const fs::path& d, const fs::path&, const fs::path&) { fs::create_directory(d); }}),
    [](const auto& info) { return std::string(info.param.name); });

// Gives the directory a modification time well in the past, as one not changed for a while:
// `ago` seconds, a different one for each step, so that each step leaves other times.
void settle(const fs::path& dir, int ago) {
    timespec times[2];
    ::clock_gettime(CLOCK_REALTIME, &times[0]);
    times[0].tv_sec -= 3600 + ago;
    times[1] = times[0];
    ASSERT_EQ(::utimensat(AT_FDCWD, dir.c_str(), times, 0), 0);
}

TEST(DirectoryWatcherPolled, WithoutInotifyTheInodeAndTimesTellAtEachPoll) {
    tz::test::TempDir tmp;
    const fs::path dir = tmp.makeDir("polled");
    const fs::path quiet = tmp.makeDir("quiet");
    settle(dir, 1);
    settle(quiet, 1);
    DirectoryWatcher watcher(DirectoryWatcher::Limits{false});
    EXPECT_EQ(watcher.descriptor(), -1);
    watcher.watch(1, {dir});
    watcher.watch(2, {quiet});
    EXPECT_TRUE(watcher.polled(1));
    EXPECT_EQ(watcher.takeChanged(), Owners{});
    EXPECT_EQ(watcher.poll(), Owners{});

    std::ofstream(dir / "NEW.TXT") << "new";
    settle(dir, 2);
    EXPECT_EQ(watcher.takeChanged(), Owners{});  // nothing tells but the poll
    EXPECT_EQ(watcher.poll(), Owners{1});
    EXPECT_EQ(watcher.poll(), Owners{});

    // Replaced at its path, its times made the same: the inode tells.
    fs::rename(dir, tmp.path() / "polled.old");
    fs::create_directory(dir);
    settle(dir, 2);
    EXPECT_EQ(watcher.poll(), Owners{1});
    fs::remove(dir);
    EXPECT_EQ(watcher.poll(), Owners{1});
    EXPECT_EQ(watcher.poll(), Owners{});
}

TEST(DirectoryWatcherPolled, ADirectoryPastTheLimitOfWatchesIsPolledAndTheOthersWatched) {
    tz::test::TempDir tmp;
    const fs::path a = tmp.makeDir("a");
    const fs::path b = tmp.makeDir("b");
    settle(b, 1);
    DirectoryWatcher watcher(DirectoryWatcher::Limits{true, 1});
    watcher.watch(1, {a});
    watcher.watch(2, {b});
    EXPECT_FALSE(watcher.polled(1));
    EXPECT_TRUE(watcher.polled(2));
    EXPECT_EQ(watchCount(watcher.descriptor()), 1);
    std::ofstream(a / "X") << "x";
    std::ofstream(b / "Y") << "y";
    settle(b, 2);
    EXPECT_EQ(watcher.takeChanged(), Owners{1});
    EXPECT_EQ(watcher.poll(), Owners{2});

    // The watch of a directory replaced at its path is given back before the new one is taken.
    fs::rename(a, tmp.path() / "a.old");
    fs::create_directory(a);
    EXPECT_EQ(watcher.takeChanged(), Owners{1});
    EXPECT_FALSE(watcher.polled(1));
    std::ofstream(a / "Z") << "z";
    EXPECT_EQ(watcher.takeChanged(), Owners{1});
}

TEST(DirectoryWatcher, AMissingDirectoryIsNoErrorAndNothingIsSeen) {
    DirectoryWatcher watcher;
    watcher.watch(4, {"/no/such/directory"});
    EXPECT_EQ(watchCount(watcher.descriptor()), 0);
    EXPECT_EQ(watcher.takeChanged(), Owners{});
}

}  // namespace
