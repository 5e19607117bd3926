#include "support/test_program.h"

#include <array>

namespace tz::test {

namespace {

ProgramBody gBody;
ProgramBody gSecondBody;
std::vector<SinkMessage> gSinkMessages;

int TestWinMain(HINSTANCE a, HINSTANCE b, LPSTR c, int d) {
    return gBody ? gBody(a, b, c, d) : 0;
}
int SecondWinMain(HINSTANCE a, HINSTANCE b, LPSTR c, int d) {
    return gSecondBody ? gSecondBody(a, b, c, d) : 0;
}

constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;
// Order matters in a dialog template: Tab follows it, and the label's mnemonic leads to the
// control after it, here edit 10.
const std::array kEditsItems = {
    DialogItemTemplate{kNoControlId, "STATIC", "&Name", 4, 4, 40, 8, kChild | SS_LEFT},
    DialogItemTemplate{10, "EDIT", "", 48, 4, 60, 12, kChild | WS_BORDER | WS_TABSTOP},
    DialogItemTemplate{11, "EDIT", "", 48, 20, 60, 12, kChild | WS_BORDER | WS_TABSTOP | ES_PASSWORD},
    DialogItemTemplate{20, "BUTTON", "&Radio", 4, 36, 60, 12, kChild | BS_RADIOBUTTON | WS_TABSTOP},
    DialogItemTemplate{21, "BUTTON", "Check", 4, 52, 60, 12, kChild | BS_CHECKBOX | WS_TABSTOP},
    DialogItemTemplate{30, "LISTBOX", "", 80, 36, 60, 32, kChild | WS_BORDER | LBS_SORT | LBS_NOTIFY | WS_VSCROLL},
    DialogItemTemplate{31, "LISTBOX", "", 150, 36, 60, 32, kChild | WS_BORDER | LBS_MULTIPLESEL},
    DialogItemTemplate{1, "BUTTON", "&Ok", 4, 80, 40, 14, kChild | BS_PUSHBUTTON | WS_TABSTOP},
    DialogItemTemplate{2, "BUTTON", "Ca&ncel", 60, 80, 40, 14, kChild | BS_PUSHBUTTON | WS_TABSTOP},
};
const std::array kDialogs = {
    DialogTemplate{kEditsDialog, "Test Edits", 8, 16, 220, 104, WS_POPUP | WS_VISIBLE | WS_CAPTION | DS_MODALFRAME,
                   nullptr, 0, kEditsItems.data(), kEditsItems.size()},
};
const std::array kStrings = {StringResource{1000, "EDITS"}, StringResource{7, "a string"}};

const ModuleDescriptor kProgram{
    "TESTPROG",      "test program",  ModuleKind::Program, nullptr,        0, nullptr, 0, TestWinMain, nullptr, 0,
    kStrings.data(), kStrings.size(), kDialogs.data(),     kDialogs.size()};
const ModuleDescriptor kSecond{"TESTPRG2",
                               "second test program",
                               ModuleKind::Program,
                               nullptr,
                               0,
                               nullptr,
                               0,
                               SecondWinMain,
                               nullptr,
                               0,
                               nullptr,
                               0,
                               nullptr,
                               0};

LRESULT SinkProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    // WM_USER and every number above it is kept, and WM_COMMAND by name because it lies below.
    if (message >= WM_USER || message == WM_COMMAND)
        gSinkMessages.push_back({message, wParam, lParam});
    return DefWindowProc(hwnd, message, wParam, lParam);
}

}  // namespace

void setProgramBody(ProgramBody body) {
    gBody = std::move(body);
}
const ModuleDescriptor& testProgramDescriptor() {
    return kProgram;
}
void setSecondProgramBody(ProgramBody body) {
    gSecondBody = std::move(body);
}
const ModuleDescriptor& secondProgramDescriptor() {
    return kSecond;
}

Sink::Sink() {
    gSinkMessages.clear();
    WNDCLASS wc{};
    wc.lpfnWndProc = SinkProc;
    wc.lpszClassName = "TESTSINK";
    RegisterClass(&wc);
    hwnd_ = CreateWindow("TESTSINK", "sink", 0, 0, 0, 1, 1, 0, 0, 0, nullptr);
}

Sink::~Sink() {
    // A sink may outlive its runtime; with no current runtime the window is left alone.
    if (Runtime::current())
        DestroyWindow(hwnd_);
}

const std::vector<SinkMessage>& Sink::messages() const {
    return gSinkMessages;
}
void Sink::clear() {
    gSinkMessages.clear();
}

RuntimeOptions defaultOptions() {
    RuntimeOptions o;
    o.moduleDir = TAZLE_TEST_MODULE_DIR;
    o.moveOnUnlock = true;
    return o;
}

std::unique_ptr<Runtime> makeTestRuntime() {
    auto runtime = std::make_unique<Runtime>(defaultOptions());
    runtime->registerBuiltinModule(testProgramDescriptor());
    return runtime;
}

ProgramBody editsDialogBody(DLGPROC proc, std::function<void(int)> done) {
    // Captured by value, since the body runs after this function has returned. DialogBox comes
    // back when the dialog has ended, so done sees its final result.
    return [proc, done](HINSTANCE hInst, HINSTANCE, LPSTR, int) {
        const int result = DialogBox(hInst, kEditsDialog, 0, AsFarProc(proc));
        if (done)
            done(result);
        return 0;
    };
}

HWND startTestProgram(Runtime& runtime) {
    // WinExec reports failure by a value below 32. The new task then needs runUntilIdle to get as
    // far as creating its window.
    if (WinExec("TESTPROG", SW_SHOW) < 32)
        return 0;
    runtime.runUntilIdle();
    return GetActiveWindow();
}

}  // namespace tz::test
