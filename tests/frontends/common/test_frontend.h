// A small front-end built on the frame, for the frame's tests: it has every kind of working
// buffer, a three-field settings record, a dialog with OK and Cancel, and a DoApp that starts
// whatever command the test gives it.
#pragma once

#include <string>

#include "frame.h"
#include "tzmodule.h"

struct config {
    SHORT t_one;
    SHORT t_two;
    SHORT t_three;
};
extern config Config;

inline constexpr int IDC_TEST_EDIT = 10;

// What DoApp builds: gTestCommand, then "-s", the password and a blank when gTestPassword is not
// empty, then gTestTail; gTestRefusal stands for a builder that refuses the command. Each run
// records what DoApp returned.
extern std::string gTestCommand;
extern std::string gTestPassword;
extern std::string gTestTail;
extern int gTestRefusal;  // CMD_OK, or the refusal DoApp reports in place of the build's result
extern int gDoAppRuns;
extern int gDoAppResult;

const tz::ModuleDescriptor& TestFrontendDescriptor();
