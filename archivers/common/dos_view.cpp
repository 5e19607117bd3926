#include "common/dos_view.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <system_error>

#include "common/exit_status.h"
#include "common/fd.h"
#include "dos/alias_pins.h"
#include "dos/cp1252.h"
#include "dos/dos_path.h"

namespace tz::arc {
namespace fs = std::filesystem;

namespace {

// The text of a file that only this user can read, at most kMaxAliasesText of it; empty for
// anything else.
std::string privateFileText(const char* path) {
    const Fd fd(::open(path, O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK));
    struct stat st {};
    if (fd.get() < 0 || ::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid() ||
        (st.st_mode & (S_IRWXG | S_IRWXO)) != 0)
        return {};
    std::string text(std::min<std::size_t>(static_cast<std::size_t>(st.st_size), tz::dos::kMaxAliasesText), '\0');
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::read(fd.get(), text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        done += static_cast<std::size_t>(n);
    }
    text.resize(done);
    return text;
}

}  // namespace

void takeAliasPins() {
    std::string text;
    if (const char* given = std::getenv(tz::dos::kAliasesVariable))
        text.assign(given, ::strnlen(given, tz::dos::kMaxAliasesText));
    else if (const char* file = std::getenv(tz::dos::kAliasesFileVariable))
        text = privateFileText(file);
    ::unsetenv(tz::dos::kAliasesVariable);
    ::unsetenv(tz::dos::kAliasesFileVariable);
    if (!text.empty())
        tz::dos::pinAliases(tz::dos::parseAliasPins(text));
}

DosView DosView::fromEnvironment() {
    takeAliasPins();
    tz::dos::DriveTable drives;
    if (const char* text = std::getenv(kDrivesVariable)) {
        auto parsed = tz::dos::DriveTable::fromEnvironment(text);
        if (!parsed)
            throw Failure(ExitStatus::BadSwitches, std::string("malformed drive table in ") + kDrivesVariable);
        drives = *parsed;
    }
    std::error_code ec;
    fs::path current = fs::current_path(ec);
    if (ec)
        throw Failure(ExitStatus::FileError, "cannot tell the current directory");
    return DosView(std::move(drives), current);
}

DosView::DosView(tz::dos::DriveTable drives, const fs::path& currentHostDir)
    : drives_(std::move(drives)), current_(currentHostDir) {
    // Relative DOS paths start from the current host directory: find its DOS path, or lend it
    // a free drive letter when no drive covers it.
    auto dos = drives_.toDosPath(current_);
    if (!dos) {
        const char letter = drives_.firstFreeLetter();
        if (letter != 0 && drives_.map(letter, current_))
            dos = std::string{letter, ':', '\\'};
    }
    if (dos && dos->size() >= 3) {
        const auto drive = tz::dos::driveIndex((*dos)[0]);
        if (drive) {
            state_.currentDrive = *drive;
            state_.currentDirs[*drive] = dos->substr(2);
        }
    }
}

std::optional<HostPath> DosView::map(std::string_view dosPath) const {
    if (auto resolved = tz::dos::resolvePath(drives_, state_, dosPath))
        return HostPath{resolved->host, resolved->exists, resolved->isDirectory};

    // The DOS view makes only 8.3 names; a longer new name is made on the host as it stands.
    const std::string_view name = lastDosPart(dosPath);
    if (name.empty() || name == "." || name == ".." || name.find(':') != std::string_view::npos)
        return std::nullopt;
    const std::string_view dir = dosPath.substr(0, dosPath.size() - name.size());
    auto parent = tz::dos::resolvePath(drives_, state_, dir.empty() ? std::string_view(".") : dir);
    if (!parent || !parent->exists || !parent->isDirectory)
        return std::nullopt;
    auto hostName = tz::dos::cp1252ToUtf8(name);
    if (!hostName)
        return std::nullopt;
    std::error_code ec;
    const fs::path host = parent->host / *hostName;
    const bool exists = fs::exists(host, ec);
    return HostPath{host, exists, exists && fs::is_directory(host, ec)};
}

std::string DosView::show(const fs::path& host) const {
    const std::string hostName = host.filename().string();
    if (auto dos = drives_.toDosPath(host))
        return shownName(*dos, hostName.empty() ? lastDosPart(*dos) : std::string_view(hostName));
    // A file yet to be made: the name it gets beside the others.
    if (auto dir = drives_.toDosPath(host.parent_path()); dir && !hostName.empty()) {
        if (const auto dosName = tz::dos::dosNameToCome(host.parent_path(), hostName)) {
            std::string path = *dir;
            if (path.back() != '\\')
                path += '\\';
            return shownName(path + *dosName, hostName);
        }
    }
    return host.string();
}

std::string ShownPaths::show(const fs::path& host) {
    // Most files are named in a directory already seen, spelt as before: no path to normalise.
    const std::string& raw = host.native();
    const std::size_t slash = raw.rfind('/');
    std::string name;
    bool plainName = false;
    if (slash != std::string::npos && slash > 0 && slash + 1 < raw.size()) {
        name = raw.substr(slash + 1);
        plainName = name != "." && name != "..";
        if (plainName)
            if (const auto it = spelt_.find(raw.substr(0, slash)); it != spelt_.end())
                return showIn(*it->second, host, nullptr, name);
    }
    fs::path path = host.lexically_normal();
    if (path.has_relative_path() && !path.has_filename())
        path = path.parent_path();
    if (!path.is_absolute() || !path.has_relative_path())
        return view_.show(host);
    const Directory& dir = directory(path.parent_path());
    if (plainName)
        spelt_.emplace(raw.substr(0, slash), &dir);
    return showIn(dir, host, &path, path.filename().string());
}

const ShownPaths::Directory& ShownPaths::directory(const fs::path& dir) {
    auto it = dirs_.find(dir.native());
    if (it != dirs_.end())
        return it->second;
    Directory taken{view_.drives().toDosPath(dir), nullptr, {}};
    if (taken.dosPath) {
        taken.listing = tz::dos::dosDirectory(dir);
        if (taken.dosPath->back() != '\\')
            *taken.dosPath += '\\';
    }
    for (int drive = 0; drive < tz::dos::kDriveCount; ++drive)
        if (const auto root = view_.drives().hostRoot(drive); root && root->parent_path() == dir)
            taken.driveRoots.push_back(*root);
    return dirs_.emplace(dir.native(), std::move(taken)).first->second;
}

std::string ShownPaths::showIn(const Directory& dir, const fs::path& host, const fs::path* normal,
                               const std::string& name) {
    // A drive whose root is the path itself names it more closely than its directory's drive.
    if (!dir.driveRoots.empty()) {
        const fs::path path = normal ? *normal : host.lexically_normal();
        for (const auto& root : dir.driveRoots)
            if (root == path)
                return view_.show(host);
    }
    const tz::dos::DosDirEntry* entry = dir.listing ? dir.listing->findHostName(name) : nullptr;
    if (!entry)
        return view_.show(host);  // not there: the name it would get
    const std::string dos = *dir.dosPath + entry->dosName;
    if (dos.size() > tz::dos::kMaxDosPath)
        return view_.show(host);
    return shownName(dos, name);
}

std::string shownName(std::string_view dos, std::string_view hostName) {
    const std::string shown = tz::dos::cp1252ToUtf8Lossy(dos);
    const std::string_view name = lastDosPart(hostName);
    // A drive's root has no name of its own to tell apart from the host directory's.
    if (lastDosPart(shown).empty() || lastDosPart(shown) == name)
        return shown;
    return shown + " (\"" + std::string(name) + "\")";
}

std::string_view lastDosPart(std::string_view dosPath) {
    const std::size_t cut = dosPath.find_last_of("\\/:");
    return cut == std::string_view::npos ? dosPath : dosPath.substr(cut + 1);
}

std::string withDefaultExtension(std::string_view dosPath, std::string_view extension) {
    const std::string_view name = lastDosPart(dosPath);
    std::string result(dosPath);
    if (!name.empty() && name.find('.') == std::string_view::npos)
        result += extension;
    return result;
}

}  // namespace tz::arc
