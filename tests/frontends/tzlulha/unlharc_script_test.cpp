// TZLULHA from the real host: the file picked in tazle's source list presets the archive name.
#include <gtest/gtest.h>

#include "tazle_script.h"

namespace {

// The fixture holds nothing, since the modules are named in the test body and the rest comes from
// the case.
class UnlharcFromTazle : public ::testing::TestWithParam<tzfe::ScriptCase> {};

TEST_P(UnlharcFromTazle, ThePickedFileGivesTheArchiveAndTheDestinationGetsItsBackslash) {
    tzfe::TazleScript t({"tzlulha.exe", "tzlapp.dll", "tzhotkey.dll"});
    t.checkRun(GetParam());
}

INSTANTIATE_TEST_SUITE_P(Runs, UnlharcFromTazle,
                         ::testing::Values(tzfe::ScriptCase{"PickedFile",
                                                            {"c/DL/game.lzh", "c/DL/another.lzh", "d/WORK/"},
                                                            "pick 301 \"GAME\"\n"
                                                            "click 1363\n"
                                                            "expect \"Setup UnLHarc\"\n"
                                                            "expect \"GAME.LZH\"\n"
                                                            "click 1\n"
                                                            "wait\n",
                                                            "C:\\DL",
                                                            "D:\\WORK",
                                                            "lharc e -x -p C:\\DL\\GAME.LZH D:\\WORK\\",
                                                            "c/DL"}),
                         tzfe::ScriptCaseName);

}  // namespace
