// TZLLHA's DoApp on a task of its own: the command started, and an empty destination refused.
#include <gtest/gtest.h>

#include "doapp_run.h"
#include "tzllha.h"

namespace {

class LharcDoApp : public tzfe::DoAppRun {
protected:
    void SetUp() override {
        DoAppRun::SetUp();
        Config = {1, 0, IDC_LHA_ADD};
    }
};

TEST_F(LharcDoApp, StartsTheCommandAndReturnsZero) {
    tzfe::ExpectStarted(run({}), "lharc a /r D:\\tmp ");
}

TEST_F(LharcDoApp, AnEmptyDestinationIsRefusedWithAMessageAndNothingStarts) {
    tzfe::DoAppInputs in;
    in.dst = "";
    tzfe::ExpectRefused(run(in), "The destination path is empty, so the command was not run.");
}

}  // namespace
