// TZLPKUZ's DoApp on a task of its own: the command started, and an empty source refused.
#include <gtest/gtest.h>

#include "doapp_run.h"
#include "tzlpkuz.h"

namespace {

class PkunzipDoApp : public tzfe::DoAppRun {
protected:
    void SetUp() override {
        DoAppRun::SetUp();
        Config = {1, 0, 0, 0};
    }
};

TEST_F(PkunzipDoApp, StartsTheCommandAndReturnsZero) {
    tzfe::ExpectStarted(run({}), "pkunzip -d C:\\WORK\\tmp D:\\");
}

TEST_F(PkunzipDoApp, AnEmptySourceIsRefusedWithAMessageAndNothingStarts) {
    tzfe::DoAppInputs in;
    in.src = "";
    tzfe::ExpectRefused(run(in), "The source path is empty, so the command was not run.");
}

}  // namespace
