// A run of one real front-end module under the runtime: a temporary disk with drives C: and D:,
// the front-end and TZLAPP copied into C:\TAZLE (so its settings file lies there), the recorder
// standing for pkunzip and lharc, and a small host on the test's own task: a hidden window that
// holds list box 301, the paths handed over through TZLAPP, the front-end started with the host's
// two numbers. The test then works the dialog through the headless driver.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "drivers/headless/headless_driver.h"
#include "recorder_log.h"
#include "runtime/runtime.h"

namespace tz::test {

enum class HostList { None, Single, Multiple };

class FrontendRun : public ::testing::Test {
protected:
    // The front-end's module file ("tzlpkuz.exe") and name ("TZLPKUZ").
    virtual const char* moduleFile() const = 0;
    virtual const char* moduleName() const = 0;

    void SetUp() override;
    void TearDown() override;

    // The host directory behind a DOS path of drive C: or D:, made when missing.
    std::filesystem::path hostDir(const std::string& dosPath);
    // The host's file list 301: its kind, items and the indexes selected (for a Single list at
    // most one). Replaces an earlier list.
    void hostList(HostList kind, const std::vector<std::string>& items = {}, const std::vector<int>& selected = {});
    // The paths the host hands over; their directories are made.
    void paths(const std::string& src, const std::string& dst);

    // Starts the front-end as the host does and runs until its dialog waits; false when no
    // dialog of that caption is active then.
    bool open(const std::string& caption);
    HWND dlg() const { return GetActiveWindow(); }
    std::string text(int id) const;
    UINT checked(int id) const;
    HeadlessDriver& driver() { return *driver_; }
    // Chooses a button of the dialog and runs until the front-end and what it started have ended.
    void choose(int id);

    // Every command line started so far, as WinExec got it.
    std::vector<std::string> commands() const;
    // What the recorder logged of every start.
    std::vector<RecorderRecord> records() const;
    const std::vector<MessageBoxRecord>& messageBoxes() const { return runtime_->messageBoxes(); }
    bool frontendRunning() const;

    // The settings file beside the module (dirPart "" or "tzlcfg").
    std::filesystem::path settingsFile(const std::string& name, const std::string& dirPart = "") const;
    void writeSettings(const std::filesystem::path& file, const std::vector<std::int16_t>& fields) const;
    std::vector<unsigned char> readBytes(const std::filesystem::path& file) const;

    std::filesystem::path root_;
    std::filesystem::path moduleDir_;
    std::unique_ptr<Runtime> runtime_;
    std::unique_ptr<HeadlessDriver> driver_;

private:
    std::filesystem::path log_;
    HWND host_ = 0;
    HINSTANCE hTzlapp_ = 0;
    std::string srcHead_, srcTail_, dstHead_, dstTail_;
};

}  // namespace tz::test
