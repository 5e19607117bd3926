// The panels' file work on host paths, without a screen: what each job leaves on the disk.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "host/file_work.h"

namespace {

namespace fs = std::filesystem;
using tz::host::FileJob;
using tz::host::FileJobKind;
using tz::host::Overwrite;

std::string contentOf(const fs::path& p) {
    std::ifstream in(p);
    return {std::istreambuf_iterator<char>(in), {}};
}

class FileWork : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/tzfilework-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        dir = pattern;
        fs::create_directories(dir / "src" / "SUB" / "DEEP");
        fs::create_directories(dir / "dst");
        fs::create_directories(dir / "outside");
        write("src/A.TXT", "alpha");
        write("src/SUB/B.TXT", "beta");
        write("src/SUB/DEEP/C.TXT", "gamma");
        write("outside/KEEP.TXT", "keep");
        fs::create_symlink("../../outside", dir / "src" / "SUB" / "OUT");  // out of the tree
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    void write(const std::string& name, const std::string& text) { std::ofstream(dir / name) << text; }

    // Runs a job to its end in slices, answering the overwrite question from `answers`.
    FileJob::State runJob(FileJob& job, std::vector<Overwrite> answers = {}) {
        asked.clear();
        const FileJob::AskOverwrite ask = [&](const fs::path& to) {
            asked.push_back(to.filename().string());
            if (answers.empty())
                return Overwrite::No;
            const Overwrite a = answers.front();
            answers.erase(answers.begin());
            return a;
        };
        while (job.work(FileJob::Clock::now(), ask)) {
        }
        return job.state();
    }
    // The names left under a directory, with any temporary file a job wrote.
    std::vector<std::string> treeOf(const fs::path& root) {
        std::vector<std::string> names;
        for (const auto& e : fs::recursive_directory_iterator(root))
            names.push_back(e.path().lexically_relative(root).string());
        std::sort(names.begin(), names.end());
        return names;
    }

    fs::path dir;
    std::vector<std::string> asked;
};

TEST_F(FileWork, ACopiedFolderHasAllUnderItAndItsLinksAsLinksNotFollowed) {
    FileJob job(FileJobKind::Copy, {dir / "src" / "SUB", dir / "src" / "A.TXT"}, dir / "dst");
    ASSERT_TRUE(job.plan()) << job.problem();
    EXPECT_EQ(job.total().files, 4u);  // A, B, C and the link
    EXPECT_EQ(job.total().folders, 2u);
    ASSERT_EQ(runJob(job), FileJob::State::Finished) << job.problem();
    EXPECT_EQ(treeOf(dir / "dst"),
              (std::vector<std::string>{"A.TXT", "SUB", "SUB/B.TXT", "SUB/DEEP", "SUB/DEEP/C.TXT", "SUB/OUT"}));
    EXPECT_EQ(contentOf(dir / "dst" / "SUB" / "DEEP" / "C.TXT"), "gamma");
    EXPECT_TRUE(fs::is_symlink(dir / "dst" / "SUB" / "OUT"));
    EXPECT_EQ(fs::read_symlink(dir / "dst" / "SUB" / "OUT"), "../../outside");
    EXPECT_EQ(job.done().files, 4u);
    EXPECT_EQ(job.done().bytes, 14u);
}

TEST_F(FileWork, AFolderIsNotCopiedOrMovedIntoItselfNorAFileOntoItself) {
    struct Case {
        FileJobKind kind;
        fs::path source, target;
        std::string problem;
    } cases[] = {
        {FileJobKind::Copy, "src/SUB", "src/SUB/DEEP", "cannot be copied into itself"},
        {FileJobKind::Copy, "src/SUB", "src/SUB", "cannot be copied into itself"},
        {FileJobKind::Move, "src/SUB", "src/SUB/DEEP", "cannot be moved into itself"},
        {FileJobKind::Copy, "src/A.TXT", "src", "cannot be copied onto itself"},
        {FileJobKind::Move, "src/A.TXT", "src", "is already there"},
    };
    for (const auto& c : cases) {
        FileJob job(c.kind, {dir / c.source}, dir / c.target);
        EXPECT_FALSE(job.plan()) << c.source << " " << c.target;
        EXPECT_EQ(job.problem(), c.problem) << c.source << " " << c.target;
    }
    EXPECT_EQ(treeOf(dir / "src").size(), 6u);  // nothing made
}

TEST_F(FileWork, TheOverwriteQuestionNamesEachFileAndAllAndNoneHoldForTheRest) {
    struct Case {
        std::vector<Overwrite> answers;
        std::vector<std::string> asked;
        std::string a, b, c;  // what the targets hold after
    } cases[] = {
        {{Overwrite::All}, {"A.TXT"}, "new A", "new B", "new C"},
        {{Overwrite::None}, {"A.TXT"}, "old A", "old B", "old C"},
        {{Overwrite::No, Overwrite::Yes, Overwrite::No}, {"A.TXT", "B.TXT", "C.TXT"}, "old A", "new B", "old C"},
        {{Overwrite::Yes, Overwrite::None}, {"A.TXT", "B.TXT"}, "new A", "old B", "old C"},
    };
    for (const auto& c : cases) {
        for (const char* name : {"A", "B", "C"}) {
            write(std::string("src/") + name + ".TXT", std::string("new ") + name);
            write(std::string("dst/") + name + ".TXT", std::string("old ") + name);
        }
        FileJob job(FileJobKind::Copy, {dir / "src/A.TXT", dir / "src/B.TXT", dir / "src/C.TXT"}, dir / "dst");
        ASSERT_TRUE(job.plan());
        EXPECT_EQ(runJob(job, c.answers), FileJob::State::Finished);
        EXPECT_EQ(asked, c.asked);
        EXPECT_EQ(contentOf(dir / "dst/A.TXT"), c.a);
        EXPECT_EQ(contentOf(dir / "dst/B.TXT"), c.b);
        EXPECT_EQ(contentOf(dir / "dst/C.TXT"), c.c);
        EXPECT_EQ(treeOf(dir / "dst").size(), 3u);  // no temporary file left
    }
}

TEST_F(FileWork, AStopInTheMiddleOfAFileLeavesNoHalfFileAndTheWholeOnesDone) {
    write("src/A.TXT", std::string(40u << 20, 'x'));  // several slices of the kernel's copy
    FileJob job(FileJobKind::Copy, {dir / "src/SUB", dir / "src/A.TXT"}, dir / "dst");
    ASSERT_TRUE(job.plan());
    // Each slice ends at once: the folder's files first, then a part of the big one.
    while (job.done().files < 3 && job.work(FileJob::Clock::now(), nullptr)) {
    }
    ASSERT_TRUE(job.work(FileJob::Clock::now(), nullptr));
    EXPECT_GT(job.done().bytes, 14u);
    job.stop();
    EXPECT_EQ(job.state(), FileJob::State::Stopped);
    EXPECT_FALSE(job.work(FileJob::Clock::now(), nullptr));
    EXPECT_EQ(treeOf(dir / "dst"),
              (std::vector<std::string>{"SUB", "SUB/B.TXT", "SUB/DEEP", "SUB/DEEP/C.TXT", "SUB/OUT"}));
}

TEST_F(FileWork, AMoveOnOneFileSystemIsARenameAndMergesIntoAFolderThatIsThere) {
    struct stat before {};
    ASSERT_EQ(::stat((dir / "src/SUB/DEEP/C.TXT").c_str(), &before), 0);
    fs::create_directories(dir / "dst" / "SUB");
    write("dst/SUB/OLD.TXT", "old");
    FileJob job(FileJobKind::Move, {dir / "src/SUB", dir / "src/A.TXT"}, dir / "dst");
    ASSERT_TRUE(job.plan());
    ASSERT_EQ(runJob(job), FileJob::State::Finished) << job.problem();
    EXPECT_EQ(treeOf(dir / "src"), std::vector<std::string>{});
    EXPECT_EQ(treeOf(dir / "dst"), (std::vector<std::string>{"A.TXT", "SUB", "SUB/B.TXT", "SUB/DEEP", "SUB/DEEP/C.TXT",
                                                             "SUB/OLD.TXT", "SUB/OUT"}));
    struct stat after {};
    ASSERT_EQ(::stat((dir / "dst/SUB/DEEP/C.TXT").c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);  // the same file, renamed
}

TEST_F(FileWork, ARenameInPlaceTakesTheNewName) {
    FileJob job(FileJobKind::Move, {dir / "src/A.TXT"}, dir / "src", "Long new name.txt");
    ASSERT_TRUE(job.plan());
    ASSERT_EQ(runJob(job), FileJob::State::Finished);
    EXPECT_EQ(contentOf(dir / "src/Long new name.txt"), "alpha");
    EXPECT_FALSE(fs::exists(dir / "src/A.TXT"));
}

TEST_F(FileWork, ADeletedFolderGoesWithAllUnderItButNotWhereItsLinksPoint) {
    FileJob job(FileJobKind::Delete, {dir / "src/SUB", dir / "src/A.TXT"}, {});
    ASSERT_TRUE(job.plan());
    EXPECT_EQ(job.total().files, 4u);
    EXPECT_EQ(job.total().folders, 2u);
    ASSERT_EQ(runJob(job), FileJob::State::Finished) << job.problem();
    EXPECT_EQ(treeOf(dir / "src"), std::vector<std::string>{});
    EXPECT_EQ(contentOf(dir / "outside/KEEP.TXT"), "keep");
}

TEST_F(FileWork, AFailedCopyNamesWhereAndWhyAndLeavesNoHalfFile) {
    fs::permissions(dir / "dst", fs::perms::owner_read | fs::perms::owner_exec);
    if (::access((dir / "dst").c_str(), W_OK) == 0)
        GTEST_SKIP() << "running as root: a directory without write permission still takes files";
    FileJob job(FileJobKind::Copy, {dir / "src/A.TXT"}, dir / "dst");
    ASSERT_TRUE(job.plan());
    EXPECT_EQ(runJob(job), FileJob::State::Failed);
    EXPECT_EQ(job.error(), EACCES);
    EXPECT_EQ(job.problemPath(), dir / "dst/A.TXT");
    fs::permissions(dir / "dst", fs::perms::owner_all);
    EXPECT_EQ(treeOf(dir / "dst"), std::vector<std::string>{});
}

}  // namespace
