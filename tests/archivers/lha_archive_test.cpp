#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "common/fd.h"
#include "lha/lha_reader.h"
#include "lha/lha_writer.h"
#include "test_support.h"

namespace tz::arc::lha {
namespace {

using test::readFile;
using test::writeFile;

struct Source {
    std::string directory;  // "" or "dir/"
    std::string name;
    std::string contents;
};

// Writes an archive of the given files (made under `root`), the way lharc does.
void writeArchive(const std::filesystem::path& archive, const std::filesystem::path& root,
                  const std::vector<Source>& sources) {
    Fd out(::open(archive.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644));
    ASSERT_GE(out.get(), 0);
    ArchiveWriter writer(out.get());
    for (const auto& s : sources) {
        const auto file = root / (s.directory + s.name);
        writeFile(file, s.contents);
        test::setModified(file, 1700000000);
        MemberHeader h;
        h.directory = s.directory;
        h.name = s.name;
        h.modified = 1700000000;
        h.unixMode = 0100644;
        writer.addFile(file, h);
    }
    writer.finish();
}

std::vector<Source> sampleSources() {
    return {
        {"", "empty.txt", ""},
        {"", "LETTER.TXT", "Dear reader,\nthis is a letter.\n"},
        {"", "big.txt", test::makeText(4 << 20, 21)},    // several megabytes, lh5
        {"", "noise.bin", test::makeRandom(70000, 22)},  // stored: lh5 would not be smaller
        {"sub/deeper/", "inner.txt", test::makeText(20000, 23)},
        {"", std::string(240, 'n') + ".txt", "a name longer than the base header holds"},
    };
}

TEST(LhaArchive, LhasaProgramTestsAndExtractsEveryMemberByteForByte) {
    test::TempDir dir;
    const auto sources = sampleSources();
    writeArchive(dir / "out.lzh", dir / "src", sources);

    const auto check = test::run({"/usr/bin/lha", "t", (dir / "out.lzh").string()});
    EXPECT_EQ(check.exitCode, 0) << check.output;

    std::filesystem::create_directories(dir / "x");
    const auto extract = test::run({"/usr/bin/lha", "xq", (dir / "out.lzh").string()}, {.directory = dir / "x"});
    ASSERT_EQ(extract.exitCode, 0) << extract.output;
    for (const auto& s : sources) {
        const auto file = dir / "x" / (s.directory + s.name);
        ASSERT_TRUE(std::filesystem::exists(file)) << file;
        EXPECT_TRUE(readFile(file) == s.contents) << s.name;
        EXPECT_EQ(test::modifiedOf(file), 1700000000) << s.name;
    }
}

TEST(LhaArchive, MethodsAndHeadersAsLiblhasaSeesThem) {
    test::TempDir dir;
    const auto sources = sampleSources();
    writeArchive(dir / "out.lzh", dir / "src", sources);

    ArchiveReader reader(dir / "out.lzh");
    std::map<std::string, ArchiveMember> members;
    std::uint64_t expectedOffset = 0;
    while (auto m = reader.next()) {
        EXPECT_EQ(m->rawOffset, expectedOffset) << m->path;
        expectedOffset += m->rawLength;
        members[m->path] = *m;
    }
    // Members and the end mark fill the file exactly.
    EXPECT_EQ(expectedOffset + 1, std::filesystem::file_size(dir / "out.lzh"));
    ASSERT_EQ(members.size(), sources.size());
    EXPECT_EQ(members["empty.txt"].method, "-lh0-");
    EXPECT_EQ(members["LETTER.TXT"].method, "-lh0-");  // too short to shrink; name case kept
    EXPECT_EQ(members["big.txt"].method, "-lh5-");
    EXPECT_LT(members["big.txt"].compressedSize, members["big.txt"].originalSize / 2);
    EXPECT_EQ(members["noise.bin"].method, "-lh0-");
    EXPECT_EQ(members["sub/deeper/inner.txt"].name, "inner.txt");
    EXPECT_EQ(members["sub/deeper/inner.txt"].modified, 1700000000);
    ASSERT_TRUE(members["big.txt"].unixMode.has_value());
    EXPECT_EQ(*members["big.txt"].unixMode & 0777, 0644u);
}

TEST(LhaArchive, ReaderExtractsAndRawCopiesMakeAValidArchive) {
    test::TempDir dir;
    const auto sources = sampleSources();
    writeArchive(dir / "a.lzh", dir / "src", sources);

    // Copy every second member unchanged into a new archive.
    {
        ArchiveReader reader(dir / "a.lzh");
        Fd out(::open((dir / "b.lzh").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644));
        ArchiveWriter writer(out.get());
        int i = 0;
        while (auto m = reader.next()) {
            if (i++ % 2 == 0)
                writer.addRaw(reader.fd(), m->rawOffset, m->rawLength);
            const auto target = dir / "mine" / m->path;
            std::filesystem::create_directories(target.parent_path());
            Fd file(::open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644));
            reader.extractTo(file.get());
        }
        writer.finish();
    }
    for (const auto& s : sources) EXPECT_TRUE(readFile(dir / "mine" / (s.directory + s.name)) == s.contents) << s.name;

    const auto check = test::run({"/usr/bin/lha", "t", (dir / "b.lzh").string()});
    EXPECT_EQ(check.exitCode, 0) << check.output;
    ArchiveReader copy(dir / "b.lzh");
    std::vector<std::string> names;
    while (auto m = copy.next()) names.push_back(m->path);
    EXPECT_EQ(names, (std::vector<std::string>{"empty.txt", "big.txt", "sub/deeper/inner.txt"}));
}

// Members passed over, small ones within what the reader holds and large ones beyond it, leave
// the members after them readable byte for byte.
TEST(LhaArchive, MembersPassedOverLeaveTheRestReadable) {
    test::TempDir dir;
    const std::vector<Source> sources = {
        {"", "a.bin", test::makeRandom(65536, 31)},
        {"", "b.txt", "short"},
        {"", "c.txt", test::makeText(300000, 32)},
        {"", "d.bin", test::makeRandom(100, 33)},
        {"", "e.bin", test::makeRandom(65535, 34)},
        {"", "f.txt", test::makeText(1 << 20, 35)},
        {"", "g.txt", "last"},
    };
    writeArchive(dir / "a.lzh", dir / "src", sources);
    for (int keep = 0; keep < 3; ++keep) {
        ArchiveReader reader(dir / "a.lzh");
        std::size_t i = 0;
        while (auto m = reader.next()) {
            ASSERT_LT(i, sources.size());
            EXPECT_EQ(m->path, sources[i].name);
            if (i % 3 == static_cast<std::size_t>(keep)) {
                const auto target = dir / ("out" + std::to_string(keep)) / m->path;
                std::filesystem::create_directories(target.parent_path());
                Fd file(::open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644));
                reader.extractTo(file.get());
                EXPECT_TRUE(readFile(target) == sources[i].contents) << m->path;
            }
            ++i;
        }
        EXPECT_EQ(i, sources.size());
    }
}

TEST(LhaArchive, DamageIsReportedNotSwallowed) {
    test::TempDir dir;
    writeArchive(dir / "a.lzh", dir / "src", {{"", "big.txt", test::makeText(200000, 5)}});
    std::string bytes = readFile(dir / "a.lzh");

    struct Case {
        const char* what;
        std::string archive;
    };
    std::string flipped = bytes;
    flipped[bytes.size() / 2] = static_cast<char>(flipped[bytes.size() / 2] ^ 0x55);
    const std::vector<Case> cases = {
        {"cut short", bytes.substr(0, bytes.size() / 2)},
        {"a flipped byte in the data", flipped},
        {"not an archive", "PK\x03\x04 this is something else entirely"},
    };
    for (const auto& c : cases) {
        writeFile(dir / "bad.lzh", c.archive);
        EXPECT_THROW(
            {
                ArchiveReader reader(dir / "bad.lzh");
                while (auto m = reader.next()) {
                    Fd sink(::open("/dev/null", O_WRONLY));
                    reader.extractTo(sink.get());
                }
            },
            DamagedArchive)
            << c.what;
    }
}

TEST(LhaHeader, RefusesWhatTheFormatCannotHold) {
    MemberHeader h;
    h.name = "a/b";
    EXPECT_THROW(encodeLevel1Header(h), std::invalid_argument);
    h.name = "ok";
    h.directory = "/abs/";
    EXPECT_THROW(encodeLevel1Header(h), std::invalid_argument);
    h.directory = "no-slash";
    EXPECT_THROW(encodeLevel1Header(h), std::invalid_argument);
    h.directory = "dir/";
    h.method = "-lh5";
    EXPECT_THROW(encodeLevel1Header(h), std::invalid_argument);
}

TEST(LhaHeader, DosTimeOfKnownMoments) {
    setenv("TZ", "UTC", 1);
    tzset();
    // 2023-11-14 22:13:20 UTC
    EXPECT_EQ(toDosDateTime(1700000000), ((43u << 9 | 11u << 5 | 14u) << 16) | (22u << 11 | 13u << 5 | 10u));
    EXPECT_EQ(toDosDateTime(0), (1u << 5 | 1u) << 16);  // before 1980
}

}  // namespace
}  // namespace tz::arc::lha
