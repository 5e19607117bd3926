// TZLLHA from the real host: the worked command with the destination from tazle's other panel.
#include <gtest/gtest.h>

#include "tazle_script.h"

namespace {

class LharcFromTazle : public ::testing::TestWithParam<tzfe::ScriptCase> {};

TEST_P(LharcFromTazle, TheCommandNamesTheArchiveInTheDestinationAndRunsInTheSource) {
    tzfe::TazleScript t({"tzllha.exe", "tzlapp.dll", "tzhotkey.dll"});
    t.checkRun(GetParam());
}

INSTANTIATE_TEST_SUITE_P(Runs, LharcFromTazle,
                         ::testing::Values(tzfe::ScriptCase{"FreshenRecursive",
                                                            {"c/DOCS/letter.txt", "d/ARC/"},
                                                            "click 1362\n"
                                                            "expect \"Setup LHarc\"\n"
                                                            "click 101\n"
                                                            "click 111\n"
                                                            "set 130 \"BACKUP\"\n"
                                                            "click 1\n"
                                                            "wait\n",
                                                            "C:\\DOCS",
                                                            "D:\\ARC",
                                                            "lharc f /r D:\\ARC\\BACKUP ",
                                                            "c/DOCS"}),
                         tzfe::ScriptCaseName);

}  // namespace
