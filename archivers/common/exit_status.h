// The exit statuses that all three stand-ins share, and the failure that carries one.
#pragma once

#include <stdexcept>
#include <string>

namespace tz::arc {

enum class ExitStatus : int {
    Ok = 0,
    NothingToDo = 1,  // no file matched, or everything was up to date; nothing changed
    BadSwitches = 2,  // unknown or conflicting switches, a missing or unusable argument
    ArchiveNotFound = 3,
    BadPassword = 4,  // wrong password, or a scrambled archive without one
    DiskFull = 5,
    DamagedArchive = 6,  // not an archive of its kind, cut short, or a failed CRC check
    FileError = 7,       // a file or directory could not be read, written or found
    ToolFailed = 8,      // zip or unzip is missing or failed in an unexpected way
    NotOverwritten = 9,  // done, but the user kept some existing files (answered no or none)
};

class Failure : public std::runtime_error {
public:
    Failure(ExitStatus status, const std::string& message) : std::runtime_error(message), status_(status) {}
    ExitStatus status() const { return status_; }

private:
    ExitStatus status_;
};

// DiskFull for a full disk or quota, FileError for every other errno value.
ExitStatus statusForErrno(int error);

// A short name of the status for the final report line.
const char* describe(ExitStatus status);

}  // namespace tz::arc
