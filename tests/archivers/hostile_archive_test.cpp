// Hostile archives against both extracting programs: links in the archive and in the target,
// duplicate names and names that differ only in case, names too long for the disk, archives cut
// short or failing their CRC. Whatever the archive holds, nothing outside the target changes, and
// an extraction that fails leaves the target exactly as it was.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fcntl.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <ostream>
#include <sstream>
#include <stdexcept>
#include <tuple>

#include "archiver_fixture.h"
#include "crafted_archive.h"
#include "test_support.h"

namespace tz::arc::test {
namespace {
namespace fs = std::filesystem;

enum class Kind { File, Link };

// One member. A link's data is its target; "@OUT@" stands for the directory outside the target.
struct Member {
    Kind kind;
    std::string name;
    std::string data;
    unsigned mode = 0644;
};

Member file(std::string name, std::string data, unsigned mode = 0644) {
    return {Kind::File, std::move(name), std::move(data), mode};
}
Member link(std::string name, std::string target) {
    return {Kind::Link, std::move(name), std::move(target), 0777};
}

// The members as the crafted archives take them.
std::vector<CraftedMember> crafted(const std::vector<Member>& members) {
    std::vector<CraftedMember> out;
    for (const auto& m : members) out.push_back({m.name, m.data, m.kind == Kind::Link, m.mode});
    return out;
}

// A ZIP made by Python's zipfile (stored, Unix attributes), so that links and odd names get in.
void writeZip(const fs::path& archive, const std::vector<Member>& members, const fs::path& scratch) {
    writeCrafted(Format::Zip, archive, crafted(members), scratch);
}

// An LHA archive by the project's writer; a link is a -lhd- member named "name|target", as LHA
// programs on Unix store them.
void writeLha(const fs::path& archive, const std::vector<Member>& members, const fs::path& scratch) {
    writeCrafted(Format::Lha, archive, crafted(members), scratch);
}

struct Layout {
    fs::path target;   // E:
    fs::path outside;  // beside the target, where links point
};

struct HostileCase {
    const char* name;
    std::vector<Member> members;
    std::function<void(const Layout&)> prepare;  // what the target and outside hold first
    int status;
    const char* message;                       // part of the output
    std::map<std::string, std::string> after;  // the target after a run that succeeds
    std::function<void(std::string&)> damage;  // applied to the archive's bytes
};

void PrintTo(const HostileCase& c, std::ostream* os) {
    *os << c.name;
}

enum class Format { Zip, Lha };
void PrintTo(Format f, std::ostream* os) {
    *os << (f == Format::Zip ? "ZIP" : "LHA");
}

// A member that does not compress, so that it is stored as it is and a cut or a flipped byte
// can be placed inside its data.
const std::string kBig = "SECOND" + makeRandom(3000, 7);

std::size_t insideBig(const std::string& bytes) {
    const std::size_t at = bytes.find("SECOND");
    if (at == std::string::npos)
        throw std::runtime_error("the big member is not stored as it is");
    return at + 1000;
}
void cutInsideBig(std::string& bytes) {
    bytes.resize(insideBig(bytes));
}
void flipInsideBig(std::string& bytes) {
    bytes[insideBig(bytes)] ^= 0x01;
}

void existingFile(const Layout& l) {
    writeFile(l.target / "a.txt", "mine");
}

constexpr char kSkipped[] = "skipped symbolic link";

std::vector<HostileCase> hostileCases() {
    return {
        {"AbsoluteLinkToAFileOutside",
         {link("evil", "@OUT@/victim.txt"), file("a.txt", "A")},
         {},
         0,
         kSkipped,
         {{"a.txt", "file A"}},
         {}},
        {"RelativeLinkToAFileOutside",
         {link("evil", "../outside/victim.txt"), file("a.txt", "A")},
         {},
         0,
         kSkipped,
         {{"a.txt", "file A"}},
         {}},
        {"LinkToAFileInside", {file("a.txt", "A"), link("l", "a.txt")}, {}, 0, kSkipped, {{"a.txt", "file A"}}, {}},
        {"LinkWithWildcardsInItsName",
         {link("e*[v]?l", "@OUT@/victim.txt"), file("a.txt", "A")},
         {},
         0,
         kSkipped,
         {{"a.txt", "file A"}},
         {}},
        // Both readers drop the climbing parts, so the member stays below the target.
        {"NameClimbingOutOfTheTarget",
         {file("../../outside/victim.txt", "HACKED"), file("a.txt", "A")},
         {},
         0,
         "Extracting",
         {{"a.txt", "file A"}, {"outside", "dir"}, {"outside/victim.txt", "file HACKED"}},
         {}},
        {"LinkToADirectory", {link("d", "@OUT@"), file("a.txt", "A")}, {}, 0, kSkipped, {{"a.txt", "file A"}}, {}},
        {"MemberThroughAnAbsoluteLink",
         {link("d", "@OUT@"), file("d/victim.txt", "HACKED")},
         {},
         0,
         kSkipped,
         {{"d", "dir"}, {"d/victim.txt", "file HACKED"}},
         {}},
        {"MemberThroughARelativeLink",
         {link("d", "../outside"), file("d/victim.txt", "HACKED")},
         {},
         0,
         kSkipped,
         {{"d", "dir"}, {"d/victim.txt", "file HACKED"}},
         {}},
        {"MemberThroughALinkInTheTarget",
         {file("a.txt", "A"), file("d/victim.txt", "HACKED")},
         [](const Layout& l) { fs::create_directory_symlink(l.outside, l.target / "d"); },
         7,
         "symbolic link",
         {},
         {}},
        {"LinkInTheTargetAtAFileName",
         {file("a.txt", "A")},
         [](const Layout& l) { fs::create_symlink(l.outside / "victim.txt", l.target / "a.txt"); },
         0,
         "Extracting",
         {{"a.txt", "file A"}},
         {}},
        {"HardLinkInTheTarget",
         {file("h.txt", "NEW")},
         [](const Layout& l) { fs::create_hard_link(l.outside / "victim.txt", l.target / "h.txt"); },
         0,
         "Extracting",
         {{"h.txt", "file NEW"}},
         {}},
        {"DuplicateNames",
         {file("a.txt", "one"), file("a.txt", "two")},
         {},
         0,
         "Extracting",
         {{"a.txt", "file two"}},
         {}},
        {"NamesDifferingInCase",
         {file("a.txt", "lower"), file("A.TXT", "upper")},
         {},
         0,
         "Extracting",
         {{"A.TXT", "file upper"}, {"a.txt", "file lower"}},
         {}},
        {"NameOfThreeHundredCharacters",
         {file("a.txt", "A"), file(std::string(300, 'n'), "N")},
         existingFile,
         7,
         "name is too long",
         {},
         {}},
        {"ADirectoryInTheWay",
         {file("a.txt", "A"), file("b.txt", "B")},
         [](const Layout& l) {
             existingFile(l);
             fs::create_directory(l.target / "b.txt");
         },
         7,
         "directory",
         {},
         {}},
        {"CutShort",
         {file("a.txt", "A"), file("b.txt", kBig), file("c.txt", "C")},
         existingFile,
         6,
         "damaged",
         {},
         cutInsideBig},
        {"BadCrc",
         {file("a.txt", "A"), file("b.txt", kBig), file("c.txt", "C")},
         existingFile,
         6,
         "damaged",
         {},
         flipInsideBig},
    };
}

class Hostile : public ArchiverTest, public ::testing::WithParamInterface<std::tuple<HostileCase, Format>> {
protected:
    // Everything outside the target: the archive's drive, the source, the directory links point to.
    std::map<std::string, std::string> outsideTheTarget() const {
        auto all = snapshotTree(root.path());
        std::erase_if(all, [](const auto& e) { return e.first == "work" || e.first.rfind("work/", 0) == 0; });
        return all;
    }
};

TEST_P(Hostile, WritesOnlyInsideTheTargetAndAllOrNothing) {
    const auto& [c, format] = GetParam();
    const Layout layout{work, root / "outside"};
    writeFile(layout.outside / "victim.txt", "secret");
    if (c.prepare)
        c.prepare(layout);

    std::vector<Member> members = c.members;
    for (auto& m : members) {
        if (const auto at = m.data.find("@OUT@"); m.kind == Kind::Link && at != std::string::npos)
            m.data.replace(at, 5, layout.outside.string());
    }
    const bool zip = format == Format::Zip;
    const fs::path archive = dst / (zip ? "H.ZIP" : "H.LZH");
    const fs::path scratch = root / "scratch";
    fs::create_directories(scratch);
    if (zip)
        writeZip(archive, members, scratch);
    else
        writeLha(archive, members, scratch);
    fs::remove_all(scratch);
    if (c.damage) {
        std::string bytes = readFile(archive);
        c.damage(bytes);
        writeFile(archive, bytes);
    }

    const auto outsideBefore = outsideTheTarget();
    const auto targetBefore = snapshotTree(work);
    const auto r = command(zip ? "pkunzip -d D:\\H.ZIP E:\\" : "lharc e /r D:\\H.LZH E:\\", "y\ny\ny\ny\n");

    EXPECT_EQ(r.exitCode, c.status) << r.output;
    EXPECT_NE(r.output.find(c.message), std::string::npos) << r.output;
    EXPECT_EQ(outsideTheTarget(), outsideBefore) << r.output;
    if (c.status == 0)
        EXPECT_EQ(snapshotTree(work), c.after) << r.output;
    else
        EXPECT_EQ(snapshotTree(work), targetBefore) << r.output;
}

std::string caseName(const ::testing::TestParamInfo<std::tuple<HostileCase, Format>>& info) {
    return std::string(std::get<0>(info.param).name) + (std::get<1>(info.param) == Format::Zip ? "_Zip" : "_Lha");
}

INSTANTIATE_TEST_SUITE_P(Archives, Hostile,
                         ::testing::Combine(::testing::ValuesIn(hostileCases()),
                                            ::testing::Values(Format::Zip, Format::Lha)),
                         caseName);

// ZIP archives put together by hand, in shapes no writer makes. Members whose data overlap, or
// lie outside the archive, or inflate past their size are refused before anything is written;
// what unzip extracts (a stub before the archive) comes out as unzip has it.
struct CraftedZip {
    const char* name;
    HandZip zip;
    int status;
    std::vector<std::string> shown;  // parts of the output
};

void PrintTo(const CraftedZip& c, std::ostream* os) {
    *os << c.name;
}

const std::string kZeros(1 << 20, '\0');
const std::string kStub = "MZ" + std::string(998, '\0') + "a stub of a thousand bytes";

std::vector<CraftedZip> craftedZips() {
    const HandMember first{"a.txt", "first"};
    const HandMember zeros{"z0.bin", kZeros, true};
    HandMember sharing1{"z1.bin", kZeros, true}, sharing2{"z2.bin", kZeros, true};
    sharing1.dataOf = sharing2.dataOf = 1;
    HandMember intoTheDirectory{"b.txt", "runs on"};
    intoTheDirectory.size = intoTheDirectory.packedSize = 200;
    HandMember pastTheEnd{"b.txt", "far away"};
    pastTheEnd.offset = 0x7FFF0000;
    HandMember lying{"big.bin", kZeros, true};
    lying.size = 100;
    // Large enough to be inflated straight into a mapping of its file (and, incompressible, read
    // through a mapping of the archive), lying about its size.
    HandMember largeLying{"large.bin", std::string(10u << 20, '\0'), true};
    largeLying.size = 9u << 20;
    HandMember largeRandom{"random.bin", makeRandom(9u << 20, 11), true};
    largeRandom.size = static_cast<std::uint32_t>((9u << 20) - 4096);
    // A name unzip has to deal with, so that the archive is not read in-process.
    const HandMember odd{"odd\\name.txt", "odd"};
    return {
        {"MembersSharingTheirData", {{first, zeros, sharing1, sharing2}}, 6, {"damaged", "z0.bin", "z1.bin"}},
        {"MembersSharingTheirDataForUnzip", {{first, zeros, sharing1, odd}}, 6, {"damaged", "z0.bin", "z1.bin"}},
        {"DataRunningIntoTheDirectory", {{first, intoTheDirectory}}, 6, {"damaged", "b.txt"}},
        {"HeaderPastTheEnd", {{first, pastTheEnd}}, 6, {"damaged", "b.txt"}},
        {"InflatesPastItsSize", {{first, lying}}, 6, {"damaged", "big.bin"}},
        {"InflatesPastItsSizeForUnzip", {{first, lying, odd}}, 6, {"damaged", "larger than its directory says"}},
        {"ALargeMemberInflatesPastItsSize", {{first, largeLying}}, 6, {"damaged", "large.bin"}},
        {"ALargeIncompressibleMemberInflatesPastItsSize", {{first, largeRandom}}, 6, {"damaged", "random.bin"}},
        {"StubBeforeTheArchive", {{first, zeros, {"d/c.txt", "third", true}}, kStub}, 0, {"Extracting"}},
        {"StubAndMembersSharingData", {{first, zeros, sharing1}, kStub}, 6, {"damaged", "z0.bin", "z1.bin"}},
    };
}

class HostileZip : public ArchiverTest, public ::testing::WithParamInterface<CraftedZip> {};

// The names in a snapshot and the sizes of their files, to show (the files may be large).
std::string shownTree(const std::map<std::string, std::string>& tree) {
    std::string shown;
    for (const auto& [name, what] : tree) shown += name + " (" + std::to_string(what.size()) + ") ";
    return shown;
}

TEST_P(HostileZip, RefusedBeforeAnythingIsWrittenOrExtractedAsUnzipDoes) {
    const auto& c = GetParam();
    writeFile(dst / "H.ZIP", handMadeZip(c.zip));
    writeFile(work / "mine.txt", "mine");
    const auto before = snapshotTree(work);

    const auto r = command("pkunzip -d -o D:\\H.ZIP E:\\");

    EXPECT_EQ(r.exitCode, c.status) << r.output;
    for (const auto& part : c.shown) EXPECT_NE(r.output.find(part), std::string::npos) << part << "\n" << r.output;
    EXPECT_TRUE(leftovers(work).empty());
    const auto after = snapshotTree(work);
    if (c.status != 0) {
        EXPECT_TRUE(after == before) << shownTree(after) << "\n" << r.output;
        return;
    }
    const fs::path byUnzip = root / "unzip";
    writeFile(byUnzip / "mine.txt", "mine");
    const auto u = run({"/usr/bin/unzip", "-q", "-o", (dst / "H.ZIP").string(), "-d", byUnzip.string()});
    ASSERT_LE(u.exitCode, 1) << u.output;  // 1: warnings only (the bytes before the archive)
    const auto unzipped = snapshotTree(byUnzip);
    EXPECT_TRUE(after == unzipped) << shownTree(after) << "\nunzip: " << shownTree(unzipped) << "\n" << r.output;
}

INSTANTIATE_TEST_SUITE_P(Archives, HostileZip, ::testing::ValuesIn(craftedZips()),
                         [](const auto& info) { return std::string(info.param.name); });

// An end record whose member count wrapped at 65,536 (no Zip64 record, as old writers made
// them): every member of the directory comes out, as unzip has them.
class ZipMemberCount : public ArchiverTest {};

TEST_F(ZipMemberCount, AWrappedCountGivesEveryMember) {
    constexpr std::size_t kMembers = 70000;
    HandZip zip;
    for (std::size_t i = 0; i < kMembers; ++i)
        zip.members.push_back({"f" + std::to_string(i), i % 2 ? std::string(1, static_cast<char>('a' + i % 26)) : ""});
    writeFile(dst / "MANY.ZIP", handMadeZip(zip));

    const auto r = command("pkunzip D:\\MANY.ZIP E:\\");

    ASSERT_EQ(r.exitCode, 0) << r.output.substr(0, 2000);
    EXPECT_NE(r.output.find("Done: 70000 file(s) extracted"), std::string::npos)
        << r.output.substr(r.output.size() - 500);
    const auto files = listFiles(work);
    EXPECT_EQ(files.size(), kMembers);
    for (const std::size_t i :
         {std::size_t{0}, std::size_t{4463}, std::size_t{65535}, std::size_t{65536}, kMembers - 1})
        EXPECT_EQ(readFile(work / ("f" + std::to_string(i))), zip.members[i].data) << i;
}

// LHA archives by the project's writer with one member's level-1 header changed: data that runs
// past the end of the file, an original size smaller than what the data decodes to.
struct CraftedLha {
    const char* name;
    std::size_t member;                        // whose header changes
    std::function<void(std::uint8_t*)> patch;  // on the header's bytes
    std::vector<std::string> shown;            // parts of the output
};

void PrintTo(const CraftedLha& c, std::ostream* os) {
    *os << c.name;
}

void addTo32(std::uint8_t* p, std::int64_t delta) {
    std::uint32_t v = p[0] | p[1] << 8 | p[2] << 16 | static_cast<std::uint32_t>(p[3]) << 24;
    v = static_cast<std::uint32_t>(v + delta);
    for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// The level-1 header of member `index`, changed by `patch`, its checksum made right again.
void patchLhaHeader(std::string& bytes, std::size_t index, const std::function<void(std::uint8_t*)>& patch) {
    std::size_t at = 0;
    for (std::size_t i = 0; i < index; ++i) {
        const auto* h = reinterpret_cast<const std::uint8_t*>(&bytes[at]);
        at += h[0] + 2u + (h[7] | h[8] << 8 | h[9] << 16 | static_cast<std::uint32_t>(h[10]) << 24);
    }
    auto* h = reinterpret_cast<std::uint8_t*>(&bytes[at]);
    patch(h);
    unsigned sum = 0;
    for (std::size_t i = 2; i < h[0] + 2u; ++i) sum += h[i];
    h[1] = static_cast<std::uint8_t>(sum);
}

std::vector<CraftedLha> craftedLhas() {
    return {
        {"DataPastTheEnd", 1, [](std::uint8_t* h) { addTo32(h + 7, 5000); }, {"damaged", "cut short"}},
        {"DecodesPastItsSize", 1, [](std::uint8_t* h) { addTo32(h + 11, -19000); }, {"damaged", "big.txt"}},
        {"StoredPastItsSize", 2, [](std::uint8_t* h) { addTo32(h + 11, -1000); }, {"damaged", "c.bin"}},
    };
}

class HostileLha : public ArchiverTest, public ::testing::WithParamInterface<CraftedLha> {};

TEST_P(HostileLha, RefusedAndNothingIsWritten) {
    const auto& c = GetParam();
    writeLha(dst / "H.LZH",
             {file("a.txt", "A"), file("big.txt", makeText(20000, 5)), file("c.bin", makeRandom(3000, 9))},
             root.path());
    std::string bytes = readFile(dst / "H.LZH");
    patchLhaHeader(bytes, c.member, c.patch);
    writeFile(dst / "H.LZH", bytes);
    writeFile(work / "mine.txt", "mine");
    const auto before = snapshotTree(work);

    const auto r = command("lharc e /r D:\\H.LZH E:\\");

    EXPECT_EQ(r.exitCode, 6) << r.output;
    for (const auto& part : c.shown) EXPECT_NE(r.output.find(part), std::string::npos) << part << "\n" << r.output;
    EXPECT_EQ(snapshotTree(work), before) << r.output;
    EXPECT_TRUE(leftovers(work).empty());
}

INSTANTIATE_TEST_SUITE_P(Archives, HostileLha, ::testing::ValuesIn(craftedLhas()),
                         [](const auto& info) { return std::string(info.param.name); });

// Bytes changed inside a member's -lh5- data, at several places: the decoder reads them without a
// fault, and the archive is refused as damaged with nothing written, or (a change that leaves what
// decodes as it was, as in a block's length past the member's end) extracted as it was made.
TEST_F(ArchiverTest, AnLhaMemberWhoseCompressedDataAreChangedNeverComesOutChanged) {
    const std::string text = makeText(200000, 5);
    writeLha(dst / "H.LZH", {file("a.txt", "A"), file("big.txt", text)}, root.path());
    const std::string original = readFile(dst / "H.LZH");
    const auto* h = reinterpret_cast<const std::uint8_t*>(original.data());
    const std::size_t second = h[0] + 2u + (h[7] | h[8] << 8 | h[9] << 16 | static_cast<std::uint32_t>(h[10]) << 24);
    const auto* h2 = reinterpret_cast<const std::uint8_t*>(original.data() + second);
    const std::size_t data = second + h2[0] + 2u;
    const std::size_t packed = h2[7] | h2[8] << 8 | h2[9] << 16 | static_cast<std::uint32_t>(h2[10]) << 24;
    ASSERT_EQ(std::string(original, second + 2, 5), "-lh5-");
    writeFile(work / "mine.txt", "mine");
    const auto before = snapshotTree(work);
    int refused = 0;
    for (const std::size_t at : {std::size_t{0}, std::size_t{3}, packed / 4, packed / 2, packed - 2}) {
        SCOPED_TRACE("changed at " + std::to_string(at));
        std::string bytes = original;
        bytes[data + at] = static_cast<char>(bytes[data + at] ^ 0x5A);
        writeFile(dst / "H.LZH", bytes);
        const auto r = command("lharc e /r D:\\H.LZH E:\\");
        EXPECT_TRUE(leftovers(work).empty());
        if (r.exitCode == 0) {
            EXPECT_TRUE(readFile(work / "big.txt") == text) << r.output;
            std::filesystem::remove(work / "a.txt");
            std::filesystem::remove(work / "big.txt");
        } else {
            ++refused;
            EXPECT_EQ(r.exitCode, 6) << r.output;
            EXPECT_NE(r.output.find("damaged"), std::string::npos) << r.output;
        }
        EXPECT_EQ(snapshotTree(work), before) << r.output;
    }
    EXPECT_GE(refused, 3);
}

class UmaskGuard {
public:
    explicit UmaskGuard(mode_t mask) : saved_(::umask(mask)) {}
    ~UmaskGuard() { ::umask(saved_); }
    UmaskGuard(const UmaskGuard&) = delete;
    UmaskGuard& operator=(const UmaskGuard&) = delete;

private:
    mode_t saved_;
};

class Permissions : public ArchiverTest {};

// A member stored world-writable gets its permissions less the umask, as any new file does.
TEST_F(Permissions, MembersAreCreatedWithTheUmaskApplied) {
    const UmaskGuard mask(027);
    writeZip(dst / "M.ZIP", {file("open.txt", "o", 0777)}, root.path());
    writeLha(dst / "M.LZH", {file("open.txt", "o", 0777)}, root.path());
    for (const char* line : {"pkunzip D:\\M.ZIP E:\\", "lharc e D:\\M.LZH E:\\"}) {
        fs::remove(work / "open.txt");
        const auto r = command(line);
        ASSERT_EQ(r.exitCode, 0) << line << "\n" << r.output;
        struct stat st {};
        ASSERT_EQ(::lstat((work / "open.txt").c_str(), &st), 0) << line;
        EXPECT_EQ(st.st_mode & 07777, 0750u) << line;
    }
}

}  // namespace
}  // namespace tz::arc::test
