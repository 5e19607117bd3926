// tazle: the reference host file manager and the runtime it runs on.
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <iostream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "dos/dos_path.h"
#include "drivers/headless/script.h"
#include "host/host.h"
#include "host/settings.h"
#include "host/shown_command.h"
#include "kernel/regular_file.h"
#include "runtime/runtime.h"
#if TAZLE_HAVE_TERMINAL
#include "drivers/terminal/terminal_driver.h"
#endif

namespace {

constexpr const char* kUsage = R"(Usage: tazle [OPTION]... [SOURCE [DESTINATION]]
The Tazle file manager with its archiver front-ends and hot keys.

SOURCE and DESTINATION are the directories of the two panels, as DOS paths (C:\WORK)
or host paths (/home/me/work); both default to the current directory.

Options:
  --drive X=DIR      map drive X: to the host directory DIR (C: is / unless given)
  --headless         run without a screen (needs --script)
  --script FILE      run the commands of FILE on the headless driver, then stop
  --settings FILE    the host's settings file (default: ~/.config/tazle/tazle.ini)
  --modules DIR      the module directory (default: modules/ beside the program)
  --check-memory     move unlocked global memory blocks, to catch stale pointers
  --help             show this text and exit

Without --headless tazle runs in the terminal. Keys there:
  Tab, Shift+Tab     next, previous control      Enter, Esc   OK, Cancel
  Arrows, PgUp/PgDn  move in a list              Space        mark a file, press a button
  Alt+letter         the control whose letter is underlined
  Enter on <DIR>     enter a directory ("..": the one above); on a button: press it
  Ctrl+] then o, c   OK, Cancel of the dialog in front (also of the hot key dialog)
  Ctrl+R             list both panels again (they follow the disk by themselves too)
  The mouse          click controls and list items (a double click is Enter on an item);
                     the wheel scrolls a list
An outside program runs in a window of its own that takes the keys while it is open (Ctrl+C
interrupts it; F12 ends one that does not stop, after asking); once the program has ended,
Enter or Esc closes that window.
)";

// A script is typed by hand or made by a test; anything larger is no script.
constexpr std::size_t kMaxScriptBytes = 4 * 1024 * 1024;

struct Options {
    tz::RuntimeOptions runtime;
    bool headless = false;
    std::string script;
    std::string settings;
    std::vector<std::string> panels;
};

int usageError(const std::string& message) {
    std::cerr << "tazle: " << message << "\nTry 'tazle --help'.\n";
    return 2;
}

std::optional<std::string> dosPathOf(const tz::dos::DriveTable& drives, const std::string& given, std::string* error) {
    if (given.size() >= 2 && given[1] == ':') {
        tz::dos::DosState state;
        std::string absolute = tz::dos::absoluteDosPath(state, given);
        auto host = absolute.empty() ? std::nullopt : tz::dos::resolve(drives, absolute);
        std::error_code ec;
        if (!host || !std::filesystem::is_directory(*host, ec)) {
            *error = "no such directory: " + given;
            return std::nullopt;
        }
        return absolute;   // as the person wrote it, made absolute
    }
    std::error_code ec;
    auto host = std::filesystem::weakly_canonical(std::filesystem::absolute(given, ec), ec);
    if (ec || !std::filesystem::is_directory(host, ec)) {
        *error = "no such directory: " + given;
        return std::nullopt;
    }
    auto dos = drives.toDosPath(host);
    if (!dos) {
        *error = "no drive covers " + host.string() + " (map one with --drive X=DIR)";
        return std::nullopt;
    }
    return dos;
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    std::vector<std::string> args(argv + 1, argv + argc);
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        auto value = [&](const char* name) -> std::optional<std::string> {
            if (i + 1 >= args.size())
                return std::nullopt;
            (void)name;
            return args[++i];
        };
        if (a == "--help" || a == "-h") {
            std::cout << kUsage;
            return 0;
        } else if (a == "--headless") {
            o.headless = true;
        } else if (a == "--check-memory") {
            o.runtime.moveOnUnlock = true;
        } else if (a == "--drive") {
            auto v = value("--drive");
            if (!v || v->size() < 3 || (*v)[1] != '=' || !tz::dos::driveIndex((*v)[0]))
                return usageError("--drive takes X=DIR");
            std::error_code ec;
            auto dir = std::filesystem::weakly_canonical(std::filesystem::absolute(v->substr(2), ec), ec);
            if (ec || !std::filesystem::is_directory(dir, ec))
                return usageError("--drive " + *v + ": no such directory");
            o.runtime.drives.emplace_back(static_cast<char>(std::toupper(static_cast<unsigned char>((*v)[0]))), dir);
        } else if (a == "--script") {
            auto v = value("--script");
            if (!v)
                return usageError("--script takes a file");
            o.script = *v;
        } else if (a == "--settings") {
            auto v = value("--settings");
            if (!v)
                return usageError("--settings takes a file");
            o.settings = *v;
            std::error_code ec;
            auto parent = std::filesystem::absolute(*v, ec).parent_path();
            if (ec || !std::filesystem::is_directory(parent, ec))
                return usageError("--settings " + *v + ": no such directory " + parent.string());
        } else if (a == "--modules") {
            auto v = value("--modules");
            if (!v)
                return usageError("--modules takes a directory");
            std::error_code ec;
            if (!std::filesystem::is_directory(*v, ec))
                return usageError("--modules " + *v + ": no such directory");
            o.runtime.moduleDir = *v;
        } else if (a.starts_with("-") && a != "-") {
            return usageError("unknown option " + a);
        } else {
            o.panels.push_back(a);
        }
    }
    if (o.panels.size() > 2)
        return usageError("at most two directories: SOURCE and DESTINATION");
    if (o.headless && o.script.empty())
        return usageError("--headless needs --script FILE");
    const bool terminal = !o.headless && o.script.empty();

    std::vector<tz::ScriptCommand> commands;
    if (!o.script.empty()) {
        tz::FileReadError why;
        auto text = tz::readRegularFile(o.script, kMaxScriptBytes, &why);
        if (!text) {
            std::cerr << "tazle: cannot read the script " << o.script << ": " << why.reason << "\n";
            return 2;
        }
        std::istringstream in(*text);
        tz::ScriptError error;
        auto parsed = tz::parseScript(in, &error);
        if (!parsed) {
            std::cerr << "tazle: " << o.script << ": " << error.text() << "\n";
            return 2;
        }
        commands = std::move(*parsed);
    }

    // The settings are read here first, so that a file that cannot be read ends tazle before
    // anything runs, and each bad line is named; the host reads them again when it starts.
    const std::filesystem::path settingsFile =
        o.settings.empty() ? tz::host::defaultSettingsFile() : std::filesystem::path(o.settings);
    {
        std::string error;
        auto settings = tz::host::loadSettings(settingsFile, &error);
        if (!settings) {
            std::cerr << "tazle: " << error << "\n";
            return 2;
        }
        for (const auto& problem : settings->problems)
            std::cerr << "tazle: " << settingsFile.string() << ": " << problem.text() << " (kept as it stands)\n";
    }

    // The archiver stand-ins lie beside tazle: they come last on PATH, so that a program of the
    // same name that the user put on PATH wins. They read their command from the environment, so
    // a password never stands in their arguments; a program of the user's gets it there, as under DOS.
    std::error_code ec;
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        const char* path = std::getenv("PATH");
        std::string extended = (path && *path ? std::string(path) + ":" : std::string()) + exe.parent_path().string();
        ::setenv("PATH", extended.c_str(), 1);
        for (const char* standIn : {"pkzip", "pkunzip", "lharc"})
            o.runtime.trustedPrograms.push_back(exe.parent_path() / standIn);
    }
    o.runtime.shownCommandLine = tz::host::shownCommandLine;

    try {
        tz::Runtime runtime(o.runtime);
        if (!runtime.notice().empty())
            std::cerr << "tazle: " << runtime.notice() << "\n";
        std::string cwd = std::filesystem::current_path(ec).string();
        std::string error;
        auto source = dosPathOf(runtime.drives(), o.panels.size() > 0 ? o.panels[0] : cwd, &error);
        if (!source)
            return usageError(error);
        auto destination = dosPathOf(runtime.drives(), o.panels.size() > 1 ? o.panels[1] : cwd, &error);
        if (!destination)
            return usageError(error);
#if TAZLE_HAVE_TERMINAL
        if (terminal && (!::isatty(STDIN_FILENO) || !::isatty(STDOUT_FILENO))) {
            std::cerr << "tazle: standard input and output must be a terminal (or run with --headless --script FILE)\n";
            return 2;
        }
#endif
        tz::host::setHostConfig({*source, *destination, settingsFile});
        runtime.registerBuiltinModule(tz::host::hostDescriptor());
        if (WinExec("TAZLE", SW_SHOW) < 32) {
            std::cerr << "tazle: the host cannot start: a library is missing from " << runtime.modules().moduleDir()
                      << "\n";
            return 1;
        }
        runtime.runUntilIdle();
        if (!runtime.anyTaskAlive()) {
            std::cerr << "tazle: the host ended at once\n";
            return 1;
        }
        // The one place that picks the driver.
        std::unique_ptr<tz::Driver> driver;
        if (terminal) {
#if TAZLE_HAVE_TERMINAL
            driver = std::make_unique<tz::TerminalDriver>();
#else
            std::cerr << "tazle: this tazle was built without the terminal driver; run with --headless --script FILE\n";
            runtime.shutdown();
            return 1;
#endif
        } else {
            driver = std::make_unique<tz::ScriptDriver>(runtime, std::move(commands), std::cout);
        }
        if (!runtime.run(*driver)) {
            std::cerr << "tazle: " << (terminal ? "" : o.script + ": ") << driver->error() << "\n";
            return 1;
        }
        return 0;
    } catch (const std::exception& e) {
        std::cerr << "tazle: " << e.what() << "\n";
        return 1;
    }
}
