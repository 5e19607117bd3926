// tazle: the reference host file manager and the runtime it runs on.
#include <unistd.h>

#include <cerrno>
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
#include "host/options.h"
#include "host/settings.h"
#include "host/shown_command.h"
#include "runtime/runtime.h"
#include "tzfile.h"
#if TAZLE_HAVE_TERMINAL
#include "drivers/terminal/terminal_driver.h"
#endif
#if TAZLE_HAVE_GRAPHICAL
#include "drivers/graphical/gui_driver.h"
#endif

namespace {

// A script is typed by hand or made by a test; anything larger is no script.
constexpr std::size_t kMaxScriptBytes = 4 * 1024 * 1024;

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
        return absolute;  // as the person wrote it, made absolute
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

#if !TAZLE_HAVE_GRAPHICAL
// The graphical driver is in tazle-gui beside this program: --gui hands the command line over.
int runGraphicalTazle(char** argv) {
    std::error_code ec;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    const auto gui = exe.parent_path() / "tazle-gui";
    if (!ec)
        ::execv(gui.c_str(), argv);
    if (ec || errno == ENOENT) {
        std::cerr << "tazle: this tazle was built without the graphical driver (it needs SDL2)\n";
        return 1;
    }
    std::cerr << "tazle: cannot start " << gui.string() << ": " << std::strerror(errno) << "\n";
    return 1;
}
#endif

}  // namespace

int main(int argc, char** argv) {
    // Without TZ the C library looks at /etc/localtime again for every local time it makes (each
    // date of a panel, each member of an archive); named, the zone is read once.
    ::setenv("TZ", ":/etc/localtime", 0);
    std::string optionError;
    auto given = tz::host::parseCommandLine(std::vector<std::string>(argv + 1, argv + argc), &optionError);
    if (!given)
        return usageError(optionError);
    tz::host::CommandLine& o = *given;
    if (o.help) {
        std::cout << tz::host::usageText();
        return 0;
    }
    if (o.panels.size() > 2)
        return usageError("at most two directories: SOURCE and DESTINATION");
    if (o.headless && o.script.empty())
        return usageError("--headless needs --script FILE");
    if (o.gui && (o.headless || !o.script.empty()))
        return usageError("--gui runs without --headless and --script");
#if !TAZLE_HAVE_GRAPHICAL
    if (o.gui)
        return runGraphicalTazle(argv);
#endif
    const bool terminal = !o.headless && o.script.empty() && !o.gui;
    tz::RuntimeOptions runtimeOptions;
    runtimeOptions.moduleDir = o.moduleDir;
    runtimeOptions.drives = o.drives;
    runtimeOptions.moveOnUnlock = o.checkMemory;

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
            runtimeOptions.trustedPrograms.push_back(exe.parent_path() / standIn);
    }
    runtimeOptions.shownCommandLine = tz::host::shownCommandLine;

    try {
        tz::Runtime runtime(runtimeOptions);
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
        if (o.gui) {
            // Only tazle-gui comes here with --gui; tazle handed it over before anything ran.
#if TAZLE_HAVE_GRAPHICAL
            driver = std::make_unique<tz::GuiDriver>();
#endif
        } else if (terminal) {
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
            std::cerr << "tazle: " << (terminal || o.gui ? "" : o.script + ": ") << driver->error() << "\n";
            return 1;
        }
        return 0;
    } catch (const std::exception& e) {
        std::cerr << "tazle: " << e.what() << "\n";
        return 1;
    }
}
