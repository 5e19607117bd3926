// TZLULHA from the real host: the file picked in tazle's source list presets the archive name.
#include <gtest/gtest.h>

#include "tazle_script.h"

namespace {

TEST(UnlharcFromTazle, ThePickedFileGivesTheArchiveAndTheDestinationGetsItsBackslash)
{
    tz::test::TazleScript t({"tzlulha.exe", "tzlapp.dll", "tzhotkey.dll"});
    t.file("c/DL/game.lzh");
    t.file("c/DL/another.lzh");
    std::filesystem::create_directories(t.root() / "d/WORK");
    const char* script =
        "pick 301 \"GAME\"\n"
        "click 1363\n"
        "expect \"Setup UnLHarc\"\n"
        "expect \"GAME.LZH\"\n"
        "click 1\n"
        "wait\n";
    ASSERT_EQ(t.run(script, "C:\\DL", "D:\\WORK"), 0) << t.output();
    auto records = t.records();
    ASSERT_EQ(records.size(), 1u) << t.output();
    EXPECT_EQ(records[0].envValue("TAZLE_COMMAND_LINE"), std::string("lharc e -x -p C:\\DL\\GAME.LZH D:\\WORK\\"));
    EXPECT_EQ(std::filesystem::path(records[0].cwd), std::filesystem::canonical(t.root() / "c/DL"));
}

}  // namespace
