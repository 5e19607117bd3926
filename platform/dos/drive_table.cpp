#include "dos/drive_table.h"

#include "dos/dos_names.h"

#include <algorithm>

namespace tz::dos {

namespace fs = std::filesystem;

namespace {

// The lexical form a drive root or a path to be named is compared in: absolute, no "." or "..",
// no trailing separator.
fs::path normalised(const fs::path& p) {
    fs::path n = p.lexically_normal();
    if (n.has_relative_path() && !n.has_filename())
        n = n.parent_path();
    return n;
}

// The parts of `p` below `root`, or nothing when root does not cover p.
std::optional<std::vector<std::string>> partsBelow(const fs::path& root, const fs::path& p) {
    auto r = root.begin();
    auto q = p.begin();
    for (; r != root.end(); ++r, ++q) {
        if (q == p.end() || *r != *q)
            return std::nullopt;
    }
    std::vector<std::string> parts;
    for (; q != p.end(); ++q) parts.push_back(q->string());
    return parts;
}

std::size_t coveredDepth(const fs::path& root) {
    return static_cast<std::size_t>(std::distance(root.begin(), root.end()));
}

int hexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

std::optional<std::string> unescape(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out += text[i];
            continue;
        }
        if (i + 2 >= text.size())
            return std::nullopt;  // cut short
        const int hi = hexValue(text[i + 1]);
        const int lo = hexValue(text[i + 2]);
        if (hi < 0 || lo < 0)
            return std::nullopt;
        out += static_cast<char>(hi * 16 + lo);
        i += 2;
    }
    return out;
}

}  // namespace

std::optional<int> driveIndex(char letter) {
    if (letter >= 'A' && letter <= 'Z')
        return letter - 'A';
    if (letter >= 'a' && letter <= 'z')
        return letter - 'a';
    return std::nullopt;
}

char driveLetter(int index) {
    return static_cast<char>('A' + index);
}

DriveTable::DriveTable() {
    roots_[kDefaultDrive] = fs::path("/");
}

DriveTable DriveTable::empty() {
    DriveTable table;
    // The constructor has just mapped C:, and fromEnvironment would take that for a duplicate when
    // the text lists C.
    table.roots_.fill(std::nullopt);
    return table;
}

bool DriveTable::map(char letter, const fs::path& hostDir) {
    auto drive = driveIndex(letter);
    if (!drive || !hostDir.is_absolute())
        return false;
    roots_[*drive] = normalised(hostDir);
    return true;
}

bool DriveTable::unmap(char letter) {
    auto drive = driveIndex(letter);
    if (!drive || !roots_[*drive])
        return false;
    roots_[*drive].reset();
    return true;
}

bool DriveTable::isMapped(char letter) const {
    return hostRoot(letter).has_value();
}

std::optional<fs::path> DriveTable::hostRoot(char letter) const {
    auto drive = driveIndex(letter);
    if (!drive)
        return std::nullopt;
    return roots_[*drive];
}

std::optional<fs::path> DriveTable::hostRoot(int drive) const {
    if (drive < 0 || drive >= kDriveCount)
        return std::nullopt;
    return roots_[drive];
}

char DriveTable::firstFreeLetter() const {
    for (int drive = kDefaultDrive; drive < kDriveCount; ++drive) {
        if (!roots_[drive])
            return driveLetter(drive);
    }
    for (int drive = 0; drive < kDefaultDrive; ++drive) {
        if (!roots_[drive])
            return driveLetter(drive);
    }
    return 0;
}

std::string DriveTable::toEnvironment() const {
    std::string out;
    for (int drive = 0; drive < kDriveCount; ++drive) {
        if (!roots_[drive])
            continue;
        if (!out.empty())
            out += ';';
        out += driveLetter(drive);
        out += '=';
        for (char c : roots_[drive]->string()) {
            if (c == '%')
                out += "%25";
            else if (c == ';')
                out += "%3B";
            else
                out += c;
        }
    }
    return out;
}

std::optional<DriveTable> DriveTable::fromEnvironment(std::string_view text) {
    DriveTable table = empty();
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find(';', start);
        if (end == std::string_view::npos)
            end = text.size();
        const std::string_view entry = text.substr(start, end - start);
        start = end + 1;
        if (entry.empty())
            continue;  // "" or a trailing ';'
        if (entry.size() < 3 || entry[1] != '=')
            return std::nullopt;
        auto drive = driveIndex(entry[0]);
        if (!drive || table.roots_[*drive])
            return std::nullopt;
        auto dir = unescape(entry.substr(2));
        if (!dir || !table.map(entry[0], fs::path(*dir)))
            return std::nullopt;
    }
    return table;
}

std::optional<std::string> DriveTable::toDosPath(int drive, const fs::path& host) const {
    if (drive < 0 || drive >= kDriveCount || !roots_[drive] || !host.is_absolute())
        return std::nullopt;
    auto parts = partsBelow(*roots_[drive], normalised(host));
    if (!parts)
        return std::nullopt;
    std::string dos{driveLetter(drive), ':'};
    fs::path dir = *roots_[drive];
    for (const auto& part : *parts) {
        auto name = dosNameOf(dir, part);
        if (!name)
            return std::nullopt;
        dos += '\\';
        dos += *name;
        if (dos.size() > kMaxDosPath)
            return std::nullopt;
        dir /= part;
    }
    if (parts->empty())
        dos += '\\';
    return dos;
}

std::optional<std::string> DriveTable::toDosPath(const fs::path& host) const {
    if (!host.is_absolute())
        return std::nullopt;
    const fs::path target = normalised(host);
    // The drive whose directory lies deepest gives the shortest DOS path; on a tie the lowest letter.
    int best = -1;
    for (int drive = 0; drive < kDriveCount; ++drive) {
        if (!roots_[drive] || !partsBelow(*roots_[drive], target))
            continue;
        if (best < 0 || coveredDepth(*roots_[drive]) > coveredDepth(*roots_[best]))
            best = drive;
    }
    if (best < 0)
        return std::nullopt;
    return toDosPath(best, target);
}

}  // namespace tz::dos
