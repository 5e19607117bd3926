#include "dos/dos_directory.h"

#include "dos/cp1252.h"

#include "dos_listing_kept.h"
#include "dos_temp_dir.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <optional>
#include <thread>

namespace {

using namespace tz::dos;
namespace fs = std::filesystem;

bool sameView(const std::vector<DosDirEntry>& a, const std::vector<DosDirEntry>& b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i].dosName != b[i].dosName || a[i].hostName != b[i].hostName || a[i].longName != b[i].longName ||
            a[i].isDirectory != b[i].isDirectory || a[i].aliased != b[i].aliased)
            return false;
    }
    return true;
}

std::string names(const std::vector<DosDirEntry>& entries) {
    std::string out;
    for (const auto& e : entries) out += e.hostName + "=" + e.dosName + " ";
    return out;
}

void runShell(const std::string& command) {
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
}

std::string quoted(const tz::test::TempDir& t, const char* name) {
    return "'" + (t.path() / name).string() + "'";
}

// A change to a directory that holds "My Documents a", "My Documents b" and "README.TXT".
struct Change {
    const char* what;
    std::function<void(const tz::test::TempDir&)> make;
};

// Each change alters the names or their aliases, so the view must differ afterwards. They rely on
// the three starting files: without "My Documents b", for instance, the rename to "AAA" would
// throw.
std::vector<Change> changesToNames() {
    return {
        {"file added here", [](const auto& t) { t.makeFile("My Documents c"); }},
        {"file removed here", [](const auto& t) { fs::remove(t.path() / "My Documents a"); }},
        {"file renamed here", [](const auto& t) { fs::rename(t.path() / "My Documents b", t.path() / "AAA"); }},
        {"directory added here", [](const auto& t) { t.makeDir("My Documents d"); }},
        {"file added by another process", [](const auto& t) { runShell("touch " + quoted(t, "My Documents 0")); }},
        {"file removed by another process", [](const auto& t) { runShell("rm " + quoted(t, "README.TXT")); }},
        {"file renamed by another process",
         [](const auto& t) { runShell("mv " + quoted(t, "My Documents a") + " " + quoted(t, "My Documents z")); }},
    };
}

class CacheTest : public ::testing::Test {
protected:
    // Without this wait the listing may not be kept yet. The next call would then read the
    // directory in any case, and a test would pass without having tried the cache.
    void settle(const fs::path& dir) { ASSERT_TRUE(tz::test::waitUntilListingKept(dir)) << dir; }

    // The cached view equals a fresh listing.
    void expectFresh(const fs::path& dir) {
        // The cached listing is taken first, as a caller would get it. The direct reading after it
        // does not add to dosDirectoryReads, so a test may compare that count across a call of
        // expectFresh.
        const auto cached = listDosDirectory(dir);
        const auto fresh = readDosDirectory(dir);
        EXPECT_TRUE(sameView(cached, fresh)) << "cached: " << names(cached) << "\nfresh:  " << names(fresh);
    }

    // The cached view after changes: the names of a fresh listing, those that were in `before`
    // under the DOS names they had there, the names added by the rule around those (and around
    // the aliases of the names that went).
    void expectKept(const fs::path& dir, const std::vector<DosDirEntry>& before) {
        const auto cached = listDosDirectory(dir);
        const auto fresh = readDosDirectory(dir);
        std::vector<HostDirName> hostNames;
        for (const auto& e : fresh) hostNames.push_back({e.hostName, e.isDirectory});
        std::vector<AliasPin> pins;
        for (const auto& e : before) pins.push_back({e.dosName, e.hostName});
        const auto expected = nameDosEntries(hostNames, pins);
        EXPECT_TRUE(sameView(cached, expected)) << "cached:   " << names(cached) << "\nexpected: " << names(expected);
    }

    tz::test::TempDir tmp;
};

// Each case twice: with the directories watched for changes, and with their times alone.
class DosDirectoryCache : public CacheTest, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override { setChangeNoticesForTests(GetParam()); }
    // The switch holds for the whole process, not for one fixture. It goes back to true so that
    // the tests that need notices do not inherit the times-only mode.
    void TearDown() override { setChangeNoticesForTests(true); }
};

INSTANTIATE_TEST_SUITE_P(WatchedOrByTimes, DosDirectoryCache, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Watched" : "ByTimes"; });

// Watched directories: changes are applied to the kept listing.
using DosDirectoryWatched = CacheTest;

// What a program started now gets: the pins of each kept directory whose names a fresh listing
// would not give, enough that a listing of it named by them gives the names kept here.
TEST_P(DosDirectoryCache, StartedProgramsGetThePinsOfTheNamesThatDifferFromAFreshListing) {
    const auto pinsOf = [](const fs::path& dir) {
        for (auto& pinned : keptAliasPins())
            if (pinned.path == dir.string())
                return std::optional<PinnedDirectory>(std::move(pinned));
        return std::optional<PinnedDirectory>();
    };
    const fs::path changed = tmp.makeDir("changed");
    const fs::path unchanged = tmp.makeDir("unchanged");
    for (const auto& dir : {changed, unchanged}) {
        tmp.makeFile(dir.filename().string() + "/Long Name b.txt");
        tmp.makeFile(dir.filename().string() + "/Long Name c.txt");
        settle(dir);
    }
    EXPECT_FALSE(pinsOf(changed).has_value());
    runShell("touch " + quoted(tmp, "changed/Long Name a.txt") + " " + quoted(tmp, "unchanged/Long Name d.txt"));
    const auto kept = listDosDirectory(changed);
    const auto pinned = pinsOf(changed);
    ASSERT_TRUE(pinned.has_value());
    struct stat st {};
    ASSERT_EQ(::stat(changed.c_str(), &st), 0);
    EXPECT_EQ(pinned->device, static_cast<std::uint64_t>(st.st_dev));
    EXPECT_EQ(pinned->inode, static_cast<std::uint64_t>(st.st_ino));
    std::vector<HostDirName> hostNames;
    for (const auto& e : readDosDirectory(changed)) hostNames.push_back({e.hostName, e.isDirectory});
    EXPECT_EQ(names(nameDosEntries(hostNames, pinned->pins)), names(kept));
    EXPECT_FALSE(pinsOf(unchanged).has_value());  // added last: the rule gives the same
    // A name gone keeps its alias unused in the started program too.
    runShell("rm " + quoted(tmp, "unchanged/Long Name b.txt"));
    const auto gone = pinsOf(unchanged);
    ASSERT_TRUE(gone.has_value());
    ASSERT_EQ(gone->pins.size(), 1u);
    EXPECT_EQ(gone->pins[0].dosName + "=" + gone->pins[0].hostName, "LONGNA~1.TXT=Long Name b.txt");
}

std::string dosNameIn(const fs::path& dir, const std::string& host) {
    return dosNameOf(dir, host).value_or("(none)");
}

// An alias once shown stays its file's while the listing is kept: a name that sorts first, made
// here or by another process, takes a free number and moves no other.
TEST_P(DosDirectoryCache, ANameThatSortsFirstTakesNoAliasShown) {
    const std::vector<Change> newcomers = {
        {"made here", [](const auto& t) { t.makeFile("My Document.zip"); }},
        {"made by another process", [](const auto& t) { runShell("touch " + quoted(t, "My Document.zip")); }},
        {"renamed in by another process",
         [](const auto& t) {
             runShell("touch " + quoted(t, "part") + " && mv " + quoted(t, "part") + " " +
                      quoted(t, "My Document.zip"));
         }},
    };
    for (const auto& newcomer : newcomers) {
        SCOPED_TRACE(newcomer.what);
        tz::test::TempDir dir;
        dir.makeFile("My Documents.zip");
        dir.makeFile("My Music.zip");
        settle(dir.path());
        ASSERT_EQ(dosNameIn(dir.path(), "My Documents.zip"), "MYDOCU~1.ZIP");
        newcomer.make(dir);
        EXPECT_EQ(findDosEntry(dir.path(), "MYDOCU~1.ZIP")->hostName, "My Documents.zip");
        EXPECT_EQ(dosNameIn(dir.path(), "My Document.zip"), "MYDOCU~2.ZIP");
        EXPECT_EQ(dosNameIn(dir.path(), "My Music.zip"), "MYMUSI~1.ZIP");
        // A fresh listing names them by the rule.
        EXPECT_EQ(names(readDosDirectory(dir.path())),
                  "My Document.zip=MYDOCU~1.ZIP My Documents.zip=MYDOCU~2.ZIP My Music.zip=MYMUSI~1.ZIP ");
    }
}

TEST_P(DosDirectoryCache, AnAliasShownIsNotGivenToANewcomerOfTheSameBasis) {
    tmp.makeFile("Long Name b.txt");
    tmp.makeFile("Long Name c.txt");
    settle(tmp.path());
    ASSERT_EQ(dosNameIn(tmp.path(), "Long Name b.txt"), "LONGNA~1.TXT");
    ASSERT_EQ(dosNameIn(tmp.path(), "Long Name c.txt"), "LONGNA~2.TXT");
    runShell("touch " + quoted(tmp, "Long Name a.txt"));  // sorts first
    EXPECT_EQ(findDosEntry(tmp.path(), "LONGNA~1.TXT")->hostName, "Long Name b.txt");
    EXPECT_EQ(findDosEntry(tmp.path(), "LONGNA~2.TXT")->hostName, "Long Name c.txt");
    EXPECT_EQ(dosNameIn(tmp.path(), "Long Name a.txt"), "LONGNA~3.TXT");
    // The fresh rule is as it was: byte order, lowest numbers first.
    const auto fresh = readDosDirectory(tmp.path());
    EXPECT_EQ(names(fresh), "Long Name a.txt=LONGNA~1.TXT Long Name b.txt=LONGNA~2.TXT Long Name c.txt=LONGNA~3.TXT ");
}

// The number of a name that went is given to no other name while the listing is kept; the name
// itself gets it back when it comes again.
TEST_P(DosDirectoryCache, ARemovedNamesNumberIsNotGivenToAnother) {
    tmp.makeFile("Long Name a.txt");
    tmp.makeFile("Long Name b.txt");
    settle(tmp.path());
    ASSERT_EQ(dosNameIn(tmp.path(), "Long Name a.txt"), "LONGNA~1.TXT");
    runShell("rm " + quoted(tmp, "Long Name a.txt"));
    EXPECT_EQ(dosNameIn(tmp.path(), "Long Name b.txt"), "LONGNA~2.TXT");
    EXPECT_FALSE(findDosEntry(tmp.path(), "LONGNA~1.TXT").has_value());
    runShell("touch " + quoted(tmp, "Long Name 0.txt"));
    EXPECT_EQ(dosNameIn(tmp.path(), "Long Name 0.txt"), "LONGNA~3.TXT");
    EXPECT_FALSE(findDosEntry(tmp.path(), "LONGNA~1.TXT").has_value());
    runShell("touch " + quoted(tmp, "Long Name a.txt"));
    EXPECT_EQ(dosNameIn(tmp.path(), "Long Name a.txt"), "LONGNA~1.TXT");
    EXPECT_EQ(dosNameIn(tmp.path(), "Long Name 0.txt"), "LONGNA~3.TXT");
}

TEST_P(DosDirectoryCache, AnUnchangedDirectoryIsReadOnce) {
    for (const char* host : {"My Documents a", "My Documents b", "README.TXT", "readme.txt", "x.tar.gz"})
        tmp.makeFile(host);
    tmp.makeDir("Program Files");
    settle(tmp.path());
    // The count starts only after settling, because the waiting itself reads the directory. From
    // here 20 rounds of three different lookups must add nothing to it.
    const std::size_t before = dosDirectoryReads();
    for (int i = 0; i < 20; ++i) {
        listDosDirectory(tmp.path());
        findDosEntry(tmp.path(), "MYDOCU~2");
        dosNameOf(tmp.path(), "x.tar.gz");
    }
    EXPECT_EQ(dosDirectoryReads(), before);
    expectFresh(tmp.path());
    // The same directory under another spelling of its path is the same listing.
    listDosDirectory(tmp.path() / "");
    listDosDirectory(tmp.path() / "." / "");
    EXPECT_EQ(dosDirectoryReads(), before);
}

TEST_P(DosDirectoryCache, ChangesByTheSessionAndByOtherProcessesAreSeen) {
    const auto changes = changesToNames();
    for (const auto& change : changes) {
        SCOPED_TRACE(change.what);
        tz::test::TempDir dir;
        for (const char* host : {"My Documents a", "My Documents b", "README.TXT"}) dir.makeFile(host);
        settle(dir.path());
        const auto before = listDosDirectory(dir.path());
        change.make(dir);
        const auto after = listDosDirectory(dir.path());
        EXPECT_FALSE(sameView(before, after)) << names(after);
        expectKept(dir.path(), before);
    }
}

// A file system that keeps whole seconds: changes within one second leave the same times.
class CoarseTimes {
public:
    // The resolution is a setting of the whole process, so it lasts exactly as long as this
    // object. A copy would set it back to 0 when destroyed, while the first object still relied on
    // it; hence copying is deleted.
    CoarseTimes() { setTimestampResolutionForTests(std::chrono::seconds(1)); }
    ~CoarseTimes() { setTimestampResolutionForTests(std::chrono::nanoseconds(0)); }
    CoarseTimes(const CoarseTimes&) = delete;
    CoarseTimes& operator=(const CoarseTimes&) = delete;
};

bool sameTimes(const fs::path& a, const fs::path& b) {
    struct stat sa {};
    struct stat sb {};
    if (::stat(a.c_str(), &sa) != 0 || ::stat(b.c_str(), &sb) != 0)
        return false;
    return sa.st_mtim.tv_sec == sb.st_mtim.tv_sec && sa.st_ctim.tv_sec == sb.st_ctim.tv_sec;
}

TEST_P(DosDirectoryCache, TwoChangesWithinOneTimestampTickAreBothSeen) {
    const CoarseTimes coarse;
    for (int i = 0; i < 20; ++i) {
        const std::string first = "Long Name " + std::to_string(i) + " a";
        const std::string second = "Long Name " + std::to_string(i) + " b";
        const auto before = listDosDirectory(tmp.path());
        tmp.makeFile(first);
        ASSERT_TRUE(findDosEntry(tmp.path(), first).has_value());
        tmp.makeFile(second);  // most often in the same second: the times stay
        const auto entry = findDosEntry(tmp.path(), second);
        ASSERT_TRUE(entry.has_value()) << second;
        EXPECT_EQ(entry->hostName, second);
        EXPECT_TRUE(dosNameOf(tmp.path(), second).has_value());
        expectKept(tmp.path(), before);
    }
}

TEST_P(DosDirectoryCache, AnotherDirectoryAtTheSamePathIsReadAgain) {
    const CoarseTimes coarse;
    // Two directories with the same times (made within one second), reached by one path: only
    // their inodes tell them apart.
    fs::path first, second;
    for (int attempt = 0;; ++attempt) {
        ASSERT_LT(attempt, 20) << "could not make two directories within one second";
        first = tmp.makeDir("first" + std::to_string(attempt));
        tmp.makeFile("first" + std::to_string(attempt) + "/My Documents a");
        second = tmp.makeDir("second" + std::to_string(attempt));
        tmp.makeFile("second" + std::to_string(attempt) + "/My Documents b");
        if (sameTimes(first, second))
            break;
    }
    const fs::path link = tmp.path() / "link";
    fs::create_directory_symlink(first, link);
    settle(link);
    ASSERT_EQ(findDosEntry(link, "MYDOCU~1")->hostName, "My Documents a");
    fs::remove(link);
    fs::create_directory_symlink(second, link);
    const auto entry = findDosEntry(link, "MYDOCU~1");
    ASSERT_TRUE(entry.has_value());
    EXPECT_EQ(entry->hostName, "My Documents b");
    expectFresh(link);
}

TEST_P(DosDirectoryCache, LookupsByNameFollowTheRules) {
    for (const char* host : {"Read Me.txt", "read me.txt", "MYDOCU~1", "My Documents", "\xC3\x84rger.txt", "sub"})
        tmp.makeFile(host);
    settle(tmp.path());
    struct Case {
        const char* typed;
        const char* host;  // nullptr: no entry
    };
    const Case cases[] = {
        {"MYDOCU~1", "MYDOCU~1"},
        {"mydocu~1", "MYDOCU~1"},
        {"MYDOCU~2", "My Documents"},
        {"My Documents", "My Documents"},
        {"MY DOCUMENTS", "My Documents"},
        {"read me.txt", "read me.txt"},
        {"Read Me.txt", "Read Me.txt"},
        {"READ ME.TXT", "Read Me.txt"},
        {"\xC4RGER.TXT", "\xC3\x84rger.txt"},
        {"\xE4rger.txt", "\xC3\x84rger.txt"},
        {"SUB", "sub"},
        {"nothing", nullptr},
    };
    for (const auto& c : cases) {
        const auto entry = findDosEntry(tmp.path(), c.typed);
        if (c.host == nullptr) {
            EXPECT_FALSE(entry.has_value()) << c.typed;
        } else {
            ASSERT_TRUE(entry.has_value()) << c.typed;
            EXPECT_EQ(entry->hostName, c.host) << c.typed;
        }
    }
    EXPECT_EQ(dosNameOf(tmp.path(), "My Documents"), "MYDOCU~2");
    EXPECT_EQ(dosNameOf(tmp.path(), "NEW.ZIP"), "NEW.ZIP");
    EXPECT_EQ(dosNameOf(tmp.path(), "mydocu~2"), std::nullopt);  // another file's alias
    EXPECT_EQ(dosNameOf(tmp.path(), "new file.zip"), std::nullopt);
}

TEST_P(DosDirectoryCache, TheLeastRecentlyUsedDirectoryGoesFirst) {
    std::vector<fs::path> dirs;
    for (std::size_t i = 0; i <= kMaxCachedDirectories; ++i) {
        dirs.push_back(tmp.makeDir("d" + std::to_string(i)));
        tmp.makeFile("d" + std::to_string(i) + "/file " + std::to_string(i));
    }
    settle(dirs.back());
    for (const auto& dir : dirs) settle(dir);  // the first is dropped for the last
    std::size_t before = dosDirectoryReads();
    listDosDirectory(dirs.back());
    EXPECT_EQ(dosDirectoryReads(), before);
    listDosDirectory(dirs.front());
    EXPECT_EQ(dosDirectoryReads(), before + 1);
    expectFresh(dirs.front());
}

TEST_P(DosDirectoryCache, ThreadsShareTheCache) {
    std::vector<fs::path> dirs;
    for (int i = 0; i < 4; ++i) {
        dirs.push_back(tmp.makeDir("d" + std::to_string(i)));
        for (int j = 0; j < 30; ++j) tmp.makeFile("d" + std::to_string(i) + "/Long Name " + std::to_string(j));
    }
    std::vector<std::vector<DosDirEntry>> fresh;
    for (const auto& dir : dirs) fresh.push_back(readDosDirectory(dir));
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 200; ++i) {
                const std::size_t which = static_cast<std::size_t>(t + i) % dirs.size();
                if (!sameView(listDosDirectory(dirs[which]), fresh[which]))
                    ++wrong;
                const auto entry = findDosEntry(dirs[which], "LONGNA~1");
                if (!entry || entry->hostName != fresh[which].front().hostName)
                    ++wrong;
            }
        });
    }
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(wrong.load(), 0);
}

TEST_P(DosDirectoryCache, AMissingDirectoryIsEmptyAndSeenOnceMade) {
    const fs::path dir = tmp.path() / "later";
    // The empty answer for a missing directory must not stay in force: the directory is made right
    // after it, and the next lookup has to find the file.
    EXPECT_TRUE(listDosDirectory(dir).empty());
    tmp.makeFile("later/My Documents");
    EXPECT_EQ(dosNameOf(dir, "My Documents"), "MYDOCU~1");
}

TEST_F(DosDirectoryWatched, ChangesAreAppliedToTheKeptListingInPlace) {
    auto changes = changesToNames();
    // An earlier name in byte order takes a free number: the others keep theirs.
    changes.push_back({"file added before the others here", [](const auto& t) { t.makeFile("My Documents 0"); }});
    changes.push_back({"link to a directory added here", [](const auto& t) {
                           fs::create_directory_symlink(t.makeDir("elsewhere"), t.path() / "My Documents l");
                       }});
    changes.push_back({"file added and removed here", [](const auto& t) {
                           t.makeFile("My Documents 1");
                           fs::remove(t.path() / "My Documents 1");
                       }});
    changes.push_back({"file replaced by a directory by another process", [](const auto& t) {
                           runShell("rm " + quoted(t, "README.TXT") + " && mkdir " + quoted(t, "README.TXT"));
                       }});
    for (const auto& change : changes) {
        SCOPED_TRACE(change.what);
        tz::test::TempDir dir;
        for (const char* host : {"My Documents a", "My Documents b", "README.TXT"}) dir.makeFile(host);
        settle(dir.path());
        const std::size_t reads = dosDirectoryReads(dir.path());
        const auto before = listDosDirectory(dir.path());
        change.make(dir);
        expectKept(dir.path(), before);
        EXPECT_EQ(dosDirectoryReads(dir.path()), reads);
    }
}

TEST_F(DosDirectoryWatched, AWatchedDirectoryMovedAwayIsReadAgainAtItsPath) {
    const fs::path dir = tmp.makeDir("dir");
    tmp.makeFile("dir/My Documents a");
    settle(dir);
    // An inotify watch follows the inode, not the path, so it moves along to "gone". The new
    // directory at the old path has another inode, and a listing still tied to the old watch would
    // show "My Documents a".
    fs::rename(dir, tmp.path() / "gone");
    tmp.makeDir("dir");
    tmp.makeFile("dir/My Documents b");
    const auto entry = findDosEntry(dir, "MYDOCU~1");
    ASSERT_TRUE(entry.has_value());
    EXPECT_EQ(entry->hostName, "My Documents b");
    expectFresh(dir);
}

// A directory unwatched before many names come (an extraction) takes no notices meanwhile; its
// next look reads it once, the names shown before keeping their aliases, and watches it again.
TEST_F(DosDirectoryWatched, AnUnwatchedDirectoryIsReadOnceAtItsNextLookKeepingItsNames) {
    tmp.makeFile("Long Name b.txt");
    settle(tmp.path());
    ASSERT_EQ(dosNameIn(tmp.path(), "Long Name b.txt"), "LONGNA~1.TXT");
    const std::size_t reads = dosDirectoryReads(tmp.path());
    unwatchUntilNextLook(tmp.path());
    for (const char* name : {"Long Name a.txt", "Long Name c.txt"}) runShell("touch " + quoted(tmp, name));
    EXPECT_EQ(dosNameIn(tmp.path(), "Long Name b.txt"), "LONGNA~1.TXT");
    EXPECT_EQ(dosNameIn(tmp.path(), "Long Name a.txt"), "LONGNA~2.TXT");
    EXPECT_EQ(dosNameIn(tmp.path(), "Long Name c.txt"), "LONGNA~3.TXT");
    EXPECT_EQ(dosDirectoryReads(tmp.path()), reads + 1);
    // Watched again: a change after is applied in place.
    runShell("touch " + quoted(tmp, "Long Name 0.txt"));
    EXPECT_EQ(dosNameIn(tmp.path(), "Long Name 0.txt"), "LONGNA~4.TXT");
    EXPECT_EQ(dosDirectoryReads(tmp.path()), reads + 1);
}

TEST_F(DosDirectoryWatched, AForkedChildLeavesTheNoticesToItsParent) {
    tmp.makeFile("My Documents a");
    settle(tmp.path());
    const std::size_t reads = dosDirectoryReads(tmp.path());
    // The child inherits the inotify descriptor and shares its queue with the parent. Any notice
    // the child read from it would be lost to the parent.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The child's own change, seen by the child.
        const int fd = ::open((tmp.path() / "Made by the child").c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
        // The child can report only through its exit status, as an assertion failing in it would
        // not reach the parent. Leaving with _exit skips destructors, so the child's copy of the
        // fixture does not clean up the directory the parent still uses.
        const bool seen = fd >= 0 && ::close(fd) == 0 && findDosEntry(tmp.path(), "Made by the child").has_value();
        ::_exit(seen ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    // The parent still has the notice of the child's file.
    expectFresh(tmp.path());
    EXPECT_TRUE(findDosEntry(tmp.path(), "Made by the child").has_value());
    // The parent learned of the child's file from the notice, so its count of readings has not
    // moved.
    EXPECT_EQ(dosDirectoryReads(tmp.path()), reads);
}

}  // namespace
