// TZLULHA from the real host: the file picked in tazle's source list presets the archive name.
#include <gtest/gtest.h>

#include "tazle_script.h"

namespace {

TEST(UnlharcFromTazle, ThePickedFileGivesTheArchiveAndTheDestinationGetsItsBackslash)
{
    tzfe::TazleScript t({"tzlulha.exe", "tzlapp.dll", "tzhotkey.dll"});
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
    t.expectRanOnce("lharc e -x -p C:\\DL\\GAME.LZH D:\\WORK\\", "c/DL");
}

}  // namespace
