// DoApp of the front-end compiled into the test, run on a program task of its own (the built-in
// TESTPROG module) with the frame's buffers as the test fills them: what it returned, the message
// boxes it showed (each closed with Enter, as a user would) and the programs it started. The
// recorder stands for every archiver on the program path.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "frontend_env.h"

namespace tzfe {

// The frame's buffers as DoApp finds them; every text must fit its buffer.
struct DoAppInputs {
    std::string src = "C:\\WORK";
    std::string dst = "D:\\";
    std::string zipFile = "tmp";
    std::string lharcFile = "tmp";
    std::string password;
    std::string exclude;
    std::string include;
};

struct DoAppOutcome {
    int result = 99;
    std::string command;  // lpCmdLine after DoApp
    std::vector<tz::MessageBoxRecord> boxes;
    std::vector<tz::ProgramRecord> started;
    std::vector<tz::test::RecorderRecord> records;
};

class DoAppRun : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // One DoApp with these buffers; the runtime's records start empty for each run.
    DoAppOutcome run(const DoAppInputs& in);

    TempTree tree;
    std::unique_ptr<tz::Runtime> rt;
    std::unique_ptr<tz::HeadlessDriver> drv;
};

// DoApp started exactly this command, returned 0 and showed nothing.
void ExpectStarted(const DoAppOutcome& out, const std::string& command);
// DoApp returned -1 with its command empty, started nothing and showed exactly this message, under
// the frame's caption with one OK button.
void ExpectRefused(const DoAppOutcome& out, const std::string& message);

}  // namespace tzfe
