// The graphical driver: every top-level window of the runtime in an SDL window of its own, at the
// template's geometry in the font's base units, drawn in the old platform's look; real key
// presses and releases, the mouse, and a window of its own for each outside program.
//
// For tests and measuring: TAZLE_GUI_SNAPSHOTS=DIR writes, after each frame, a picture and the
// layout of each window (window-XXXX.bmp, window-XXXX.txt; program-N.txt and .bmp for a program's
// window: its command, place (and "keyboard" while it has the keyboard), foot line and screen rows;
// TAZLE_GUI_SNAPSHOT_FORMAT=png for PNG pictures); TAZLE_GUI_FONT_PIXELS sets the font's size;
// TAZLE_GUI_TRACE=FILE appends the time of the first frame and of each key event's next frame.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "runtime/runtime.h"

namespace tz {

struct GuiOptions {
    std::filesystem::path snapshots;  // empty: none
    std::string snapshotExtension = ".bmp";
    std::filesystem::path trace;  // empty: none
    int fontPixels = 13;          // the dialog font's size
};

// The options as the environment gives them.
GuiOptions guiOptionsFromEnvironment();

class GuiDriver : public NullDriver {
public:
    explicit GuiDriver(GuiOptions options = guiOptionsFromEnvironment());
    ~GuiDriver() override;
    GuiDriver(const GuiDriver&) = delete;
    GuiDriver& operator=(const GuiDriver&) = delete;

    // Opens the windows and runs until the runtime's tasks have all ended. False, with the
    // reason in error(), when no display can be opened.
    bool run(Runtime& runtime) override;
    // A window of its own with a pty, while the driver runs.
    std::optional<ProgramWindow> openProgramWindow(std::string_view shownCommandLine) override;

private:
    struct Impl;
    GuiOptions options_;
    std::unique_ptr<Impl> impl_;
};

}  // namespace tz
