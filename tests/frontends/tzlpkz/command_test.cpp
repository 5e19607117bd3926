// The PKZIP command, built from the settings record, the destination, the archive name, the
// password and the two mask texts.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "guarded_cmd.h"
#include "tzlpkz.h"

namespace {

// Feeds a settings record and the dialog's texts to BuildZipCmd and checks the result code, the
// exact command and the guard bytes. The record holds path names, recurse, files mode, date mode,
// compression and scramble, in that order; these defaults give "-a -k". Tests start from Inputs,
// change what they are about and pass it to Build, which copies the outcome out of the buffer. The
// password's position stays behind in globals and belongs to the latest build.
const config kDefaults = {0, 0, 100, 120, 110, 0};

// Left untouched, these inputs give "pkzip -a -k D:\tmp ", so a test that sets one field shows the
// effect of that field alone.
struct Inputs {
    config cfg = kDefaults;
    std::string dst = "D:\\";
    std::string zip = "tmp";
    std::string pass;
    std::string exclude;
    std::string include;
};

// Builds into a buffer with guard bytes behind it; the guard must stay untouched.
struct Built {
    int result;
    std::string cmd;
    bool guardIntact;
};

Built Build(const Inputs& in) {
    tzfe::GuardedCmd buf;
    int r = BuildZipCmd(buf.text(), &in.cfg, in.dst.c_str(), in.zip.c_str(), in.pass.c_str(), in.exclude.c_str(),
                        in.include.c_str());
    return {r, buf.szCmd, buf.GuardIntact()};
}

TEST(PkzipCommand, FirstWorkedExample) {
    Inputs in;
    in.cfg = {1, 0, 101, 121, 112, 0};
    in.exclude = "-xOLD.DOC -xTEMP.BAK ";
    in.include = "LETTER.TXT MEMO.TXT ";
    in.dst = "C:\\ARCHIVE";
    in.zip = "BACKUP";
    Built b = Build(in);
    EXPECT_EQ(b.result, CMD_OK);
    EXPECT_EQ(b.cmd, "pkzip -p -i -o -ex -xOLD.DOC -xTEMP.BAK C:\\ARCHIVE\\BACKUP LETTER.TXT MEMO.TXT  ");
}

TEST(PkzipCommand, SecondWorkedExample) {
    Built b = Build(Inputs{});
    EXPECT_EQ(b.result, CMD_OK);
    EXPECT_EQ(b.cmd, "pkzip -a -k D:\\tmp ");
}

TEST(PkzipCommand, SecondExampleWithScrambleAndPassword) {
    Inputs in;
    in.cfg.pkz_scramble = 1;
    in.pass = "abcde";
    Built b = Build(in);
    EXPECT_EQ(b.cmd, "pkzip -a -k -sabcde D:\\tmp ");
    // The failure report knows where the password stands.
    EXPECT_EQ(b.cmd.substr(static_cast<std::size_t>(iCmdPassword), static_cast<std::size_t>(cbCmdPassword)), "abcde");
}

struct SwitchCase {
    const char* what;
    config cfg;
    const char* cmd;
};

class PkzipSwitches : public ::testing::TestWithParam<SwitchCase> {};

TEST_P(PkzipSwitches, WritesTheSwitchesOfTheRecord) {
    Inputs in;
    in.cfg = GetParam().cfg;
    EXPECT_EQ(Build(in).cmd, GetParam().cmd) << GetParam().what;
}

// Files mode 100, 101 and 102 write -a, -i and -u; date mode 120 and 121 write -k and -o;
// compression 111 and 112 write -es and -ex. Any other value writes no switch and is not an error,
// so a damaged or newer settings file still gives a command.
INSTANTIATE_TEST_SUITE_P(
    Table, PkzipSwitches,
    ::testing::Values(
        SwitchCase{"path names", {1, 0, 100, 120, 110, 0}, "pkzip -p -a -k D:\\tmp "},
        SwitchCase{"recurse", {0, 1, 100, 120, 110, 0}, "pkzip -r -a -k D:\\tmp "},
        SwitchCase{"on/off fields other than 1 count as on", {7, -1, 100, 120, 110, 0}, "pkzip -p -r -a -k D:\\tmp "},
        SwitchCase{"add changed", {0, 0, 101, 120, 110, 0}, "pkzip -i -k D:\\tmp "},
        SwitchCase{"update", {0, 0, 102, 120, 110, 0}, "pkzip -u -k D:\\tmp "},
        SwitchCase{"files mode off the list", {0, 0, 105, 120, 110, 0}, "pkzip -k D:\\tmp "},
        SwitchCase{"latest date", {0, 0, 100, 121, 110, 0}, "pkzip -a -o D:\\tmp "},
        SwitchCase{"today writes nothing", {0, 0, 100, 123, 110, 0}, "pkzip -a D:\\tmp "},
        SwitchCase{"there is no 122", {0, 0, 100, 122, 110, 0}, "pkzip -a D:\\tmp "},
        SwitchCase{"fast", {0, 0, 100, 120, 111, 0}, "pkzip -a -k -es D:\\tmp "},
        SwitchCase{"maximal", {0, 0, 100, 120, 112, 0}, "pkzip -a -k -ex D:\\tmp "},
        SwitchCase{"compression off the list", {0, 0, 100, 120, 0, 0}, "pkzip -a -k D:\\tmp "},
        SwitchCase{"every mode off the list", {0, 0, 0, 0, 0, 0}, "pkzip D:\\tmp "},
        SwitchCase{"all switches in their fixed order", {1, 1, 102, 121, 111, 0}, "pkzip -p -r -u -o -es D:\\tmp "}));

TEST(PkzipCommand, PasswordNeedsBothScrambleAndText) {
    Inputs in;
    in.cfg.pkz_scramble = 1;  // scramble with an empty password
    EXPECT_EQ(Build(in).cmd, "pkzip -a -k D:\\tmp ");
    in.cfg.pkz_scramble = 0;  // a password with scramble off
    in.pass = "secret";
    EXPECT_EQ(Build(in).cmd, "pkzip -a -k D:\\tmp ");
    EXPECT_EQ(iCmdPassword, -1);
}

TEST(PkzipCommand, ExclusionsStandBeforeThePasswordAndInclusionsAfterTheArchive) {
    Inputs in;
    in.cfg.pkz_scramble = 2;
    in.pass = "pw";
    in.exclude = "-x*.BAK ";
    in.include = "*.TXT ";
    EXPECT_EQ(Build(in).cmd, "pkzip -a -k -x*.BAK -spw D:\\tmp *.TXT  ");
}

struct PathCase {
    const char* dst;
    const char* zip;
    const char* cmd;
};

class PkzipArchivePath : public ::testing::TestWithParam<PathCase> {};

TEST_P(PkzipArchivePath, JoinsDestinationAndName) {
    Inputs in;
    in.dst = GetParam().dst;
    in.zip = GetParam().zip;
    Built b = Build(in);
    EXPECT_EQ(b.result, CMD_OK);
    EXPECT_EQ(b.cmd, GetParam().cmd) << "destination \"" << GetParam().dst << "\"";
}

INSTANTIATE_TEST_SUITE_P(Table, PkzipArchivePath,
                         ::testing::Values(PathCase{"C:\\ARCHIVE", "BACKUP", "pkzip -a -k C:\\ARCHIVE\\BACKUP "},
                                           PathCase{"D:\\", "tmp", "pkzip -a -k D:\\tmp "},  // no second backslash
                                           PathCase{"C:\\ARC\\", "x.zip", "pkzip -a -k C:\\ARC\\x.zip "},
                                           PathCase{"C:\\ARCHIVE", "", "pkzip -a -k C:\\ARCHIVE\\ "},  // empty name
                                           PathCase{"D:\\", "", "pkzip -a -k D:\\ "},
                                           PathCase{"C:\\A", "Mixed.Case", "pkzip -a -k C:\\A\\Mixed.Case "}));

TEST(PkzipCommand, AnEmptyDestinationIsRefused) {
    // No directory for the archive: refused rather than made in whatever directory is current.
    Inputs in;
    in.cfg = {1, 1, 101, 121, 112, 1};
    in.dst = "";
    in.pass = "abcde";
    in.exclude = "-xOLD.DOC ";
    in.include = "LETTER.TXT ";
    Built b = Build(in);
    EXPECT_EQ(b.result, CMD_NODEST);
    EXPECT_EQ(b.cmd, "");
    EXPECT_TRUE(b.guardIntact);
}

TEST(PkzipCommand, APasswordWithABlankIsRefusedOnlyWhenItWouldBeWritten) {
    // The command tail is split at blanks: such a password would reach pkzip as two words.
    for (const char* pass : {"two words", " lead", "trail ", " "}) {
        Inputs in;
        in.cfg.pkz_scramble = 1;
        in.pass = pass;
        in.include = "LETTER.TXT ";
        Built b = Build(in);
        EXPECT_EQ(b.result, CMD_PASSBLANK) << '"' << pass << '"';
        EXPECT_EQ(b.cmd, "");
        EXPECT_TRUE(b.guardIntact);
    }
    Inputs off;
    off.pass = "two words";  // scramble off: no password is written, nothing to refuse
    EXPECT_EQ(Build(off).result, CMD_OK);
}

TEST(PkzipCommand, The127thCharacterStillFits) {
    Inputs in;
    // "pkzip -a -k " (12), the destination, the backslash, "tmp " (4): 127 in all.
    in.dst = "C:\\" + std::string(127 - 12 - 1 - 4 - 3, 'd');
    Built b = Build(in);
    EXPECT_EQ(b.result, CMD_OK);
    EXPECT_EQ(b.cmd.size(), 127u);
    EXPECT_EQ(b.cmd, "pkzip -a -k " + in.dst + "\\tmp ");
    EXPECT_TRUE(b.guardIntact);
}

struct LongCase {
    const char* what;
    Inputs in;
};

Inputs LongDestination() {
    Inputs in;
    in.dst = "C:\\" + std::string(124, 'd');  // a full 127-character path
    return in;
}

Inputs LongMasks() {
    Inputs in;
    in.exclude = std::string(60, 'e') + " ";
    in.include = std::string(60, 'i') + " ";
    return in;
}

Inputs OneOver() {
    Inputs in;
    in.dst = "C:\\" + std::string(127 - 12 - 1 - 4 - 3 + 1, 'd');  // 128 in all
    return in;
}

Inputs LongPasswordAndName() {
    Inputs in;
    in.cfg = {1, 1, 101, 121, 112, 1};
    in.dst = "C:\\" + std::string(60, 'd');
    in.pass = std::string(19, 'p');
    in.zip = std::string(19, 'z');
    in.exclude = "-xOLD.DOC ";
    return in;
}

class PkzipTooLong : public ::testing::TestWithParam<LongCase> {};

TEST_P(PkzipTooLong, IsRefusedAndNeverWrittenPastTheBuffer) {
    Built b = Build(GetParam().in);
    EXPECT_EQ(b.result, CMD_TOOLONG) << GetParam().what;
    EXPECT_EQ(b.cmd, "") << GetParam().what;
    EXPECT_TRUE(b.guardIntact) << GetParam().what;
}

INSTANTIATE_TEST_SUITE_P(Table, PkzipTooLong,
                         ::testing::Values(LongCase{"a full destination path", LongDestination()},
                                           LongCase{"long mask texts", LongMasks()},
                                           LongCase{"one character over", OneOver()},
                                           LongCase{"every piece at once", LongPasswordAndName()}));

}  // namespace
