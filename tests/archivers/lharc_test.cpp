#include <gtest/gtest.h>

#include <thread>

#include "archiver_fixture.h"
#include "test_support.h"

namespace tz::arc::test {
namespace {

class Lharc : public ArchiverTest {
protected:
    // Extracts with the lhasa program (the independent reader) into a fresh directory.
    std::filesystem::path lhasaExtracted(const std::filesystem::path& archive) {
        const auto out = root / ("lhasa" + std::to_string(++extractions_));
        std::filesystem::create_directories(out);
        const auto r = run({"/usr/bin/lha", "xq", archive.string()}, {.directory = out});
        EXPECT_EQ(r.exitCode, 0) << r.output;
        return out;
    }

    void expectTested(const std::filesystem::path& archive) {
        const auto r = run({"/usr/bin/lha", "t", archive.string()});
        EXPECT_EQ(r.exitCode, 0) << r.output;
    }

    // "name method" for each member, as `lha v` lists them.
    std::string listing(const std::filesystem::path& archive) {
        return run({"/usr/bin/lha", "v", archive.string()}).output;
    }

    int extractions_ = 0;
};

TEST_F(Lharc, AddMakesAnArchiveLhasaReadsBackByteForByte) {
    const std::string big = makeText(5 << 20, 42);
    writeFile(src / "big.txt", big);
    writeFile(src / "LETTER.TXT", "Dear reader.\n");
    writeFile(src / "noise.bin", makeRandom(50000, 43));
    writeFile(src / "empty", "");
    writeFile(src / "sub/skipped.txt", "no recursion without /r");
    setModified(src / "big.txt", 1500000000);

    const auto r = command("lharc a D:\\tmp ");
    ASSERT_EQ(r.exitCode, 0) << r.output;
    const auto archive = dst / "tmp.LZH";
    expectTested(archive);
    const std::string list = listing(archive);
    EXPECT_NE(list.find("-lh5-"), std::string::npos) << list;
    EXPECT_LT(std::filesystem::file_size(archive), big.size() / 2);

    const auto out = lhasaExtracted(archive);
    EXPECT_EQ(listFiles(out), (std::vector<std::string>{"LETTER.TXT", "big.txt", "empty", "noise.bin"}));
    EXPECT_TRUE(readFile(out / "big.txt") == big);
    EXPECT_EQ(readFile(out / "LETTER.TXT"), "Dear reader.\n");
    EXPECT_TRUE(readFile(out / "noise.bin") == readFile(src / "noise.bin"));
    EXPECT_EQ(modifiedOf(out / "big.txt"), 1500000000);
    EXPECT_TRUE(leftovers(dst).empty());
}

// Files are compressed on several threads (one core under taskset) and written in their
// order: both runs give the same bytes. Among them an empty file, incompressible ones, one
// replaced and one kept from the old archive, and one too large to wait in memory.
TEST_F(Lharc, AddGivesTheSameArchiveOnOneCoreAndOnAll) {
    if (std::thread::hardware_concurrency() < 2)
        GTEST_SKIP() << "one core only";
    for (int i = 0; i < 40; ++i)
        writeFile(src / ("sub/file" + std::to_string(i) + ".txt"), makeText(1000 + 7919 * i, i));
    writeFile(src / "noise.bin", makeRandom(300000, 5));
    writeFile(src / "empty", "");
    writeFile(src / "large.txt", makeText((16 << 20) + 12345, 6));
    writeFile(src / "kept.txt", "kept as it was");
    writeFile(src / "gone.txt", "only in the archive");
    ASSERT_EQ(command("lharc a D:\\OLD gone.txt noise.bin").exitCode, 0);
    std::filesystem::remove(src / "gone.txt");
    writeFile(src / "noise.bin", makeRandom(200000, 7));
    std::filesystem::copy_file(dst / "OLD.LZH", dst / "ONE.LZH");
    std::filesystem::copy_file(dst / "OLD.LZH", dst / "ALL.LZH");

    auto words = [](const std::string& archive) { return "lharc a /r D:\\" + archive + " noise.bin *.*"; };
    const std::string one = words("ONE"), all = words("ALL");
    auto oneArgv = commandArgv(one);
    oneArgv.insert(oneArgv.begin(), {"/usr/bin/taskset", "-c", "0"});
    const auto r1 = run(oneArgv, commandOptions(one));
    ASSERT_EQ(r1.exitCode, 0) << r1.output;
    const auto rn = command(all);
    ASSERT_EQ(rn.exitCode, 0) << rn.output;
    std::string shownOne = r1.output;
    shownOne.replace(shownOne.find("ONE.LZH"), 7, "ALL.LZH");
    EXPECT_EQ(rn.output, shownOne);
    EXPECT_TRUE(readFile(dst / "ONE.LZH") == readFile(dst / "ALL.LZH"));
    expectTested(dst / "ALL.LZH");
    const auto out = lhasaExtracted(dst / "ALL.LZH");
    EXPECT_EQ(listFiles(out).size(), 45u);
    EXPECT_TRUE(readFile(out / "sub/file39.txt") == readFile(src / "sub/file39.txt"));
    EXPECT_TRUE(readFile(out / "noise.bin") == readFile(src / "noise.bin"));
    EXPECT_TRUE(readFile(out / "large.txt") == readFile(src / "large.txt"));
    EXPECT_EQ(readFile(out / "kept.txt"), "kept as it was");
    EXPECT_EQ(readFile(out / "gone.txt"), "only in the archive");
}

TEST_F(Lharc, RecursionStoresTheSubdirectories) {
    writeFile(src / "top.txt", "top");
    writeFile(src / "sub/inner.txt", makeText(10000, 1));
    writeFile(src / "sub/deeper/inner2.txt", "inner2");
    std::filesystem::create_directories(dst / "ARC");
    ASSERT_EQ(command("lharc a /r D:\\ARC\\tmp ").exitCode, 0);
    const auto out = lhasaExtracted(dst / "ARC/tmp.LZH");
    EXPECT_EQ(listFiles(out), (std::vector<std::string>{"sub/deeper/inner2.txt", "sub/inner.txt", "top.txt"}));
    EXPECT_EQ(readFile(out / "sub/inner.txt"), readFile(src / "sub/inner.txt"));
}

TEST_F(Lharc, UpdateFreshenAndAddLeaveTheRightMembers) {
    writeFile(src / "newer.txt", "version 1");
    writeFile(src / "older.txt", "stored copy");
    for (const char* name : {"newer.txt", "older.txt"}) setModified(src / name, 1500000000);
    ASSERT_EQ(command("lharc a D:\\up ").exitCode, 0);
    std::filesystem::copy_file(dst / "up.LZH", dst / "fresh.LZH");
    std::filesystem::copy_file(dst / "up.LZH", dst / "add.LZH");

    writeFile(src / "newer.txt", "version 2");
    setModified(src / "newer.txt", 1500001000);
    writeFile(src / "older.txt", "an older copy");
    setModified(src / "older.txt", 1400000000);
    writeFile(src / "added.txt", "new file");

    ASSERT_EQ(command("lharc u D:\\up ").exitCode, 0);
    auto out = lhasaExtracted(dst / "up.LZH");
    EXPECT_EQ(listFiles(out), (std::vector<std::string>{"added.txt", "newer.txt", "older.txt"}));
    EXPECT_EQ(readFile(out / "newer.txt"), "version 2");
    EXPECT_EQ(readFile(out / "older.txt"), "stored copy");

    ASSERT_EQ(command("lharc f D:\\fresh ").exitCode, 0);
    out = lhasaExtracted(dst / "fresh.LZH");
    EXPECT_EQ(listFiles(out), (std::vector<std::string>{"newer.txt", "older.txt"}));  // nothing added
    EXPECT_EQ(readFile(out / "newer.txt"), "version 2");
    EXPECT_EQ(readFile(out / "older.txt"), "stored copy");

    ASSERT_EQ(command("lharc a D:\\add ").exitCode, 0);
    out = lhasaExtracted(dst / "add.LZH");
    EXPECT_EQ(listFiles(out), (std::vector<std::string>{"added.txt", "newer.txt", "older.txt"}));
    EXPECT_EQ(readFile(out / "older.txt"), "an older copy");  // a replaces whatever is stored
    const std::string list = listing(dst / "add.LZH");
    EXPECT_EQ(list.find("older.txt"), list.rfind("older.txt")) << "a member twice:\n" << list;

    const auto r = command("lharc u D:\\up ");
    EXPECT_EQ(r.exitCode, 1) << r.output;
    expectTested(dst / "up.LZH");
}

TEST_F(Lharc, MoveDeletesWhatWasArchived) {
    writeFile(src / "a.txt", "a");
    writeFile(src / "b.txt", "b");
    ASSERT_EQ(command("lharc m D:\\moved ").exitCode, 0);
    EXPECT_TRUE(listFiles(src).empty());
    EXPECT_EQ(listFiles(lhasaExtracted(dst / "moved.LZH")), (std::vector<std::string>{"a.txt", "b.txt"}));
}

TEST_F(Lharc, ExtractAsTheFrontEndAsksForIt) {
    writeFile(src / "game.exe", makeRandom(30000, 5));
    writeFile(src / "levels/one.dat", makeText(40000, 6));
    setModified(src / "levels/one.dat", 1500000000);
    ASSERT_EQ(command("lharc a /r D:\\GAME ").exitCode, 0);

    auto r = command("lharc e /r -x -p D:\\GAME.LZH E:\\");
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_EQ(listFiles(work), (std::vector<std::string>{"game.exe", "levels/one.dat"}));
    EXPECT_TRUE(readFile(work / "levels/one.dat") == readFile(src / "levels/one.dat"));
    EXPECT_EQ(modifiedOf(work / "levels/one.dat"), 1500000000);
    std::filesystem::remove_all(work);
    std::filesystem::create_directories(work);

    r = command("lharc e -x -p D:\\GAME.LZH E:\\\\");  // a drive root comes with two backslashes
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_EQ(listFiles(work), (std::vector<std::string>{"game.exe", "one.dat"}));
    EXPECT_TRUE(leftovers(work).empty());
}

TEST_F(Lharc, ExtractAsksBeforeItOverwrites) {
    writeFile(src / "a.txt", "from the archive");
    ASSERT_EQ(command("lharc a D:\\A ").exitCode, 0);
    for (const auto& [input, replaced] :
         std::vector<std::pair<std::string, bool>>{{"n\n", false}, {"", false}, {"Y\n", true}}) {
        writeFile(work / "a.txt", "mine");
        const auto r = command("lharc e D:\\A.LZH E:\\", input);
        EXPECT_EQ(r.exitCode, replaced ? 0 : 9) << r.output;  // 9: a file was kept
        EXPECT_EQ(readFile(work / "a.txt"), replaced ? "from the archive" : "mine") << "[" << input << "]";
    }
}

TEST_F(Lharc, FailuresEndWithTheirStatusAndLeaveNoArchive) {
    writeFile(src / "a.txt", "a");
    writeFile(dst / "BROKEN.LZH", "definitely not an lha archive");
    struct Case {
        const char* line;
        int status;
        const char* message;
        const char* archive;  // must not exist afterwards
    };
    const std::vector<Case> cases = {
        {"lharc D:\\ARC\\tmp ", 2, "unknown command", "ARC"},
        {"lharc a /q D:\\bad ", 2, "unknown switch /q", "bad.LZH"},
        {"lharc a ", 2, "no archive named", nullptr},
        {"lharc f D:\\missing ", 3, "not found", "missing.LZH"},
        {"lharc e D:\\missing.LZH E:\\", 3, "not found", nullptr},
        {"lharc e D:\\BROKEN.LZH E:\\", 6, "damaged", nullptr},
        {"lharc a D:\\BROKEN ", 6, "damaged", nullptr},
        {"lharc a D:\\NOSUCH\\x ", 7, "cannot find the directory", nullptr},
        {"lharc a D:\\none nothing.* ", 1, "nothing to do", "none.LZH"},
    };
    for (const auto& c : cases) {
        const auto r = command(c.line);
        EXPECT_EQ(r.exitCode, c.status) << c.line << "\n" << r.output;
        EXPECT_NE(r.output.find(c.message), std::string::npos) << c.line << "\n" << r.output;
        if (c.archive) {
            EXPECT_FALSE(std::filesystem::exists(dst / c.archive)) << c.line;
        }
    }
    EXPECT_EQ(readFile(dst / "BROKEN.LZH"), "definitely not an lha archive");
    EXPECT_TRUE(listFiles(work).empty());
    EXPECT_TRUE(leftovers(dst).empty());
    EXPECT_TRUE(leftovers(work).empty());
}

TEST_F(Lharc, ADamagedMemberStopsTheExtractionAndLeavesTheTargetAsItWas) {
    writeFile(src / "a.txt", makeText(30000, 1));
    writeFile(src / "b.txt", makeText(30000, 2));
    ASSERT_EQ(command("lharc a D:\\two ").exitCode, 0);
    std::string bytes = readFile(dst / "two.LZH");
    bytes[200] = static_cast<char>(bytes[200] ^ 0x20);  // inside the first member's data
    writeFile(dst / "two.LZH", bytes);
    writeFile(work / "b.txt", "mine");
    const auto r = command("lharc e D:\\two.LZH E:\\", "y\n");
    EXPECT_EQ(r.exitCode, 6) << r.output;
    EXPECT_NE(r.output.find("nothing was extracted"), std::string::npos) << r.output;
    EXPECT_EQ(listFiles(work), std::vector<std::string>{"b.txt"});
    EXPECT_EQ(readFile(work / "b.txt"), "mine");
    EXPECT_TRUE(leftovers(work).empty());
}

}  // namespace
}  // namespace tz::arc::test
