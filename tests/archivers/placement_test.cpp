// The placer on its own: a move that fails half way takes back every earlier one, and a link
// that appears in the target between the check and the move stops it instead of leading it away.
#include "common/placement.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include "common/exit_status.h"
#include "test_support.h"

namespace tz::arc::test {
namespace {
namespace fs = std::filesystem;

class Placement : public ::testing::Test {
protected:
    Placement() {
        fs::create_directories(work);
        writeFile(outside / "victim.txt", "secret");
    }

    // A finished file in the work directory.
    fs::path extracted(const std::string& name, const std::string& contents) {
        writeFile(work / name, contents);
        return work / name;
    }

    TempDir root;
    fs::path target = root.path() / "target";
    fs::path work = target / ".work";
    fs::path outside = root.path() / "outside";
    DosView view{tz::dos::DriveTable{}, root.path()};
};

TEST_F(Placement, AFailedMoveTakesBackTheEarlierOnes) {
    writeFile(target / "a.txt", "mine");
    Asker asker(-1);  // never asked: overwrite
    Placer placer(target, work, view, asker, "test", {.overwrite = true});
    placer.add(extracted("1", "new a"), {"a.txt"});
    placer.add(extracted("2", "new c"), {"c.txt"});
    placer.add(extracted("3", "b"), {"sub", "b.txt"});
    // After the check a link takes the name of the directory to make.
    fs::create_directory_symlink(outside, target / "sub");
    const auto before = snapshotTree(root.path());

    try {
        placer.commit();
        ADD_FAILURE() << "the commit went through a link";
    } catch (const Failure& f) {
        EXPECT_EQ(f.status(), ExitStatus::FileError);
        EXPECT_NE(std::string(f.what()).find("symbolic link"), std::string::npos) << f.what();
    }
    // The work directory aside (it goes as a whole), everything is as it was.
    auto outsideWork = [](auto tree) {
        std::erase_if(tree, [](const auto& e) { return e.first.rfind("target/.work", 0) == 0; });
        return tree;
    };
    EXPECT_EQ(outsideWork(snapshotTree(root.path())), outsideWork(before));
    EXPECT_EQ(readFile(target / "a.txt"), "mine");
    EXPECT_FALSE(fs::exists(target / "c.txt"));
    EXPECT_EQ(readFile(outside / "victim.txt"), "secret");
    EXPECT_FALSE(fs::exists(outside / "b.txt"));
}

// A file with no name yet in the work directory: named where it goes, or not at all.
TEST_F(Placement, AnUnnamedFileIsNamedOnlyWhereItGoes) {
    if (!canNameUnnamedFiles())
        GTEST_SKIP() << "no /proc/self/fd here";
    auto unnamed = [&](const std::string& contents, const std::string& name) {
        const int fd = ::open(work.c_str(), O_WRONLY | O_TMPFILE | O_CLOEXEC, 0644);
        if (fd < 0)
            return ExtractedFile{};
        EXPECT_EQ(::write(fd, contents.data(), contents.size()), static_cast<ssize_t>(contents.size()));
        return ExtractedFile{work / name, 0644, 1000000000, fd};
    };
    writeFile(target / "old.txt", "mine");
    Asker asker(-1);
    {
        Placer placer(target, work, view, asker, "test", {.overwrite = true});
        const ExtractedFile fresh = unnamed("fresh", "1");
        if (fresh.fd < 0)
            GTEST_SKIP() << "no unnamed files on this file system";
        placer.add(fresh, {"fresh.txt"});
        placer.add(unnamed("new old", "2"), {"old.txt"});
        placer.add(unnamed("deep", "3"), {"sub", "deep.txt"});
        placer.commit();
        EXPECT_EQ(placer.written(), 3u);
    }
    EXPECT_EQ(readFile(target / "fresh.txt"), "fresh");
    EXPECT_EQ(readFile(target / "old.txt"), "new old");
    EXPECT_EQ(readFile(target / "sub" / "deep.txt"), "deep");

    // A failed commit names none of them.
    Placer placer(target, work, view, asker, "test", {.overwrite = true});
    placer.add(unnamed("a", "4"), {"a.txt"});
    placer.add(unnamed("b", "5"), {"old.txt"});
    placer.add(unnamed("c", "6"), {"link", "c.txt"});
    fs::create_directory_symlink(outside, target / "link");
    EXPECT_THROW(placer.commit(), Failure);
    EXPECT_FALSE(fs::exists(target / "a.txt"));
    EXPECT_EQ(readFile(target / "old.txt"), "new old");
    EXPECT_FALSE(fs::exists(outside / "c.txt"));
}

// A small file that waits in memory: written once, where it goes, with its permissions (less the
// umask) and its time, and taken back with the rest when the commit fails.
TEST_F(Placement, AFileInMemoryIsWrittenOnlyWhereItGoes) {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    auto inMemory = [&](const std::string& contents, const std::string& name, unsigned mode) {
        return ExtractedFile{work / name, mode, 1000000000, -1, contents};
    };
    writeFile(target / "old.txt", "mine");
    Asker asker(-1);
    {
        Placer placer(target, work, view, asker, "test", {.overwrite = true});
        placer.add(inMemory("fresh", "1", 0640), {"fresh.txt"});
        placer.add(inMemory("new old", "2", 0644), {"old.txt"});
        placer.add(inMemory("", "3", 0600), {"sub", "empty.txt"});
        placer.commit();
        EXPECT_EQ(placer.written(), 3u);
    }
    EXPECT_EQ(readFile(target / "fresh.txt"), "fresh");
    EXPECT_EQ(readFile(target / "old.txt"), "new old");
    EXPECT_EQ(readFile(target / "sub" / "empty.txt"), "");
    EXPECT_EQ(static_cast<unsigned>(fs::status(target / "fresh.txt").permissions()), 0640u & ~mask);
    EXPECT_EQ(static_cast<unsigned>(fs::status(target / "sub" / "empty.txt").permissions()), 0600u & ~mask);
    struct stat st {};
    ASSERT_EQ(::stat((target / "fresh.txt").c_str(), &st), 0);
    EXPECT_EQ(st.st_mtime, 1000000000);
    for (const char* name : {"1", "2", "3"})
        EXPECT_FALSE(fs::exists(work / name)) << name;  // nothing was made in the work directory

    Placer placer(target, work, view, asker, "test", {.overwrite = true});
    placer.add(inMemory("a", "4", 0644), {"a.txt"});
    placer.add(inMemory("b", "5", 0644), {"old.txt"});
    placer.add(inMemory("c", "6", 0644), {"link", "c.txt"});
    fs::create_directory_symlink(outside, target / "link");
    EXPECT_THROW(placer.commit(), Failure);
    EXPECT_FALSE(fs::exists(target / "a.txt"));
    EXPECT_EQ(readFile(target / "old.txt"), "new old");
    EXPECT_FALSE(fs::exists(outside / "c.txt"));
}

TEST_F(Placement, ChecksRefuseWhatCannotBePlaced) {
    fs::create_directories(target / "dir");
    writeFile(target / "file", "f");
    fs::create_directory_symlink(outside, target / "link");
    struct Case {
        std::vector<std::string> parts;
        const char* why;
    };
    const std::vector<Case> cases = {
        {{}, "outside the target"},
        {{"dir"}, "a directory stands at"},
        {{"file", "x"}, "a file stands at"},
        {{"link", "x"}, "a symbolic link stands at"},
        {{std::string(300, 'n')}, "the name is too long"},
        {{"ok", std::string(300, 'n')}, "the name is too long"},
    };
    Asker asker(-1);
    for (const auto& c : cases) {
        Placer placer(target, work, view, asker, "test", {});
        try {
            placer.add(extracted("1", "x"), c.parts);
            ADD_FAILURE() << c.why;
        } catch (const Failure& f) {
            EXPECT_EQ(f.status(), ExitStatus::FileError);
            EXPECT_NE(std::string(f.what()).find(c.why), std::string::npos) << f.what();
        }
    }
    // Within one archive: a file where a directory must go, and the other way round.
    Placer placer(target, work, view, asker, "test", {});
    placer.add(extracted("2", "x"), {"new"});
    EXPECT_THROW(placer.add(extracted("3", "x"), {"new", "x"}), Failure);
    placer.add(extracted("4", "x"), {"made", "x"});
    EXPECT_THROW(placer.add(extracted("5", "x"), {"made"}), Failure);
    EXPECT_EQ(readFile(target / "file"), "f");
    EXPECT_FALSE(fs::exists(target / "new"));
}

// More directories than the placer keeps open: a failed commit still takes every step back, in
// directories it had to close and open again, and the replaced files come back.
TEST_F(Placement, AFailedCommitTakesBackStepsInDirectoriesClosedSince) {
    constexpr int kDirectories = 60;
    for (int i = 0; i < kDirectories; i += 2) writeFile(target / ("d" + std::to_string(i)) / "old.txt", "mine");
    const auto before = snapshotTree(target);
    Asker asker(-1);
    Placer placer(target, work, view, asker, "test", {.overwrite = true});
    for (int i = 0; i < kDirectories; ++i) {
        const std::string dir = "d" + std::to_string(i);
        placer.add(extracted(std::to_string(2 * i), "new"), {dir, "old.txt"});
        placer.add(extracted(std::to_string(2 * i + 1), "new"), {dir, "deep", "new.txt"});
    }
    placer.add(extracted("last", "x"), {"zlink", "x"});
    fs::create_directory_symlink(outside, target / "zlink");
    EXPECT_THROW(placer.commit(), Failure);
    fs::remove(target / "zlink");
    auto outsideWork = [](auto tree) {
        std::erase_if(tree, [](const auto& e) { return e.first.rfind(".work", 0) == 0; });
        return tree;
    };
    EXPECT_EQ(outsideWork(snapshotTree(target)), outsideWork(before));
    EXPECT_FALSE(fs::exists(outside / "x"));
}

// Names as a file system blind to case compares them.
TEST(CaseFolding, EachCharacterInItsLowerCase) {
    struct Case {
        const char* name;
        const char* folded;
    };
    const Case cases[] = {
        {"README.TXT", "readme.txt"},
        {"ReadMe.txt", "readme.txt"},
        {"already", "already"},
        {"\xC3\x84RGER", "\xC3\xA4rger"},                          // ÄRGER
        {"\xCE\xA3\xCE\x91\xCE\xA3", "\xCF\x83\xCE\xB1\xCF\x83"},  // ΣΑΣ
        {"\xD0\x94\xD0\x9E\xD0\x9C", "\xD0\xB4\xD0\xBE\xD0\xBC"},  // ДОМ
        {"\xFF\xFE"
         "A",
         "\xFF\xFE"
         "a"},             // bytes that are no UTF-8 stay
        {"\xC3", "\xC3"},  // cut short
    };
    for (const auto& c : cases) EXPECT_EQ(caseFolded(c.name), c.folded) << c.name;
}

// A directory of this file system that holds a name tells its rule; an empty one cannot.
TEST_F(Placement, TheRuleOfCaseIsFoundByLooking) {
    fs::create_directories(target);
    struct Case {
        const char* file;  // nullptr: the directory stays empty
        CaseRule rule;
    };
    const Case cases[] = {{"ReadMe.txt", CaseRule::Exact}, {"1234", CaseRule::Unsure}, {nullptr, CaseRule::Unsure}};
    int serial = 0;
    for (const auto& c : cases) {
        const fs::path dir = root.path() / ("rule" + std::to_string(++serial));
        fs::create_directories(dir);
        if (c.file)
            writeFile(dir / c.file, "x");
        const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        EXPECT_EQ(caseRuleOf(fd), c.rule) << (c.file ? c.file : "empty");
        ::close(fd);
    }
}

// With every directory taken as blind to case: two members of one name there meet as one file,
// a file and a directory of one name there are refused, and a no keeps the earlier.
TEST_F(Placement, NamesThatDifferInCaseMeetOnACaseBlindTarget) {
    struct Blind {
        Blind() { treatEveryDirectoryAsCaseBlind(true); }
        ~Blind() { treatEveryDirectoryAsCaseBlind(false); }
    } blind;
    int answers[2];
    ASSERT_EQ(::pipe(answers), 0);
    ASSERT_EQ(::write(answers[1], "n\n", 2), 2);
    ::close(answers[1]);
    Asker asker(answers[0]);
    {
        Placer placer(target, work, view, asker, "test", {});
        placer.add(extracted("1", "upper"), {"README"});
        placer.add(extracted("2", "lower"), {"readme"});
        placer.add(extracted("3", "x"), {"Sub", "x"});
        EXPECT_THROW(placer.add(extracted("4", "y"), {"SUB"}), Failure);
        placer.commit();
        EXPECT_EQ(placer.written(), 2u);
        EXPECT_EQ(placer.skipped(), 1u);
        EXPECT_EQ(placer.notOverwritten().size(), 1u);
    }
    ::close(answers[0]);
    EXPECT_EQ(readFile(target / "README"), "upper");
    EXPECT_FALSE(fs::exists(target / "readme"));
    EXPECT_EQ(readFile(target / "Sub" / "x"), "x");
}

}  // namespace
}  // namespace tz::arc::test
