// TZLPKUZ from the real host: the file picked in tazle's source list presets the archive name.
#include <gtest/gtest.h>

#include "tazle_script.h"

namespace {

TEST(PkunzipFromTazle, ThePickedFileGivesTheArchiveAndTheCommandRunsInTheSource)
{
    tzfe::TazleScript t({"tzlpkuz.exe", "tzlapp.dll", "tzhotkey.dll"});
    t.file("c/DOWNLOAD/files.zip");
    t.file("c/DOWNLOAD/other.zip");
    std::filesystem::create_directories(t.root() / "c/WORK");
    std::filesystem::create_directories(t.root() / "c/TAZLE/tzlcfg");
    const char* script =
        "pick 301 \"FILES\"\n"
        "click 1361\n"
        "expect \"Setup PKUnZip\"\n"
        "expect \"FILES.ZIP\"\n"
        "click 101\n"
        "click 103\n"
        "click 1\n"
        "wait\n";
    ASSERT_EQ(t.run(script, "C:\\DOWNLOAD", "C:\\WORK"), 0) << t.output();
    t.expectRanOnce("pkunzip -d -o C:\\DOWNLOAD\\FILES.ZIP C:\\WORK", "c/DOWNLOAD");
}

TEST(PkunzipFromTazle, APasswordWithABlankIsRefusedAtOkAndNothingRuns)
{
    tzfe::TazleScript t({"tzlpkuz.exe", "tzlapp.dll", "tzhotkey.dll"});
    t.file("c/DOWNLOAD/files.zip");
    std::filesystem::create_directories(t.root() / "c/WORK");
    t.expectPasswordRefused("pick 301 \"FILES\"\n"
                            "click 1361\n"
                            "expect \"Setup PKUnZip\"\n"
                            "click 100\n"
                            "set 110 \"open sesame\"\n",
                            "C:\\DOWNLOAD", "C:\\WORK");
}

}  // namespace
