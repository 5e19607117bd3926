// A program module built into a test: its WinMain runs whatever the test gives it, and a sink
// window on the test's own task records what tasks send it.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "runtime/runtime.h"
#include "tzmodule.h"

namespace tz::test {

// The program module "TESTPROG": its WinMain calls `body` with its four arguments.
using ProgramBody = std::function<int(HINSTANCE, HINSTANCE, LPSTR, int)>;
void setProgramBody(ProgramBody body);
const ModuleDescriptor& testProgramDescriptor();
// A second program module, "TESTPRG2", with a body of its own.
void setSecondProgramBody(ProgramBody body);
const ModuleDescriptor& secondProgramDescriptor();

// Dialog templates the test program carries: "EDITS" (edit 10, edit 11, radio 20, check 21,
// list 30 sorted and notifying, list 31 of several selections, OK 1, Cancel 2).
inline constexpr const char* kEditsDialog = "EDITS";

struct SinkMessage {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

// A window on the calling (driver) task that records every WM_USER+n and WM_COMMAND it gets.
class Sink {
public:
    Sink();
    ~Sink();
    HWND hwnd() const { return hwnd_; }
    const std::vector<SinkMessage>& messages() const;
    void clear();

private:
    HWND hwnd_ = 0;
};

RuntimeOptions defaultOptions();

// A runtime of the default options with TESTPROG registered.
std::unique_ptr<Runtime> makeTestRuntime();
// A program body that shows the "EDITS" dialog with `proc` and hands `done` what DialogBox gave.
ProgramBody editsDialogBody(DLGPROC proc, std::function<void(int)> done = {});
// Starts TESTPROG and runs until it waits; the active window then (0: none, or no start).
HWND startTestProgram(Runtime& runtime);

}  // namespace tz::test
