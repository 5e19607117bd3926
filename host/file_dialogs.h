// The small dialogs of the panels' file work: a name or path to type, the overwrite question,
// and the progress of long work with its Stop button. Templates of the host's module, so every
// driver draws them as it draws the others.
#pragma once

#include <optional>
#include <string>

#include "host/file_work.h"
#include "tzmodule.h"

namespace tz::host {

// Control ids of the dialogs.
inline constexpr int kNamePrompt = 501;
inline constexpr int kNameField = 502;
inline constexpr int kOverwriteText = 511;
inline constexpr int kOverwriteAll = 512;
inline constexpr int kOverwriteNone = 513;
inline constexpr int kProgressWhat = 521;
inline constexpr int kProgressCounts = 522;
inline constexpr int kProgressBar = 523;

const DialogTemplate& nameDialogTemplate();
const DialogTemplate& overwriteTemplate();
const DialogTemplate& progressTemplate();

// The text typed after `prompt` (the field starting with `initial`); nothing for Cancel.
std::optional<std::string> askName(HINSTANCE instance, HWND owner, const std::string& caption,
                                   const std::string& prompt, const std::string& initial);

// "`what` is there already": Yes, No, All, None; Esc stops the job.
Overwrite askOverwrite(HINSTANCE instance, HWND owner, const std::string& what);

// A bar of `width` cells for `part` of `whole`: "#####.....".
std::string progressBar(std::uint64_t part, std::uint64_t whole, int width);

// The progress of a job in a window of its own in front of the host's; its Stop button and Esc
// ask the job to stop.
class ProgressWindow {
public:
    ProgressWindow(HINSTANCE instance, HWND owner, const std::string& caption);
    ProgressWindow(const ProgressWindow&) = delete;
    ProgressWindow& operator=(const ProgressWindow&) = delete;
    ~ProgressWindow();

    HWND handle() const { return window_; }
    void show(const std::string& what, const std::string& counts, const std::string& bar);
    bool stopAsked() const;

private:
    HWND window_ = 0;
};

}  // namespace tz::host
