// TZLPKUZ from the real host: the file picked in tazle's source list presets the archive name.
#include <gtest/gtest.h>

#include "tazle_script.h"

namespace {

// Works the unzip dialog through the host: a script picks an archive in the source list, opens the
// dialog and presses its controls, and the case states the command that must come out. The fixture
// holds no state of its own; the parameter carries the files, the script and the expected texts.
// The refusal test has no such case, so it makes its own files and directory.
class PkunzipFromTazle : public ::testing::TestWithParam<tzfe::ScriptCase> {};

TEST_P(PkunzipFromTazle, ThePickedFileGivesTheArchiveAndTheCommandRunsInTheSource) {
    tzfe::TazleScript t({"tzlpkuz.exe", "tzlapp.dll", "tzhotkey.dll"});
    t.checkRun(GetParam());
}

INSTANTIATE_TEST_SUITE_P(Runs, PkunzipFromTazle,
                         ::testing::Values(tzfe::ScriptCase{
                             "DirectoriesAndOverwrite",
                             {"c/DOWNLOAD/files.zip", "c/DOWNLOAD/other.zip", "c/WORK/", "c/TAZLE/tzlcfg/"},
                             "pick 301 \"FILES\"\n"
                             "click 1361\n"
                             "expect \"Setup PKUnZip\"\n"
                             "expect \"FILES.ZIP\"\n"
                             "click 101\n"
                             "click 103\n"
                             "click 1\n"
                             "wait\n",
                             "C:\\DOWNLOAD",
                             "C:\\WORK",
                             "pkunzip -d -o C:\\DOWNLOAD\\FILES.ZIP C:\\WORK",
                             "c/DOWNLOAD"}),
                         tzfe::ScriptCaseName);

TEST(PkunzipFromTazleRefused, APasswordWithABlankIsRefusedAtOkAndNothingRuns) {
    tzfe::TazleScript t({"tzlpkuz.exe", "tzlapp.dll", "tzhotkey.dll"});
    t.file("c/DOWNLOAD/files.zip");
    std::filesystem::create_directories(t.root() / "c/WORK");
    t.expectPasswordRefused(
        "pick 301 \"FILES\"\n"
        "click 1361\n"
        "expect \"Setup PKUnZip\"\n"
        "click 100\n"
        "set 110 \"open sesame\"\n",
        "C:\\DOWNLOAD", "C:\\WORK");
}

}  // namespace

namespace {

TEST(PkunzipFromTazleSettings, TazleMakesNoSettingsDirectoryBesideTheModulesItIsGiven) {
    tzfe::TazleScript t({"tzlpkuz.exe", "tzlapp.dll", "tzhotkey.dll"});
    t.file("c/DOWNLOAD/files.zip");
    std::filesystem::create_directories(t.root() / "c/WORK");
    EXPECT_EQ(t.run("click 1361\n"
                    "expect \"Setup PKUnZip\"\n"
                    "click 101\n"
                    "click 5\n"
                    "click 2\n",
                    "C:\\DOWNLOAD", "C:\\WORK"),
              0)
        << t.output();
    EXPECT_TRUE(t.records().empty());
    EXPECT_FALSE(std::filesystem::exists(t.root() / "c/TAZLE/tzlcfg")) << t.output();
    for (const auto& e : std::filesystem::recursive_directory_iterator(t.root()))
        EXPECT_NE(e.path().filename(), "tzlpkuz.cfg") << e.path();
}

}  // namespace
