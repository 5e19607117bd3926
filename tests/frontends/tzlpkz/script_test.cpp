// TZLPKZ from the real host: tazle runs headless under a script, starts the front-end from its
// button row, and the recorder standing for pkzip logs the command and where it ran.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "tazle_script.h"

namespace {

namespace fs = std::filesystem;

class PkzipFromTazle : public ::testing::Test {
protected:
    void SetUp() override {
        t.file("c/work/LETTER.TXT");
        t.file("c/work/MEMO.TXT");
        fs::create_directories(t.root() / "c/archive");
    }

    tzfe::TazleScript t{{"tzlpkz.exe", "tzlapp.dll", "tzhotkey.dll"}};
};

TEST_F(PkzipFromTazle, TheFirstWorkedExampleToTheByteInTheSourceDirectory) {
    t.checkRun({"FirstWorkedExample",
                {},
                "click 1360\n"
                "expect \"Setup PKZip\"\n"
                "click 132\nclick 101\nclick 121\nclick 112\n"
                "set 153 \"OLD.DOC\"\nclick 151\n"
                "set 153 \"TEMP.BAK\"\nclick 151\n"
                "set 160 \"LETTER.TXT\"\nclick 162\n"
                "set 160 \"MEMO.TXT\"\nclick 162\n"
                "set 140 \"BACKUP\"\n"
                "click 1\n"
                "wait\n",
                "C:\\WORK",
                "C:\\ARCHIVE",
                "pkzip -p -i -o -ex -xOLD.DOC -xTEMP.BAK C:\\ARCHIVE\\BACKUP LETTER.TXT MEMO.TXT  ",
                "c/work"});
    // The settings file was made beside the module, with the defaults: OK does not save.
    std::ifstream cfg(t.root() / "c/TAZLE/tzlpkz.cfg", std::ios::binary);
    std::string bytes{std::istreambuf_iterator<char>(cfg), std::istreambuf_iterator<char>()};
    EXPECT_EQ(bytes, std::string("\0\0\0\0\x64\0\x78\0\x6E\0\0\0", 12));
}

TEST_F(PkzipFromTazle, ACommandThatWouldNotFitIsRefusedAndTheUserIsTold) {
    fs::path deep = t.root() / "c";
    std::string dos = "C:";
    for (int i = 0; i < 11; i++) {  // a destination of 101 characters
        deep /= "BBBBBBBB";
        dos += "\\BBBBBBBB";
    }
    fs::create_directories(deep);
    const char* script =
        "click 1360\n"
        "expect \"Setup PKZip\"\n"
        "set 153 \"OLD.DOC\"\nclick 151\n"
        "set 160 \"LETTER.TXT\"\nclick 162\n"
        "click 1\n"
        "expect \"The command line would be longer than 127 characters\"\n"
        "expect \"Tazle! Application Message\"\n"
        "key Enter\n"
        "wait\n"
        "expect \"Row 1 of\"\n";
    EXPECT_EQ(t.run(script, "C:\\WORK", dos.c_str()), 0) << t.output();
    EXPECT_TRUE(t.records().empty());
}

TEST_F(PkzipFromTazle, APasswordWithABlankIsRefusedAtOkAndNothingRuns) {
    t.expectPasswordRefused(
        "click 1360\n"
        "expect \"Setup PKZip\"\n"
        "click 130\n"
        "set 131 \"open sesame\"\n",
        "C:\\WORK", "C:\\ARCHIVE");
}

TEST_F(PkzipFromTazle, AnArchiveNameWithBlanksIsRefusedAtOkAndAFittingOneThenRuns) {
    // Cut to 19 characters and split at its blanks, it would reach pkzip as another archive and masks.
    t.checkRun({"ArchiveNameWithBlanks",
                {},
                "click 1360\n"
                "expect \"Setup PKZip\"\n"
                "set 140 \"my archive of headers.zip\"\n"
                "click 1\n"
                "expect \"The archive name holds a blank\"\n"
                "key Enter\n"
                "expect \"Setup PKZip\"\n"
                "set 140 \"HEADERS.ZIP\"\n"
                "click 1\n"
                "wait\n",
                "C:\\WORK",
                "C:\\ARCHIVE",
                "pkzip -a -k C:\\ARCHIVE\\HEADERS.ZIP ",
                "c/work"});
}

}  // namespace
