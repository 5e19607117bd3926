// TZLLHA from the real host: the worked command with the destination from tazle's other panel.
#include <gtest/gtest.h>

#include "tazle_script.h"

namespace {

TEST(LharcFromTazle, TheCommandNamesTheArchiveInTheDestinationAndRunsInTheSource)
{
    tzfe::TazleScript t({"tzllha.exe", "tzlapp.dll", "tzhotkey.dll"});
    t.file("c/DOCS/letter.txt");
    std::filesystem::create_directories(t.root() / "d/ARC");
    const char* script =
        "click 1362\n"
        "expect \"Setup LHarc\"\n"
        "click 101\n"
        "click 111\n"
        "set 130 \"BACKUP\"\n"
        "click 1\n"
        "wait\n";
    ASSERT_EQ(t.run(script, "C:\\DOCS", "D:\\ARC"), 0) << t.output();
    t.expectRanOnce("lharc f /r D:\\ARC\\BACKUP ", "c/DOCS");
}

}  // namespace
