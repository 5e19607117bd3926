// TZLPKUZ from the real host: the file picked in tazle's source list presets the archive name.
#include <gtest/gtest.h>

#include "tazle_script.h"

namespace {

TEST(PkunzipFromTazle, ThePickedFileGivesTheArchiveAndTheCommandRunsInTheSource)
{
    tz::test::TazleScript t({"tzlpkuz.exe", "tzlapp.dll", "tzhotkey.dll"});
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
    auto records = t.records();
    ASSERT_EQ(records.size(), 1u) << t.output();
    EXPECT_EQ(records[0].envValue("TAZLE_COMMAND_LINE"), std::string("pkunzip -d -o C:\\DOWNLOAD\\FILES.ZIP C:\\WORK"));
    EXPECT_EQ(std::filesystem::path(records[0].cwd), std::filesystem::canonical(t.root() / "c/DOWNLOAD"));
}

}  // namespace
