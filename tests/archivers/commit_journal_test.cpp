// The journal of a commit replayed after a kill: what the commit placed goes, what it set aside
// comes back, and nothing that is not the commit's own is removed; and the clean-up of a
// directory's work directories, which never touches one whose owner still runs.
#include "common/commit_journal.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <map>

#include "common/dos_view.h"
#include "common/fd.h"
#include "common/temp_dir.h"
#include "test_support.h"

namespace tz::arc::test {
namespace {
namespace fs = std::filesystem;

ino_t inodeOf(const fs::path& path) {
    struct stat st {};
    EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
    return st.st_ino;
}

// Who the file is, as the placer tells it.
FileIdentity whoIs(const fs::path& path) {
    const Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    const auto who = identityOf(fd.get());
    EXPECT_TRUE(who) << path;
    return who.value_or(FileIdentity{});
}

// A stamp for an intent record, `seconds` from now.
std::string stamp(long seconds) {
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    char text[48];
    std::snprintf(text, sizeof text, "%lld.%09ld", static_cast<long long>(now.tv_sec + seconds), now.tv_nsec);
    return text;
}

class Journal : public ::testing::Test {
protected:
    Journal() {
        fs::create_directories(setAside);
        targetFd = Fd(::open(target.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        workFd = Fd(::open(workDir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    }

    Replayed replay() { return replayJournal(targetFd.get(), workFd.get()); }

    // The target without the work directory.
    std::map<std::string, std::string> targetTree() const {
        auto tree = snapshotTree(target);
        std::erase_if(tree, [](const auto& e) { return e.first.starts_with(".pkunzip-1"); });
        return tree;
    }

    void writeJournal(const std::string& text) { writeFile(workDir / kJournalName, text); }

    TempDir root;
    fs::path target = root / "target";
    fs::path workDir = target / ".pkunzip-1";
    fs::path setAside = workDir / kSetAsideDirectory;
    Fd targetFd{-1}, workFd{-1};
};

// A commit killed half way: a directory made, a file in it, a user's file replaced.
TEST_F(Journal, AKilledCommitIsTakenBack) {
    writeFile(target / "a.txt", "mine");
    writeFile(target / "keep.txt", "untouched");
    const auto before = targetTree();
    {
        CommitJournal journal(workFd.get(), "work");
        journal.makingDirectory("sub");
        fs::create_directory(target / "sub");
        journal.madeDirectory("sub", inodeOf(target / "sub"));
        writeFile(workDir / "b", "new b");
        journal.placing("sub/b.txt", whoIs(workDir / "b"));
        fs::rename(workDir / "b", target / "sub/b.txt");
        journal.settingAside("a.txt", inodeOf(target / "a.txt"), false, "1");
        fs::rename(target / "a.txt", setAside / "1");
        journal.writing("a.txt");
        writeFile(target / "a.txt", "new a");
        journal.made("a.txt", whoIs(target / "a.txt"));
        // Killed here, and a record begun but cut short.
    }
    std::ofstream(workDir / kJournalName, std::ios::app) << "p c.txt 12";

    const Replayed done = replay();
    EXPECT_FALSE(done.finished);
    EXPECT_TRUE(done.clean());
    EXPECT_EQ(done.putBack, 1u);
    EXPECT_EQ(done.removed, 2u);
    EXPECT_TRUE(targetTree() == before);
    // Once more changes nothing: a replay stopped in its turn can be replayed.
    const Replayed again = replay();
    EXPECT_EQ(again.putBack + again.removed, 0u);
    EXPECT_TRUE(targetTree() == before);
}

// Files that took the names since, a directory filled since: none of them is the commit's.
TEST_F(Journal, WhatIsNotOursStays) {
    writeFile(target / "other.txt", "the user's, made after the kill");
    writeFile(target / "sub/inside.txt", "put there since");
    writeFile(target / "x.txt", "the user's");
    writeFile(setAside / "1", "set aside");
    writeJournal("D sub " + std::to_string(inodeOf(target / "sub")) + "\n" + "p other.txt " +
                 std::to_string(inodeOf(target / "other.txt") + 1) + "\n" + "k x.txt " +
                 std::to_string(inodeOf(setAside / "1")) + " w 1\n");
    const auto before = targetTree();
    const Replayed done = replay();
    EXPECT_EQ(done.removed, 0u);
    EXPECT_EQ(done.putBack, 0u);
    ASSERT_EQ(done.notPutBack, (std::vector<std::string>{"x.txt"}));
    EXPECT_FALSE(done.clean());  // the set-aside file has nowhere to go: the directory stays
    EXPECT_TRUE(targetTree() == before);
    EXPECT_EQ(readFile(setAside / "1"), "set aside");
}

// An inode number the file system gave again, to a file of the user's made since, is told apart
// by its birth time where the file system keeps one.
TEST_F(Journal, AnInodeGivenAgainIsToldApartByItsBirthTime) {
    writeFile(target / "a.txt", "the user's");
    const FileIdentity who = whoIs(target / "a.txt");
    if (who.birth == 0)
        GTEST_SKIP() << "this file system keeps no birth times";
    const std::string inode = std::to_string(who.inode);
    writeJournal("p a.txt " + inode + " b" + std::to_string(who.birth + 1) + "\n");
    EXPECT_EQ(replay().removed, 0u);
    EXPECT_TRUE(fs::exists(target / "a.txt"));
    writeJournal("p a.txt " + inode + " b" + std::to_string(who.birth) + "\n");
    EXPECT_EQ(replay().removed, 1u);
    EXPECT_FALSE(fs::exists(target / "a.txt"));
}

// ... or by its generation, as the records of a file system without birth times say it.
TEST_F(Journal, AnInodeGivenAgainIsToldApartByItsGeneration) {
    writeFile(target / "a.txt", "the user's");
    const Fd fd(::open((target / "a.txt").c_str(), O_RDONLY | O_CLOEXEC));
    int generation = 0;
    if (::ioctl(fd.get(), FS_IOC_GETVERSION, &generation) != 0 || generation == 0)
        GTEST_SKIP() << "this file system keeps no generations";
    const std::string inode = std::to_string(inodeOf(target / "a.txt"));
    writeJournal("p a.txt " + inode + " " + std::to_string(static_cast<unsigned>(generation) + 1) + "\n");
    EXPECT_EQ(replay().removed, 0u);
    EXPECT_TRUE(fs::exists(target / "a.txt"));
    writeJournal("p a.txt " + inode + " " + std::to_string(static_cast<unsigned>(generation)) + "\n");
    EXPECT_EQ(replay().removed, 1u);
    EXPECT_FALSE(fs::exists(target / "a.txt"));
}

// A file made from memory whose inode the journal has not got yet: removed only while it is
// what the create made, an empty new plain file of one link.
TEST_F(Journal, AnUnrecordedIntentRemovesOnlyAnEmptyNewFile) {
    struct Case {
        const char* name;
        std::string contents;
        long stampFromNow;  // the intent's time against the file's
        bool secondLink;
        bool removed;
    };
    const Case cases[] = {
        {"made by the create", "", -60, false, true},
        {"written to", "data", -60, false, false},
        {"older than the intent", "", 60, false, false},
        {"with a second link", "", -60, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        writeFile(target / "m.txt", c.contents);
        if (c.secondLink)
            fs::create_hard_link(target / "m.txt", root / "elsewhere");
        writeJournal("w m.txt " + stamp(c.stampFromNow) + "\n");
        replay();
        EXPECT_EQ(fs::exists(target / "m.txt"), !c.removed);
        fs::remove(target / "m.txt");
        fs::remove(root / "elsewhere");
    }
    // The intent followed by its inode: that inode decides, and the user's empty file stays.
    writeFile(target / "m.txt", "");
    writeJournal("w m.txt " + stamp(-60) + "\np m.txt " + std::to_string(inodeOf(target / "m.txt") + 1) + "\n");
    replay();
    EXPECT_TRUE(fs::exists(target / "m.txt"));
}

// The commit was done before the kill: the placed files stay, the set-aside ones are dropped.
TEST_F(Journal, AFinishedCommitDropsWhatWasSetAside) {
    writeFile(target / "a.txt", "new a");
    writeFile(target / ".tazle-old-5-2", "old b");
    writeFile(target / "b.txt", "new b");
    writeFile(setAside / "1", "old a");
    writeJournal("k a.txt " + std::to_string(inodeOf(setAside / "1")) + " w 1\n" + "p a.txt " +
                 std::to_string(inodeOf(target / "a.txt")) + "\n" + "k b.txt " +
                 std::to_string(inodeOf(target / ".tazle-old-5-2")) + " b .tazle-old-5-2\n" + "p b.txt " +
                 std::to_string(inodeOf(target / "b.txt")) + "\ne\n");
    const Replayed done = replay();
    EXPECT_TRUE(done.finished);
    EXPECT_EQ(done.dropped, 2u);
    EXPECT_EQ(done.removed, 0u);
    EXPECT_EQ(targetTree(), (std::map<std::string, std::string>{{"a.txt", "file new a"}, {"b.txt", "file new b"}}));
}

// A commit the run took back itself: a file that has the name since stays, even should it have
// the inode the commit's file had.
TEST_F(Journal, ACommitTakenBackByTheRunIsNotUndoneAgain) {
    writeFile(target / "a.txt", "the user's, made since");
    writeJournal("p a.txt " + std::to_string(inodeOf(target / "a.txt")) + "\nr\n");
    const Replayed done = replay();
    EXPECT_TRUE(done.clean());
    EXPECT_EQ(done.removed, 0u);
    EXPECT_EQ(readFile(target / "a.txt"), "the user's, made since");
}

// A journal that is no journal undoes nothing; names that would lead out of the target are
// no records.
TEST_F(Journal, ARecordThatIsNoneUndoesNothing) {
    writeFile(root / "outside.txt", "outside");
    writeFile(target / "a.txt", "a");
    const std::string inode = std::to_string(inodeOf(target / "a.txt"));
    for (const std::string& text : {"p a.txt x\np a.txt " + inode + "\n", "p ../outside.txt 1\np a.txt " + inode + "\n",
                                    "q a.txt\np a.txt " + inode + "\n"}) {
        SCOPED_TRACE(text);
        writeJournal(text);
        EXPECT_TRUE(replay().unreadable);
        EXPECT_TRUE(fs::exists(target / "a.txt"));
    }
    EXPECT_EQ(readFile(root / "outside.txt"), "outside");
}

// Names of any bytes go through the journal whole.
TEST_F(Journal, NamesKeepEveryByte) {
    const std::string name = "a b%20\n\x01\xe9.txt";
    writeFile(target / "d i r" / name, "ours");
    {
        CommitJournal journal(workFd.get(), "work");
        journal.placing("d i r/" + name, whoIs(target / "d i r" / name));
    }
    EXPECT_EQ(replay().removed, 1u);
    EXPECT_FALSE(fs::exists(target / "d i r" / name));
}

class CleanUp : public ::testing::Test {
protected:
    // A work directory as a killed run leaves it: its lock free.
    fs::path deadWorkDirectory(const std::string& name, const std::string& journal) {
        const fs::path dir = target / name;
        fs::create_directories(dir / kSetAsideDirectory);
        writeFile(dir / "lock", "");
        if (!journal.empty())
            writeFile(dir / kJournalName, journal);
        return dir;
    }

    std::string cleanUp() {
        const std::string out = root / "out";
        std::fflush(stdout);
        const int saved = ::dup(1);
        const int file = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::dup2(file, 1);
        ::close(file);
        cleanUpStoppedRuns(target, view, "test");
        std::fflush(stdout);
        ::dup2(saved, 1);
        ::close(saved);
        return readFile(out);
    }

    TempDir root;
    fs::path target = root / "target";
    DosView view{tz::dos::DriveTable{}, root.path()};
};

TEST_F(CleanUp, ADeadRunIsTakenBackAndALiveOneIsLeftAlone) {
    writeFile(target / "a.txt", "new a");
    const fs::path dead = deadWorkDirectory(".pkunzip-dead01", "");
    writeFile(dead / kSetAsideDirectory / "1", "mine");
    writeFile(dead / kJournalName, "k a.txt " + std::to_string(inodeOf(dead / kSetAsideDirectory / "1")) +
                                       " w 1\np a.txt " + std::to_string(inodeOf(target / "a.txt")) + "\n");
    deadWorkDirectory(".pkzip-dead02", "");
    fs::create_directories(target / ".lharc-empty3");  // killed before its lock
    writeFile(target / ".lharc-older4/files/x", "x");  // no lock: made by an older program
    const tz::arc::TempDir live(target, ".lharc-");    // holds its lock while it lives
    writeFile(live.path() / kJournalName, "p a.txt " + std::to_string(inodeOf(target / "a.txt")) + "\n");

    const std::string said = cleanUp();
    EXPECT_EQ(readFile(target / "a.txt"), "mine");
    EXPECT_FALSE(fs::exists(dead));
    EXPECT_FALSE(fs::exists(target / ".pkzip-dead02"));
    EXPECT_FALSE(fs::exists(target / ".lharc-empty3"));
    EXPECT_TRUE(fs::exists(target / ".lharc-older4/files/x"));
    EXPECT_TRUE(fs::exists(live.path() / kJournalName));
    const std::string shown = view.show(target);
    // In the order of their names: .lharc-empty3, .pkunzip-dead01, .pkzip-dead02.
    EXPECT_EQ(said, "  Cleaned up: " + shown + ", after a run that was stopped (nothing of it was in place)\n" +
                        "  Cleaned up: " + shown +
                        ", after a run that was stopped (1 file(s) put back, 1 taken out)\n" +
                        "  Cleaned up: " + shown + ", after a run that was stopped (nothing of it was in place)\n");
}

}  // namespace
}  // namespace tz::arc::test
