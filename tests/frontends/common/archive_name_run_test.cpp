// The archive name at OK in each of the four front-ends: a name the archiver would not get whole
// (one with a blank, which its command tail splits, or one longer than the 19 characters the
// field is read with) is refused with a message and the dialog stays; every name that fits
// reaches the command to the byte.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frontend_run.h"
#include "tzwin.h"

namespace {

constexpr const char* kMsgCaption = "Tazle! Application Message";
constexpr const char* kBlankText =
    "The archive name holds a blank, which the archiver would take as the end of the archive name, so the "
    "command was not run. Choose an archive name without blanks.";
constexpr const char* kLongText =
    "The archive name is longer than 19 characters, which is all the archive name field keeps, so the command "
    "was not run. Choose a shorter archive name.";

// One front-end: its module, its dialog, its archive name field and the command it builds from
// C:\WORK to D:\ARC with the defaults and a name, the name standing where "@" stands.
struct Frontend {
    const char* file;
    const char* module;
    const char* caption;
    int nameField;
    const char* command;
};

const Frontend kFrontends[] = {
    {"tzlpkz.exe", "TZLPKZ", "Setup PKZip", 140, "pkzip -a -k D:\\ARC\\@ "},
    {"tzlpkuz.exe", "TZLPKUZ", "Setup PKUnZip", 111, "pkunzip C:\\WORK\\@ D:\\ARC"},
    {"tzllha.exe", "TZLLHA", "Setup LHarc", 130, "lharc a D:\\ARC\\@ "},
    {"tzlulha.exe", "TZLULHA", "Setup UnLHarc", 130, "lharc e -x -p C:\\WORK\\@ D:\\ARC\\"},
};

// A name typed into the field and what OK does with it: "" for a name that runs.
struct NameCase {
    const char* label;
    std::string name;
    const char* refusal;
};

const NameCase kNames[] = {
    {"BlanksAndTooLong", "my archive of headers.zip", kBlankText},
    {"OneBlank", "my arc.zip", kBlankText},
    {"LeadingBlank", " arc.zip", kBlankText},
    {"TrailingBlank", "arc.zip ", kBlankText},
    {"TwentyCharacters", "ABCDEFGHIJKLMNOPQRST", kLongText},
    {"FarTooLong", std::string(200, 'N'), kLongText},
    {"NineteenCharacters", "ABCDEFGHIJKLMNOPQRS", ""},
    {"MixedCase", "MixedCase_Arch.zip", ""},
    {"Short", "a", ""},
    {"Empty", "", ""},
};

struct Case {
    Frontend frontend;
    NameCase name;
};

void PrintTo(const Case& c, std::ostream* os) {
    *os << c.frontend.module << " with \"" << c.name.name << "\"";
}

std::vector<Case> AllCases() {
    std::vector<Case> cases;
    for (const Frontend& f : kFrontends)
        for (const NameCase& n : kNames) cases.push_back({f, n});
    return cases;
}

class ArchiveNameAtOk : public tzfe::FrontendRun, public ::testing::WithParamInterface<Case> {
protected:
    const char* moduleFile() const override { return GetParam().frontend.file; }
    const char* moduleName() const override { return GetParam().frontend.module; }
    const char* caption() const override { return GetParam().frontend.caption; }

    std::string Command(const std::string& name) const {
        std::string line = GetParam().frontend.command;
        return line.replace(line.find('@'), 1, name);
    }
};

TEST_P(ArchiveNameAtOk, IsRefusedWithAMessageOrRunsToTheByte) {
    const Case& c = GetParam();
    openWith("C:\\WORK", "D:\\ARC");
    const int field = c.frontend.nameField;
    ASSERT_TRUE(driver().set(field, c.name.name.c_str())) << driver().error();
    ASSERT_EQ(text(field), c.name.name);
    ASSERT_TRUE(driver().click(IDOK)) << driver().error();
    if (*c.name.refusal == 0) {
        runtime_->waitForPrograms();
        const std::string line = Command(c.name.name);
        expectRanOnce(line, line.substr(0, line.find(' ')), hostDir("C:\\WORK"));
        EXPECT_FALSE(runtime_->anyTaskAlive());
        return;
    }
    ASSERT_EQ(messageBoxes().size(), 1u);
    EXPECT_EQ(messageBoxes()[0].caption, kMsgCaption);
    EXPECT_EQ(messageBoxes()[0].text, c.name.refusal);
    EXPECT_EQ(messageBoxes()[0].type, MB_OK);
    ASSERT_TRUE(driver().key("enter"));  // closes the message
    // The dialog stays, with the name as typed and the focus in its field, and nothing ran.
    EXPECT_EQ(tzfe::ActiveCaption(), c.frontend.caption);
    EXPECT_EQ(text(field), c.name.name);
    EXPECT_EQ(GetFocus(), GetDlgItem(dlg(), field));
    EXPECT_TRUE(runtime_->startedPrograms().empty());
    // A name that fits then runs.
    ASSERT_TRUE(driver().set(field, "FIXED.ARC"));
    choose(IDOK);
    EXPECT_EQ(commands(), std::vector<std::string>{Command("FIXED.ARC")});
    EXPECT_EQ(messageBoxes().size(), 1u);
    EXPECT_FALSE(runtime_->anyTaskAlive());
}

INSTANTIATE_TEST_SUITE_P(FourFrontEnds, ArchiveNameAtOk, ::testing::ValuesIn(AllCases()),
                         [](const ::testing::TestParamInfo<Case>& info) {
                             return std::string(info.param.frontend.module) + "_" + info.param.name.label;
                         });

}  // namespace
