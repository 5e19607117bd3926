// A run of one real front-end module under the runtime: the temporary tree of frontend_env.h
// with the front-end and TZLAPP copied into C:\TAZLE (so its settings file lies there), the
// recorder standing for pkzip, pkunzip and lharc, and the test host with its file list 301. The
// test then works the dialog through the headless driver.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "frontend_env.h"

namespace tzfe {

// One run of a front-end's dialog: the host's paths and file list, the settings file before it,
// what is done in the dialog (a script of the headless driver, ending in the choice that closes
// it), the archiver's command line to the byte and the directory it runs in.
struct RunCase {
    std::string name;  // the test's name
    std::string script;
    std::string command;
    std::string cwd;  // the source path (DOS): the archiver runs there
    std::string destination;
    std::vector<std::int16_t> settings{};  // written to the settings file first; empty: none
    HostList list = HostList::None;        // the host's file list 301; its first item selected
    std::vector<std::string> items{};
};

void PrintTo(const RunCase& c, std::ostream* os);
// The case's name for the test's name.
std::string RunCaseName(const ::testing::TestParamInfo<RunCase>& info);

class FrontendRun : public ::testing::Test {
protected:
    // The front-end's module file ("tzlpkuz.exe"), name ("TZLPKUZ") and dialog caption.
    virtual const char* moduleFile() const = 0;
    virtual const char* moduleName() const = 0;
    virtual const char* caption() const = 0;
    // Its settings file, for cases that write one first.
    virtual std::filesystem::path configFile() const { return {}; }
    // The runtime's options past the tree's, for cases that need more.
    virtual void adjustOptions(tz::RuntimeOptions&) const {}

    // The one checker of a run: sets the case up, opens the dialog, works the script, runs until
    // the front-end and what it started have ended, and expects exactly the case's start
    // (expectRanOnce) with the front-end gone. A failure names the case.
    void checkRun(const RunCase& c);

    void SetUp() override;
    void TearDown() override;

    // The host directory behind a DOS path of drive C: or D:, made when missing.
    std::filesystem::path hostDir(const std::string& dosPath) { return tree_.hostDir(dosPath); }
    // The host's file list 301 (see TestHost::fileList).
    void hostList(HostList kind, const std::vector<std::string>& items = {}, const std::vector<int>& selected = {});
    // The paths the host hands over; their directories are made unless the test wants them missing.
    enum class MakeDirs { Yes, No };
    void paths(const std::string& src, const std::string& dst, MakeDirs make = MakeDirs::Yes);

    // Starts the front-end as the host does and runs until its dialog waits; false when no
    // dialog of that caption is active then.
    bool open(const std::string& caption);
    // The paths and the host's list, then open() with the front-end's caption, which must appear.
    void openWith(const std::string& src, const std::string& dst, HostList kind = HostList::None,
                  const std::vector<std::string>& items = {}, const std::vector<int>& selected = {});
    HWND dlg() const { return GetActiveWindow(); }
    std::string text(int id) const { return ItemText(dlg(), id); }
    UINT checked(int id) const { return IsDlgButtonChecked(dlg(), id); }
    tz::HeadlessDriver& driver() { return *driver_; }
    // Chooses a button of the dialog and runs until the front-end and what it started have ended.
    void choose(int id);

    // Every command line started so far, as WinExec got it.
    std::vector<std::string> commands() const;
    // The one command started so far ("" and a failure when there is not exactly one).
    std::string onlyCommand() const;
    // Exactly one start, of this command line, by the archiver named `program` in the host
    // directory `cwd`, as the recorder logged it; and no message shown.
    void expectRanOnce(const std::string& command, const std::string& program, const std::filesystem::path& cwd) const;
    // What the recorder logged of every start.
    std::vector<tz::test::RecorderRecord> records() const { return tree_.records(); }
    const std::vector<tz::MessageBoxRecord>& messageBoxes() const { return runtime_->messageBoxes(); }
    bool frontendRunning() const;

    // The settings file beside the module (dirPart "" or "tzlcfg").
    std::filesystem::path settingsFile(const std::string& name, const std::string& dirPart = "") const;
    void writeSettings(const std::filesystem::path& file, const std::vector<std::int16_t>& fields) const;
    std::vector<unsigned char> readBytes(const std::filesystem::path& file) const { return FileBytes(file); }

    TempTree tree_;
    std::filesystem::path root_;       // the tree's root: <root>/c is C:, <root>/d is D:
    std::filesystem::path moduleDir_;  // C:\TAZLE
    std::unique_ptr<tz::Runtime> runtime_;
    std::unique_ptr<tz::HeadlessDriver> driver_;

private:
    std::unique_ptr<TestHost> host_;
    std::string src_, dst_;
};

// A case of the archive name preset: the host's list, the items selected and the preset shown.
struct PresetCase {
    HostList kind;
    std::vector<std::string> items;
    std::vector<int> selected;
    const char* preset;
};

void PrintTo(const PresetCase& p, std::ostream* os);

}  // namespace tzfe
