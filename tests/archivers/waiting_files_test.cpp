// Extracted files wait for the end in three ways: small ones in memory, others as files without a
// name while a share of the descriptors lasts, the rest under a name in the work directory. With
// few descriptors allowed, one archive takes all three ways; every file comes out whole, with its
// time, in place of the file it replaces, and nothing is left behind.
#include <gtest/gtest.h>

#include <unistd.h>

#include "archiver_fixture.h"
#include "test_support.h"

namespace tz::arc::test {
namespace {

class WaitingFiles : public ArchiverTest {
protected:
    // 160 descriptors leave 16 for files without a name: 20 large files overrun them.
    RunResult withFewDescriptors(const std::string& line, const std::string& input) {
        std::vector<std::string> argv = commandArgv(line);
        argv.insert(argv.begin(), {"/usr/bin/prlimit", "--nofile=160:160", "--"});
        return run(argv, commandOptions(line, input));
    }
};

TEST_F(WaitingFiles, InMemoryUnnamedAndNamedAllComeOutWhole) {
    if (::access("/usr/bin/prlimit", X_OK) != 0)
        GTEST_SKIP() << "no prlimit here";
    std::vector<std::string> names;
    for (int i = 0; i < 3; ++i) names.push_back("small" + std::to_string(i) + ".txt");
    for (int i = 0; i < 20; ++i) names.push_back("big" + std::string(i < 10 ? "0" : "") + std::to_string(i) + ".txt");
    for (std::size_t i = 0; i < names.size(); ++i) {
        writeFile(src / names[i], makeText(i < 3 ? 100 + i : 70000 + i, static_cast<std::uint32_t>(i)));
        setModified(src / names[i], 1500000000 + static_cast<std::int64_t>(i) * 10);
    }
    ASSERT_EQ(command("pkzip -a E:\\ALL *.txt").exitCode, 0);
    ASSERT_EQ(command("lharc a E:\\ALL *.txt").exitCode, 0);

    for (const char* line : {"pkunzip -o E:\\ALL.ZIP D:\\", "lharc e E:\\ALL.LZH D:\\"}) {
        std::filesystem::remove_all(dst);
        for (const char* replaced : {"small1.txt", "big00.txt", "big19.txt"}) writeFile(dst / replaced, "mine");
        const auto r = withFewDescriptors(line, "a\n");
        ASSERT_EQ(r.exitCode, 0) << line << "\n" << r.output;
        EXPECT_EQ(listFiles(dst), listFiles(src)) << line;
        for (std::size_t i = 0; i < names.size(); ++i) {
            EXPECT_TRUE(readFile(dst / names[i]) == readFile(src / names[i])) << line << " " << names[i];
            EXPECT_EQ(modifiedOf(dst / names[i]), 1500000000 + static_cast<std::int64_t>(i) * 10)
                << line << " " << names[i];
        }
        EXPECT_TRUE(leftovers(dst).empty()) << line;
    }
}

// More directories than the process may have descriptors: each program keeps only a few of them
// open, and every file comes out, as unzip has it.
TEST_F(WaitingFiles, MoreDirectoriesThanDescriptors) {
    if (::access("/usr/bin/prlimit", X_OK) != 0)
        GTEST_SKIP() << "no prlimit here";
    constexpr int kDirectories = 5000;
    std::vector<PythonZipMember> members;
    for (int i = 0; i < kDirectories; ++i) {
        const std::string dir = "d" + std::to_string(i);
        writeFile(src / dir / "f.txt", dir);
        members.push_back({dir + "/f.txt", dir});
    }
    const auto made = writePythonZip(work / "DIRS.ZIP", members, root / "scratch");
    ASSERT_EQ(made.exitCode, 0) << made.output;
    // A member packed in a way pkunzip leaves to unzip: all are placed from unzip's tree.
    members.front().method = "bzip2";
    const auto forUnzip = writePythonZip(work / "UNZIP.ZIP", members, root / "scratch");
    ASSERT_EQ(forUnzip.exitCode, 0) << forUnzip.output;
    ASSERT_EQ(command("lharc a /r E:\\DIRS *.*").exitCode, 0);

    for (const char* line :
         {"pkunzip -d E:\\DIRS.ZIP D:\\", "pkunzip -d E:\\UNZIP.ZIP D:\\", "lharc e /r E:\\DIRS.LZH D:\\"}) {
        std::filesystem::remove_all(dst);
        std::filesystem::create_directories(dst);
        std::vector<std::string> argv = commandArgv(line);
        argv.insert(argv.begin(), {"/usr/bin/prlimit", "--nofile=4096:4096", "--"});
        const auto r = run(argv, commandOptions(line));
        ASSERT_EQ(r.exitCode, 0) << line << "\n"
                                 << r.output.substr(r.output.size() > 2000 ? r.output.size() - 2000 : 0);
        EXPECT_NE(r.output.find("Done: 5000 file(s) extracted"), std::string::npos) << line;
        EXPECT_EQ(listFiles(dst), listFiles(src)) << line;
        EXPECT_EQ(readFile(dst / "d4999" / "f.txt"), "d4999") << line;
        EXPECT_TRUE(leftovers(dst).empty()) << line;
    }
}

// Files that wait open without a name take their share of the descriptors, and the directories
// they go to still find room: many large files in as many directories, under a low limit.
TEST_F(WaitingFiles, UnnamedFilesAndManyDirectoriesShareTheDescriptors) {
    if (::access("/usr/bin/prlimit", X_OK) != 0)
        GTEST_SKIP() << "no prlimit here";
    for (int i = 0; i < 300; ++i)
        writeFile(src / ("d" + std::to_string(i)) / "big.txt", makeText(70000, static_cast<std::uint32_t>(i)));
    ASSERT_EQ(command("pkzip -a -p -r E:\\BIGDIRS *.*").exitCode, 0);
    ASSERT_EQ(command("lharc a /r E:\\BIGDIRS *.*").exitCode, 0);
    for (const char* line : {"pkunzip -d E:\\BIGDIRS.ZIP D:\\", "lharc e /r E:\\BIGDIRS.LZH D:\\"}) {
        std::filesystem::remove_all(dst);
        std::filesystem::create_directories(dst);
        std::vector<std::string> argv = commandArgv(line);
        argv.insert(argv.begin(), {"/usr/bin/prlimit", "--nofile=256:256", "--"});
        const auto r = run(argv, commandOptions(line));
        ASSERT_EQ(r.exitCode, 0) << line << "\n"
                                 << r.output.substr(r.output.size() > 2000 ? r.output.size() - 2000 : 0);
        EXPECT_EQ(listFiles(dst), listFiles(src)) << line;
        EXPECT_TRUE(readFile(dst / "d299" / "big.txt") == readFile(src / "d299" / "big.txt")) << line;
        EXPECT_TRUE(leftovers(dst).empty()) << line;
    }
}

}  // namespace
}  // namespace tz::arc::test
