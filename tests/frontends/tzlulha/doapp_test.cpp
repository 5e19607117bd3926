// TZLULHA's DoApp on a task of its own: the command started, and an empty source refused.
#include <gtest/gtest.h>

#include "doapp_run.h"
#include "tzlulha.h"

namespace {

class UnlharcDoApp : public tzfe::DoAppRun {
protected:
    void SetUp() override {
        DoAppRun::SetUp();
        Config = {1};
    }
};

TEST_F(UnlharcDoApp, StartsTheCommandAndReturnsZero) {
    tzfe::ExpectStarted(run({}), "lharc e /r -x -p C:\\WORK\\tmp D:\\\\");
}

TEST_F(UnlharcDoApp, AnEmptySourceIsRefusedWithAMessageAndNothingStarts) {
    tzfe::DoAppInputs in;
    in.src = "";
    tzfe::ExpectRefused(run(in), "The source path is empty, so the command was not run.");
}

}  // namespace
