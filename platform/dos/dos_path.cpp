#include "dos/dos_path.h"

#include "dos/cp1252.h"
#include "dos/dos_names.h"

#include <system_error>
#include <vector>

namespace tz::dos {

namespace fs = std::filesystem;

namespace {

struct ParsedPath {
    int drive = 0;
    std::vector<std::string> parts;
};

bool isSeparator(char c) {
    return c == '\\' || c == '/';
}

// Applies the parts of `text` to `parts`: empty parts and "." are skipped, ".." climbs. A name
// with trailing dots is the name without them ("FOO." is "FOO"), as DOS takes it.
bool applyParts(std::string_view text, std::vector<std::string>& parts) {
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = start;
        while (end < text.size() && !isSeparator(text[end])) ++end;
        std::string_view part = text.substr(start, end - start);
        start = end + 1;
        if (part.empty() || part == ".")
            continue;
        if (part == "..") {
            if (parts.empty())
                return false;  // above the root
            parts.pop_back();
            continue;
        }
        while (!part.empty() && part.back() == '.') part.remove_suffix(1);
        if (part.empty() || part.find(':') != std::string_view::npos)
            return false;
        parts.emplace_back(part);
    }
    return true;
}

std::string joined(int drive, const std::vector<std::string>& parts) {
    std::string text{driveLetter(drive), ':'};
    for (const auto& part : parts) {
        text += '\\';
        text += part;
    }
    if (parts.empty())
        text += '\\';
    return text;
}

std::optional<ParsedPath> parse(const DosState& state, std::string_view text) {
    if (text.empty() || text.size() > kMaxDosPath)
        return std::nullopt;
    ParsedPath parsed;
    std::string_view rest = text;
    if (text.size() >= 2 && text[1] == ':') {
        auto drive = driveIndex(text[0]);
        if (!drive)
            return std::nullopt;
        parsed.drive = *drive;
        rest = text.substr(2);
    } else {
        if (state.currentDrive < 0 || state.currentDrive >= kDriveCount)
            return std::nullopt;
        parsed.drive = state.currentDrive;
    }
    if (rest.empty() || !isSeparator(rest.front())) {
        if (!applyParts(state.currentDirs[parsed.drive], parsed.parts))
            return std::nullopt;
    }
    if (!applyParts(rest, parsed.parts))
        return std::nullopt;
    if (joined(parsed.drive, parsed.parts).size() > kMaxDosPath)
        return std::nullopt;
    return parsed;
}

}  // namespace

std::string absoluteDosPath(const DosState& state, std::string_view dosPath) {
    auto parsed = parse(state, dosPath);
    return parsed ? joined(parsed->drive, parsed->parts) : std::string();
}

std::optional<ResolvedPath> resolvePath(const DriveTable& drives, const DosState& state, std::string_view dosPath) {
    auto parsed = parse(state, dosPath);
    if (!parsed)
        return std::nullopt;
    auto root = drives.hostRoot(parsed->drive);
    std::error_code ec;
    if (!root || !fs::is_directory(*root, ec))
        return std::nullopt;

    ResolvedPath result{*root, {driveLetter(parsed->drive), ':'}, true, true};
    for (std::size_t i = 0; i < parsed->parts.size(); ++i) {
        const std::string& part = parsed->parts[i];
        const bool last = i + 1 == parsed->parts.size();
        result.dosPath += '\\';
        if (auto entry = findDosEntry(result.host, part)) {
            if (!last && !entry->isDirectory)
                return std::nullopt;
            result.host /= entry->hostName;
            result.dosPath += entry->dosName;
            result.isDirectory = entry->isDirectory;
            continue;
        }
        if (!last || !isValidDosName(part))
            return std::nullopt;
        auto hostName = cp1252ToUtf8(part);
        if (!hostName)
            return std::nullopt;
        result.host /= *hostName;
        result.dosPath += part;
        result.exists = false;
        result.isDirectory = false;
    }
    if (parsed->parts.empty())
        result.dosPath += '\\';
    return result;
}

std::optional<fs::path> resolve(const DriveTable& drives, const DosState& state, std::string_view dosPath) {
    auto resolved = resolvePath(drives, state, dosPath);
    if (!resolved)
        return std::nullopt;
    return resolved->host;
}

std::optional<fs::path> resolve(const DriveTable& drives, std::string_view absoluteDosPath) {
    if (absoluteDosPath.size() < 2 || absoluteDosPath[1] != ':')
        return std::nullopt;
    auto drive = driveIndex(absoluteDosPath[0]);
    if (!drive)
        return std::nullopt;
    DosState state;
    state.currentDrive = *drive;
    return resolve(drives, state, absoluteDosPath);
}

int selectDisk(const DriveTable& drives, DosState& state, int drive) {
    if (drives.hostRoot(drive))
        state.currentDrive = drive;
    return kDriveCount;
}

int getCurrentDisk(const DosState& state) {
    return state.currentDrive;
}

DosError changeDir(const DriveTable& drives, DosState& state, std::string_view path) {
    auto resolved = resolvePath(drives, state, path);
    if (!resolved || !resolved->exists || !resolved->isDirectory)
        return DosError::PathNotFound;
    const int drive = *driveIndex(resolved->dosPath[0]);
    state.currentDirs[drive] = resolved->dosPath.substr(2);
    return DosError::None;
}

}  // namespace tz::dos
