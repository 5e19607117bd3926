// TZLLHA from the real host: the worked command with the destination from tazle's other panel.
#include <gtest/gtest.h>

#include "tazle_script.h"

namespace {

TEST(LharcFromTazle, TheCommandNamesTheArchiveInTheDestinationAndRunsInTheSource)
{
    tz::test::TazleScript t({"tzllha.exe", "tzlapp.dll", "tzhotkey.dll"});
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
    auto records = t.records();
    ASSERT_EQ(records.size(), 1u) << t.output();
    EXPECT_EQ(records[0].envValue("TAZLE_COMMAND_LINE"), std::string("lharc f /r D:\\ARC\\BACKUP "));
    EXPECT_EQ(std::filesystem::path(records[0].cwd), std::filesystem::canonical(t.root() / "c/DOCS"));
}

}  // namespace
