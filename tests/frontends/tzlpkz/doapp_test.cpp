// TZLPKZ's DoApp on a task of its own: the command started through the run-and-report step, and an
// empty destination refused with a message like the other front-ends' empty paths.
#include <gtest/gtest.h>

#include <string>

#include "doapp_run.h"
#include "tzlpkz.h"

namespace {

class PkzipDoApp : public tzfe::DoAppRun {
protected:
    void SetUp() override {
        DoAppRun::SetUp();
        Config = {0, 0, IDC_ADD, IDC_KEEPDATE, IDC_DEFAULT, 0};
    }
};

TEST_F(PkzipDoApp, StartsTheCommandAndReturnsZero) {
    tzfe::ExpectStarted(run({}), "pkzip -a -k D:\\tmp ");
}

TEST_F(PkzipDoApp, AnEmptyDestinationIsRefusedWithAMessageAndNothingStarts) {
    tzfe::DoAppInputs in;
    in.dst = "";
    in.exclude = "-xOLD.DOC ";
    in.include = "LETTER.TXT ";
    tzfe::ExpectRefused(run(in), "The destination path is empty, so the command was not run.");
}

TEST_F(PkzipDoApp, ACommandThatWouldNotFitIsRefusedWithItsOwnMessage) {
    tzfe::DoAppInputs in;
    in.dst = "C:\\" + std::string(120, 'd');
    tzfe::ExpectRefused(run(in), szCmdTooLong);
}

}  // namespace
