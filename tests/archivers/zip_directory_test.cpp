#include "zip/zip_directory.h"

#include <gtest/gtest.h>

#include <map>

#include "common/exit_status.h"
#include "test_support.h"

namespace tz::arc::zip {
namespace {

TEST(ZipDirectory, ReadsWhatInfoZipWrites) {
    test::TempDir dir;
    test::writeFile(dir / "a.txt", "alpha");
    test::writeFile(dir / "sub/b.txt", test::makeText(30000, 1));
    test::setModified(dir / "a.txt", 1600000001);  // odd: only the exact time keeps it
    ASSERT_EQ(test::run({"/usr/bin/zip", "-q", "-r", "out.zip", "a.txt", "sub"}, {.directory = dir.path()}).exitCode,
              0);

    std::map<std::string, ZipEntry> entries;
    for (auto& e : readZipDirectory(dir / "out.zip")) entries[e.name] = e;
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

TEST(ZipDirectory, RefusesWhatIsNoZipArchive) {
    test::TempDir dir;
    test::writeFile(dir / "a.txt", test::makeText(5000, 2));
    ASSERT_EQ(test::run({"/usr/bin/zip", "-q", "out.zip", "a.txt"}, {.directory = dir.path()}).exitCode, 0);
    const std::string good = test::readFile(dir / "out.zip");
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

// The directory's own reading of the shapes old writers and self-extractors made: a count that
// wrapped at 65,536, bytes before the archive that no offset counts.
TEST(ZipDirectory, ReadsEveryEntryAndCountsTheStub) {
    struct Case {
        const char* name;
        std::size_t members;
        std::string stub;
    };
    const std::vector<Case> cases = {
        {"plain", 3, ""},
        {"wrapped count", 65536 + 2, ""},
        {"stub", 3, std::string(777, 'S')},
        {"stub, wrapped count", 65536 + 1, std::string(20, 'S')},
    };
    test::TempDir dir;
    for (const auto& c : cases) {
        test::HandZip zip;
        zip.stub = c.stub;
        for (std::size_t i = 0; i < c.members; ++i) zip.members.push_back({"m" + std::to_string(i), "x"});
        test::writeFile(dir / "a.zip", test::handMadeZip(zip));
        const ZipArchive archive = readZipArchive(dir / "a.zip");
        ASSERT_EQ(archive.entries.size(), c.members) << c.name;
        EXPECT_EQ(archive.dataStart, c.stub.size()) << c.name;
        EXPECT_EQ(archive.entries.back().name, "m" + std::to_string(c.members - 1)) << c.name;
        // Each local header is where the directory says, the stub counted.
        const std::string bytes = test::readFile(dir / "a.zip");
        for (const std::size_t i : {std::size_t{0}, c.members - 1})
            EXPECT_EQ(bytes.substr(archive.entries[i].localHeaderAt, 4), "PK\x03\x04") << c.name << " " << i;
        EXPECT_EQ(bytes.substr(archive.directoryAt, 4), "PK\x01\x02") << c.name;
        EXPECT_EQ(memberRooms(archive).size(), c.members) << c.name;
    }
}

// A count that agrees with the entries by no wrap is damage, as is an entry cut short.
TEST(ZipDirectory, RefusesACountThatDisagreesWithTheEntries) {
    test::TempDir dir;
    test::HandZip zip;
    zip.members = {{"a", "1"}, {"b", "2"}};
    std::string bytes = test::handMadeZip(zip);
    bytes[bytes.size() - 12] = 3;  // both counts of the end record
    bytes[bytes.size() - 14] = 3;
    test::writeFile(dir / "a.zip", bytes);
    try {
        readZipArchive(dir / "a.zip");
        ADD_FAILURE() << "a count of 3 for 2 entries was taken";
    } catch (const Failure& f) {
        EXPECT_EQ(f.status(), ExitStatus::DamagedArchive);
    }
}

// Rooms: each member ends where the next starts (in the file's order), the last at the
// directory; members that overlap or lie outside are refused by name.
TEST(ZipDirectory, MemberRoomsRefuseOverlapsByName) {
    const auto entry = [](const char* name, std::uint64_t at, std::uint64_t packed) {
        ZipEntry e;
        e.name = name;
        e.localHeaderAt = at;
        e.compressedSize = packed;
        return e;
    };
    ZipArchive good{{entry("b", 100, 10), entry("a", 0, 60), entry("c", 200, 0)}, 0, 300};
    const auto rooms = memberRooms(good);
    EXPECT_EQ(rooms[0].end, 200u);
    EXPECT_EQ(rooms[0].next, &good.entries[2]);
    EXPECT_EQ(rooms[1].end, 100u);
    EXPECT_EQ(rooms[1].next, &good.entries[0]);
    EXPECT_EQ(rooms[2].end, 300u);
    EXPECT_EQ(rooms[2].next, nullptr);

    struct Case {
        ZipArchive archive;
        std::string message;
    };
    const std::vector<Case> bad = {
        {{{entry("a", 0, 10), entry("b", 0, 10)}, 0, 300}, "members a and b overlap"},
        {{{entry("a", 0, 80), entry("b", 100, 10)}, 0, 300}, "members a and b overlap"},
        {{{entry("a", 0, 10), entry("b", 100, 171)}, 0, 300}, "member b runs into the central directory"},
        {{{entry("a", 0, 10), entry("b", 400, 0)}, 0, 300}, "member b lies outside the archive"},
        {{{entry("a", 5, 10)}, 20, 300}, "member a lies outside the archive"},
        {{{entry("a", 0, ~std::uint64_t{0})}, 0, 300}, "member a runs into the central directory"},
    };
    for (const auto& c : bad) {
        try {
            memberRooms(c.archive);
            ADD_FAILURE() << c.message << ": taken";
        } catch (const Failure& f) {
            EXPECT_EQ(f.status(), ExitStatus::DamagedArchive);
            EXPECT_NE(std::string(f.what()).find(c.message), std::string::npos) << f.what();
        }
    }
}

}  // namespace
}  // namespace tz::arc::zip
