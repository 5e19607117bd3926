/*
 * Checks readZipDirectory against archives made by the system's zip program and against bytes that
 * are not a whole archive. Each test works in its own TempDir; the first compares entry fields
 * with the files it wrote, the second expects a Failure carrying DamagedArchive.
 */
#include "zip/zip_directory.h"

#include <gtest/gtest.h>

#include <map>

#include "common/exit_status.h"
#include "test_support.h"

namespace tz::arc::zip {
namespace {

TEST(ZipDirectory, ReadsWhatInfoZipWrites)
{
    test::TempDir dir;
    test::writeFile(dir / "a.txt", "alpha");
    test::writeFile(dir / "sub/b.txt", test::makeText(30000, 1));
    test::setModified(dir / "a.txt", 1600000001);  // odd: only the exact time keeps it
    ASSERT_EQ(test::run({"/usr/bin/zip", "-q", "-r", "out.zip", "a.txt", "sub"}, {.directory = dir.path()}).exitCode, 0);

    // Keyed by name, so the checks do not depend on the order of entries.
    std::map<std::string, ZipEntry> entries;
    for (auto& e : readZipDirectory(dir / "out.zip"))
        entries[e.name] = e;
    // Asserted first, because operator[] below would silently create a missing entry.
    ASSERT_TRUE(entries.contains("a.txt"));
    ASSERT_TRUE(entries.contains("sub/"));
    ASSERT_TRUE(entries.contains("sub/b.txt"));
    EXPECT_EQ(entries["a.txt"].size, 5u);
    EXPECT_TRUE(entries["a.txt"].exactTime);
    EXPECT_EQ(entries["a.txt"].modified, 1600000001);
    EXPECT_TRUE(entries["sub/"].isDirectory);
    EXPECT_EQ(entries["sub/b.txt"].size, 30000u);
    EXPECT_LT(entries["sub/b.txt"].compressedSize, 30000u);
    EXPECT_FALSE(entries["sub/b.txt"].encrypted);
}

TEST(ZipDirectory, RefusesWhatIsNoZipArchive)
{
    test::TempDir dir;
    test::writeFile(dir / "a.txt", test::makeText(5000, 2));
    ASSERT_EQ(test::run({"/usr/bin/zip", "-q", "out.zip", "a.txt"}, {.directory = dir.path()}).exitCode, 0);
    const std::string good = test::readFile(dir / "out.zip");
    // The end record of a ZIP without a comment takes 22 bytes, so cutting 30 removes it and the
    // directory's last 8 bytes.
    for (const std::string& bad : {std::string("short"), std::string(2000, 'x'), good.substr(0, good.size() - 30)}) {
        test::writeFile(dir / "bad.zip", bad);
        try {
            readZipDirectory(dir / "bad.zip");
            ADD_FAILURE() << "accepted " << bad.size() << " bytes";
        } catch (const Failure& f) {
            EXPECT_EQ(f.status(), ExitStatus::DamagedArchive);
        }
    }
}

}  // namespace
}  // namespace tz::arc::zip
