#include "host/launcher.h"

#include "host/shown_command.h"
#include "tzhost.h"

namespace tz::host {

namespace {

// A DOS path as its drive ("C:") and the rest.
void split(const std::string& path, std::string& head, std::string& tail) {
    if (path.size() >= 2 && path[1] == ':') {
        head = path.substr(0, 2);
        tail = path.substr(2);
    } else {
        head.clear();
        tail = path;
    }
}

}  // namespace

Launcher::Launcher() {
    setPaths_ = reinterpret_cast<decltype(setPaths_)>(GetProcAddress(GetModuleHandle("TZLAPP"), "SETTAZLEPATHS"));
}

void Launcher::handOver(const std::string& source, const std::string& destination) {
    split(source, sourceHead_, sourceTail_);
    split(destination, destinationHead_, destinationTail_);
    if (setPaths_)
        setPaths_(sourceTail_.c_str(), destinationTail_.c_str(), sourceHead_.c_str(), destinationHead_.c_str());
}

void Launcher::start(const std::string& command, const std::string& source, const std::string& destination,
                     HINSTANCE instance, HWND dialog) {
    std::string line;
    // A front-end named by a path or in any case is still a front-end: it gets the paths.
    if (startsSystemModule(command)) {
        handOver(source, destination);
        line = command + " " + std::to_string(instance) + " " + std::to_string(dialog);
    } else {
        // An outside program runs in the source directory.
        if (source.size() >= 2 && source[1] == ':')
            DosSelectDisk(static_cast<BYTE>((source[0] | 0x20) - 'a'));
        DosChangeDir(source.c_str());
        line = command;
    }
    const UINT result = WinExec(line.c_str(), SW_SHOW);
    if (result < 32) {
        std::string text = "Could not start " + shownCommandLine(line) + " (error " + std::to_string(result) + ")";
        if (const std::string why = lastModuleLoadError(); !why.empty())
            text += ": " + why;
        MessageBox(dialog, text.c_str(), "Tazle", MB_OK);
    }
}

}  // namespace tz::host
