// DOS paths over the drive table: making them absolute, resolving them to host files, and the
// three DOS services that act on a task's current drive and directory.
#pragma once

#include "dos/drive_table.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace tz::dos {

// The DOS error numbers that these services give.
enum class DosError : std::uint16_t {
    None = 0,
    FileNotFound = 2,
    PathNotFound = 3,
    TooManyOpenFiles = 4,
    AccessDenied = 5,
    InvalidAccess = 12,
};

struct ResolvedPath {
    std::filesystem::path host;  // the host file or directory
    std::string dosPath;         // "X:\A\B", each existing part under the name the DOS view gives it
    bool exists = false;         // false: the last part is missing but its directory exists
    bool isDirectory = false;
};

// "X:\A\B" for a DOS path given with a drive letter or on the current drive, absolute or
// relative to that drive's current directory; '\' and '/' both separate, "." and ".." are
// applied. Empty for a malformed path, one that climbs above its root, or one longer than
// kMaxDosPath (given or made absolute).
std::string absoluteDosPath(const DosState& state, std::string_view dosPath);

// The host path of a DOS path. Each part is matched against the entries of its host directory:
// an exact match first, otherwise one without regard to case. A missing last part still resolves
// (for a file to be created) when its directory exists and the part is a valid DOS name.
std::optional<ResolvedPath> resolvePath(const DriveTable& drives, const DosState& state, std::string_view dosPath);
std::optional<std::filesystem::path> resolve(const DriveTable& drives, const DosState& state, std::string_view dosPath);
// The same for a path with its drive letter ("C:\DOS"); a path without one resolves to nothing.
std::optional<std::filesystem::path> resolve(const DriveTable& drives, std::string_view absoluteDosPath);

// DOS 0Eh: make the drive (0 = A:) current when it has a mapping; the number of drive letters.
int selectDisk(const DriveTable& drives, DosState& state, int drive);
// DOS 19h: the current drive (0 = A:).
int getCurrentDisk(const DosState& state);
// DOS 3Bh: make the directory current on its drive (the path's own drive, or the current one);
// the current drive does not change. PathNotFound, and no change, when it is no directory.
DosError changeDir(const DriveTable& drives, DosState& state, std::string_view path);

}  // namespace tz::dos
