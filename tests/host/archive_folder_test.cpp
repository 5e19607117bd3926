// An archive read as a folder: what each folder lists, what a damaged or hostile archive shows,
// and the stand-in's command that takes chosen members out.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "crafted_archive.h"
#include "host/archive_actions.h"
#include "host/archive_folder.h"
#include "test_support.h"

namespace {

namespace fs = std::filesystem;
using tz::arc::test::Format;
using tz::host::ArchiveFolder;
using tz::host::ArchiveItem;
using tz::host::ArchiveKind;

// "NAME<DIR>" or "NAME size" for each item, DOS names, in the order listed.
std::vector<std::string> shown(ArchiveFolder& archive, const std::vector<std::string>& folder) {
    std::vector<std::string> out;
    const auto* items = archive.itemsIn(folder);
    if (!items)
        return {"(no folder)"};
    for (const ArchiveItem& item : *items)
        out.push_back(item.dosName + (item.refused       ? " refused"
                                      : item.isDirectory ? "<DIR>"
                                                         : " " + std::to_string(item.size)));
    return out;
}

class ArchiveFolderTest : public ::testing::TestWithParam<Format> {
protected:
    // An archive made by the stand-in of its format from a small tree.
    fs::path madeByStandIn() {
        const fs::path tree = dir / "tree";
        fs::create_directories(tree / "DATA" / "SUB");
        tz::arc::test::writeFile(tree / "README.TXT", "read me\n");
        tz::arc::test::writeFile(tree / "A long name.txt", "long\n");
        tz::arc::test::writeFile(tree / "DATA" / "LEVEL1.DAT", std::string(1000, 'x'));
        tz::arc::test::writeFile(tree / "DATA" / "SUB" / "DEEP.TXT", "deep\n");
        const bool zip = GetParam() == Format::Zip;
        const fs::path archive = tree / (zip ? "GAME.ZIP" : "GAME.LZH");
        tz::arc::test::RunOptions options;
        options.directory = tree;
        const auto r = zip ? tz::arc::test::runArchiver("pkzip", {"-p", "-r", "GAME.ZIP"}, options)
                           : tz::arc::test::runArchiver("lharc", {"a", "/r", "GAME.LZH"}, options);
        EXPECT_EQ(r.exitCode, 0) << r.output;
        // Under another name: it is known by its content.
        const fs::path renamed = dir / "game.bin";
        fs::rename(archive, renamed);
        return renamed;
    }
    ArchiveKind kind() const { return GetParam() == Format::Zip ? ArchiveKind::Zip : ArchiveKind::Lha; }

    tz::arc::test::TempDir temp;
    fs::path dir = temp.path();
};

TEST_P(ArchiveFolderTest, ListsEachFolderUnderDosNamesWithItsFoldersFirst) {
    const fs::path file = madeByStandIn();
    ASSERT_EQ(tz::host::archiveKindOf(file), kind());
    ArchiveFolder archive(file, kind());
    EXPECT_EQ(archive.problem(), "");
    EXPECT_EQ(shown(archive, {}), (std::vector<std::string>{"DATA<DIR>", "ALONGN~1.TXT 5", "README.TXT 8"}));
    EXPECT_EQ(shown(archive, {"DATA"}), (std::vector<std::string>{"SUB<DIR>", "LEVEL1.DAT 1000"}));
    EXPECT_EQ(shown(archive, {"DATA", "SUB"}), (std::vector<std::string>{"DEEP.TXT 5"}));
    EXPECT_EQ(shown(archive, {"NOPE"}), (std::vector<std::string>{"(no folder)"}));
    const auto& top = *archive.itemsIn({});
    EXPECT_TRUE(top[1].aliased);
    EXPECT_EQ(top[1].realName, "A long name.txt");
    EXPECT_LT((*archive.itemsIn({"DATA"}))[1].packed, 1000u);
    // A folder's files are everything below it.
    std::vector<std::string> below;
    for (const auto& f : archive.filesAt({"DATA"})) below.push_back(f.storedPath);
    std::sort(below.begin(), below.end());
    EXPECT_EQ(below, (std::vector<std::string>{"DATA/LEVEL1.DAT", "DATA/SUB/DEEP.TXT"}));
}

TEST_P(ArchiveFolderTest, HostileNamesAreEscapedAndPathsLeavingTheTopAreRefused) {
    const fs::path file = dir / "evil.arc";
    tz::arc::test::writeCrafted(
        GetParam(), file, {{"../../escape.txt", "out"}, {"bell\x07name\x1b[2J.txt", "ctl"}, {"ok/inner.txt", "in"}},
        dir);
    ArchiveFolder archive(file, kind());
    const auto* top = archive.itemsIn({});
    ASSERT_NE(top, nullptr);
    bool refused = false, escaped = false;
    for (const ArchiveItem& item : *top) {
        for (const std::string* text : {&item.dosName, &item.realName})
            EXPECT_EQ(
                std::count_if(text->begin(), text->end(), [](char c) { return static_cast<unsigned char>(c) < 0x20; }),
                0)
                << *text;
        if (item.refused) {
            refused = true;
            EXPECT_FALSE(item.isDirectory);
            EXPECT_EQ(tz::host::archiveItemLine(item), "<REFUSED>\t\t\t../../escape.txt");
        }
        escaped = escaped || item.realName == "bell^Gname^[[2J.txt";
        EXPECT_NE(item.hostName, "..");
    }
    // liblhasa drops the ".." parts of an LHA path itself: then nothing leaves, and the member
    // stays at the top; a ZIP's is shown whole, refused.
    EXPECT_EQ(refused, GetParam() == Format::Zip);
    EXPECT_TRUE(escaped);
    EXPECT_EQ(shown(archive, {"ok"}), (std::vector<std::string>{"inner.txt 2"}));
}

TEST_P(ArchiveFolderTest, ADamagedArchiveSaysWhatIsWrongAndShowsNothingMore) {
    const fs::path file = madeByStandIn();
    const std::string whole = tz::arc::test::readFile(file);
    // Cut in the middle: a ZIP has lost its directory, an LHA its later members.
    const fs::path cut = dir / "cut.bin";
    tz::arc::test::writeFile(cut, whole.substr(0, whole.size() / 2));
    ArchiveFolder archive(cut, kind());
    EXPECT_NE(archive.problem(), "");
    EXPECT_NE(archive.problem().find("cut.bin"), std::string::npos) << archive.problem();
    const auto* top = archive.itemsIn({});
    ASSERT_NE(top, nullptr);
    EXPECT_LE(archive.memberCount(), 4u);
    if (GetParam() == Format::Zip) {
        EXPECT_TRUE(top->empty());
    }
    // Not an archive at all.
    tz::arc::test::writeFile(dir / "plain.txt", "PK is not enough");
    EXPECT_EQ(tz::host::archiveKindOf(dir / "plain.txt"), std::nullopt);
}

INSTANTIATE_TEST_SUITE_P(Formats, ArchiveFolderTest, ::testing::Values(Format::Zip, Format::Lha));

TEST(ArchiveFolderZip, MembersThatOverlapAreListedAndTold) {
    tz::arc::test::TempDir temp;
    tz::arc::test::HandZip zip;
    zip.members = {{"A.TXT", "aaaa"}, {"B.TXT", "", false, 0}};
    tz::arc::test::writeFile(temp / "bomb.zip", tz::arc::test::handMadeZip(zip));
    ArchiveFolder archive(temp / "bomb.zip", ArchiveKind::Zip);
    EXPECT_NE(archive.problem().find("overlap"), std::string::npos) << archive.problem();
    EXPECT_EQ(archive.itemsIn({})->size(), 2u);
}

// The command that takes chosen members out, for a ZIP and an LHA of the same tree.
TEST(ArchiveExtraction, MasksPickExactlyTheChosenMembersOrThePlanSaysWhyNot) {
    tz::arc::test::TempDir temp;
    struct Case {
        Format format;
        std::vector<std::vector<std::string>> chosen;
        std::string command, problem;
    } cases[] = {
        {Format::Zip,
         {{"DATA", "LEVEL1.DAT"}, {"A long name.txt"}},
         "pkunzip D:\\G.ZIP E:\\OUT ALONGN~1.TXT LEVEL1.DAT",
         ""},
        {Format::Zip, {{"DATA"}}, "pkunzip -d D:\\G.ZIP E:\\OUT LEVEL1.DAT", ""},
        {Format::Zip, {{"DATA", "LEVEL1.DAT"}}, "pkunzip D:\\G.ZIP E:\\OUT LEVEL1.DAT", ""},
        // Two members of one name in two folders cannot be told apart by a mask.
        {Format::Zip, {{"OTHER", "README.TXT"}}, "", "Cannot copy README.TXT alone"},
        {Format::Zip, {{"README.TXT"}}, "", "Cannot copy README.TXT alone"},
        {Format::Zip, {}, "", "Nothing to copy"},
        {Format::Lha, {{"OTHER", "README.TXT"}}, "lharc e /p D:\\G.ZIP E:\\OUT\\ OTHER\\README.TXT", ""},
        {Format::Lha, {{"DATA"}}, "lharc e /r /p D:\\G.ZIP E:\\OUT\\ DATA\\LEVEL1.DAT", ""},
    };
    for (const Format format : {Format::Zip, Format::Lha}) {
        const fs::path file = temp / (format == Format::Zip ? "g.zip" : "g.lzh");
        tz::arc::test::writeCrafted(
            format, file,
            {{"README.TXT", "r"}, {"A long name.txt", "l"}, {"DATA/LEVEL1.DAT", "d"}, {"OTHER/README.TXT", "o"}},
            temp.path());
        const ArchiveFolder archive(file, format == Format::Zip ? ArchiveKind::Zip : ArchiveKind::Lha);
        for (const auto& c : cases) {
            if (c.format != format)
                continue;
            SCOPED_TRACE(c.command + c.problem);
            const auto plan = tz::host::planExtraction(archive, "D:\\G.ZIP", c.chosen, "E:\\OUT");
            EXPECT_EQ(plan.command, c.command);
            EXPECT_EQ(plan.problem.substr(0, c.problem.size()), c.problem);
            EXPECT_FALSE(plan.scrambled);
            EXPECT_EQ(plan.note, "");
        }
    }
}

TEST(ArchiveExtraction, AFolderFromInsideAFolderSaysWhereItLands) {
    tz::arc::test::TempDir temp;
    tz::arc::test::writeCrafted(Format::Lha, temp / "g.lzh", {{"DATA/SUB/DEEP.TXT", "d"}, {"DATA/TOP.TXT", "t"}},
                                temp.path());
    const ArchiveFolder archive(temp / "g.lzh", ArchiveKind::Lha);
    const auto plan = tz::host::planExtraction(archive, "D:\\G.LZH", {{"DATA", "SUB"}}, "E:\\OUT");
    EXPECT_EQ(plan.command, "lharc e /r /p D:\\G.LZH E:\\OUT\\ DATA\\SUB\\DEEP.TXT");
    EXPECT_EQ(plan.note, "Folders come out with the archive's directories above them: E:\\OUT\\DATA\\SUB.");
}

TEST(ArchiveExtraction, AScrambledMemberNeedsThePasswordWhichGoesAfterTheProgramsName) {
    tz::arc::test::TempDir temp;
    tz::arc::test::writeFile(temp / "SECRET.TXT", "hidden");
    tz::arc::test::writeFile(temp / "OPEN.TXT", "open");
    tz::arc::test::RunOptions options;
    options.directory = temp.path();
    ASSERT_EQ(tz::arc::test::runArchiver("pkzip", {"-sPw1", "S.ZIP", "SECRET.TXT"}, options).exitCode, 0);
    ASSERT_EQ(tz::arc::test::runArchiver("pkzip", {"S.ZIP", "OPEN.TXT"}, options).exitCode, 0);
    ArchiveFolder archive(temp / "S.ZIP", ArchiveKind::Zip);
    const auto* top = archive.itemsIn({});
    ASSERT_EQ(top->size(), 2u);
    EXPECT_FALSE((*top)[0].encrypted);
    EXPECT_TRUE((*top)[1].encrypted);
    EXPECT_NE(tz::host::archiveItemLine((*top)[1]).find(" #\t"), std::string::npos);
    // pkunzip wants the password of such an archive, whichever member it takes out.
    EXPECT_TRUE(tz::host::planExtraction(archive, "D:\\S.ZIP", {{"OPEN.TXT"}}, "E:\\").scrambled);
    const auto plan = tz::host::planExtraction(archive, "D:\\S.ZIP", {{"SECRET.TXT"}}, "E:\\");
    EXPECT_TRUE(plan.scrambled);
    EXPECT_EQ(tz::host::withPassword(plan.command, "Pw1"), "pkunzip -sPw1 D:\\S.ZIP E:\\ SECRET.TXT");
}

}  // namespace
