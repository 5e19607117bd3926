// The DOS paths of a command, mapped back to host paths through the drive table that the
// runtime puts in TAZLE_DRIVES (C: is the host's root when there is none). Relative paths are
// taken from the directory the program was started in.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "dos/dos_directory.h"
#include "dos/drive_table.h"
#include "kernel/handover.h"

namespace tz::arc {

using handover::kDrivesVariable;

struct HostPath {
    std::filesystem::path host;
    bool exists = false;
    bool isDirectory = false;
};

// The aliases the starting process's DOS view holds (TAZLE_ALIASES, or the private file named in
// TAZLE_ALIASES_FILE), given to this process's DOS view; the variables are taken out of the
// environment. A malformed text gives what holds of it; a file that is not this user's alone
// gives nothing.
void takeAliasPins();

class DosView {
public:
    // Throws Failure(BadSwitches) for a malformed drive table. Takes the aliases first.
    static DosView fromEnvironment();
    DosView(tz::dos::DriveTable drives, const std::filesystem::path& currentHostDir);

    // The host file or directory a DOS path names. A missing last part is fine when its
    // directory exists: it names a file to create (under its own name, even when that is no
    // 8.3 name). Nothing when the path cannot be mapped.
    std::optional<HostPath> map(std::string_view dosPath) const;

    // A host path for messages: its DOS path, and its host name after it where the last part's
    // DOS name differs ("C:\\TMP\\AVERYL~1 ("A very long name")"). A name not there yet is shown
    // under the DOS name it would get. The host path itself where no drive covers it.
    std::string show(const std::filesystem::path& host) const;

    const std::filesystem::path& currentHostDir() const { return current_; }
    const tz::dos::DriveTable& drives() const { return drives_; }

private:
    tz::dos::DriveTable drives_;
    tz::dos::DosState state_;
    std::filesystem::path current_;
};

// show() for many files at one moment, as in a report of what was done: the DOS path and the
// listing of each directory are taken once, so a file costs only the look-up of its own name.
class ShownPaths {
public:
    explicit ShownPaths(const DosView& view) : view_(view) {}
    std::string show(const std::filesystem::path& host);

private:
    struct Directory {
        std::optional<std::string> dosPath;  // ending in a backslash
        std::shared_ptr<const tz::dos::DosDirectory> listing;
        std::vector<std::filesystem::path> driveRoots;  // the drives whose root lies in it
    };
    const Directory& directory(const std::filesystem::path& dir);
    // `normal` is `host` made normal, when at hand; `name` its last part.
    std::string showIn(const Directory& dir, const std::filesystem::path& host, const std::filesystem::path* normal,
                       const std::string& name);

    const DosView& view_;
    std::unordered_map<std::string, Directory> dirs_;  // by host directory
    // The same directories as the callers spell them, for files with a plain last name.
    std::unordered_map<std::string, const Directory*> spelt_;
};

// A DOS path (in the system's set) for messages, followed by the host name of its last part
// where the two differ: shownName("SUB\\AVERYL~1", "sub/A very long name") gives
// SUB\AVERYL~1 ("A very long name").
std::string shownName(std::string_view dos, std::string_view hostName);

// The last part of a DOS path ("C:\A\B.ZIP" gives "B.ZIP"; "D:\" gives "").
std::string_view lastDosPart(std::string_view dosPath);

// The path with `extension` (".ZIP") added when its last part has none. A last part that ends
// in a dot says "no extension" and is left as it is.
std::string withDefaultExtension(std::string_view dosPath, std::string_view extension);

}  // namespace tz::arc
