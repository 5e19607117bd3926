// The disk as DOS sees it: drive letters mapped to host directories, and the current drive and
// directories of one task.
#pragma once

#include <array>
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace tz::dos {

inline constexpr int kDriveCount = 26;
inline constexpr int kDefaultDrive = 2;          // C:
inline constexpr std::size_t kMaxDosPath = 127;  // characters of a DOS path

// 0 for A or a up to 25 for Z or z; nothing for any other character.
std::optional<int> driveIndex(char letter);
// 'A' up to 'Z'.
char driveLetter(int index);

class DriveTable {
public:
    // C: is the host's root.
    DriveTable();
    // A table without any drive.
    static DriveTable empty();

    // Maps the letter (either case) to an absolute host directory, replacing an earlier
    // mapping. False, and no change, for a bad letter or a relative directory. The directory
    // need not exist yet; paths on it resolve only once it does.
    bool map(char letter, const std::filesystem::path& hostDir);
    bool unmap(char letter);
    bool isMapped(char letter) const;
    std::optional<std::filesystem::path> hostRoot(char letter) const;
    std::optional<std::filesystem::path> hostRoot(int drive) const;

    // The first letter without a mapping, from C: on, then A: and B: (the old floppy letters);
    // 0 when all 26 are taken.
    char firstFreeLetter() const;

    // "C=/;D=/home/me" in letter order; '%' and ';' in a directory are written %25 and %3B.
    std::string toEnvironment() const;
    // The table written by toEnvironment: exactly the drives listed. Nothing for a malformed
    // text (a bad letter, a letter twice, a missing '=', a relative directory, a bad escape).
    static std::optional<DriveTable> fromEnvironment(std::string_view text);

    // The DOS path "X:\A\B" of a host path, on the drive whose directory covers it most
    // closely. Nothing when no drive covers it, when a part has no DOS name, or when the path
    // would be longer than kMaxDosPath.
    std::optional<std::string> toDosPath(const std::filesystem::path& host) const;
    // The same on one given drive.
    std::optional<std::string> toDosPath(int drive, const std::filesystem::path& host) const;

    bool operator==(const DriveTable&) const = default;

private:
    std::array<std::optional<std::filesystem::path>, kDriveCount> roots_;
};

// The DOS state of one task: its current drive and, for every drive, its current directory as a
// DOS text "\DIR\SUB" ("\" for the root). A task that is started gets a copy of its starter's.
struct DosState {
    DosState() { currentDirs.fill("\\"); }

    int currentDrive = kDefaultDrive;
    std::array<std::string, kDriveCount> currentDirs;

    bool operator==(const DosState&) const = default;
};

}  // namespace tz::dos

#include "dos/dos_path.h"
