#include "host/archive_folder.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <system_error>

#include "common/dos_listing.h"
#include "common/exit_status.h"
#include "common/path_parts.h"
#include "common/terminal_text.h"
#include "lha/lha_reader.h"
#include "tzhost.h"
#include "zip/zip_directory.h"

namespace tz::host {

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kMaxItem = 127;
// A ZIP's end record lies within its last 22 bytes and a comment of at most 65,535.
constexpr std::size_t kEndSearch = 22 + 65535;

std::string readAt(int fd, off_t at, std::size_t count) {
    std::string bytes(count, '\0');
    const ssize_t n = ::pread(fd, bytes.data(), count, at);
    bytes.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
    return bytes;
}

bool isLhaHeader(const std::string& head) {
    // The method id "-lh5-" (or -lz?-) stands at offset 2 of the first header.
    return head.size() >= 7 && head[2] == '-' && head[3] == 'l' && (head[4] == 'h' || head[4] == 'z') && head[6] == '-';
}

// The parts of a stored path, and whether it leaves the archive's top (absolute, a drive, or a
// ".." part): such a path is never taken apart into folders.
std::vector<std::string> partsOf(const std::string& stored, bool& leaves) {
    std::vector<std::string> parts;
    leaves = !stored.empty() && (stored[0] == '/' || stored[0] == '\\');
    if (stored.size() >= 2 && stored[1] == ':')
        leaves = true;
    std::size_t start = 0;
    while (start <= stored.size()) {
        std::size_t end = stored.find_first_of("/\\", start);
        if (end == std::string::npos)
            end = stored.size();
        std::string part = stored.substr(start, end - start);
        if (part == "..")
            leaves = true;
        else if (!part.empty() && part != ".")
            parts.push_back(std::move(part));
        start = end + 1;
    }
    return parts;
}

// A stored name for the screen: controls escaped, in the character set.
std::string shownName(std::string_view stored) {
    return systemTextOf(arc::mayHoldControls(stored) ? arc::escapeControls(stored) : std::string(stored));
}

}  // namespace

std::optional<ArchiveKind> archiveKindOf(const fs::path& file) {
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return std::nullopt;
    std::optional<ArchiveKind> kind;
    const std::string head = readAt(fd, 0, 8);
    if (isLhaHeader(head)) {
        kind = ArchiveKind::Lha;
    } else if (head.rfind("PK\x03\x04", 0) == 0 || head.rfind("PK\x05\x06", 0) == 0) {
        kind = ArchiveKind::Zip;
    } else {
        // A stub before the archive (a self-extractor): its end record at the end.
        const off_t size = ::lseek(fd, 0, SEEK_END);
        if (size >= 22) {
            const std::size_t count = std::min<std::size_t>(static_cast<std::size_t>(size), kEndSearch);
            const std::string tail = readAt(fd, size - static_cast<off_t>(count), count);
            if (tail.find("PK\x05\x06") != std::string::npos)
                kind = ArchiveKind::Zip;
        }
    }
    ::close(fd);
    return kind;
}

ArchiveFolder::ArchiveFolder(const fs::path& file, ArchiveKind kind) : file_(file), kind_(kind) {
    folders_[""];
    const std::string shown = file.filename().string();
    try {
        if (kind == ArchiveKind::Zip) {
            const arc::zip::ZipArchive archive = arc::zip::readZipArchive(file, shown);
            for (const auto& e : archive.entries) {
                ArchiveItem item;
                item.isDirectory = e.isDirectory;
                item.encrypted = e.encrypted;
                item.size = e.size;
                item.packed = e.compressedSize;
                item.modified = e.modified;
                add(std::move(item), e.name);
            }
            // Members that overlap or lie outside the archive are listed, and told: no
            // extraction takes them.
            if (std::none_of(archive.entries.begin(), archive.entries.end(),
                             [](const auto& e) { return e.diskStart != 0; }))
                arc::zip::memberRooms(archive);
        } else {
            arc::lha::ArchiveReader reader(file);
            while (auto m = reader.next()) {
                ArchiveItem item;
                item.isDirectory = m->isDirectory;
                item.size = m->originalSize;
                item.packed = m->compressedSize;
                item.modified = m->modified;
                add(std::move(item), m->path);
            }
        }
    } catch (const arc::Failure& e) {
        problem_ = shown + ": " + e.what();
    } catch (const arc::lha::DamagedArchive& e) {
        problem_ = shown + " is damaged: " + e.what();
    } catch (const std::system_error& e) {
        problem_ = "cannot read " + shown + ": " + e.code().message();
    }
    problem_ = arc::escapeControls(problem_);
}

void ArchiveFolder::add(ArchiveItem item, const std::string& stored) {
    ++members_;
    if (!item.isDirectory)
        files_.push_back({stored, item.encrypted});
    bool leaves = false;
    std::vector<std::string> parts = partsOf(stored, leaves);
    if (leaves || parts.empty()) {
        // Shown at the top under what it says, never as a place to go.
        item.refused = true;
        item.isDirectory = false;
        item.hostName = stored;
        item.storedPath = stored;
        item.realName = shownName(stored);
        Folder& top = folders_[""];
        top.items.push_back(std::move(item));
        return;
    }
    item.storedPath = stored;
    item.hostName = parts.back();
    item.realName = shownName(parts.back());
    Folder& parent = folderAt({parts.begin(), parts.end() - 1});
    const auto it = parent.byName.find(item.hostName);
    if (it != parent.byName.end()) {
        // A folder named before by a path below it takes the directory member's facts; a name
        // given twice is listed once.
        ArchiveItem& known = parent.items[it->second];
        if (known.isDirectory && item.isDirectory && known.storedPath.empty())
            known = std::move(item);
        return;
    }
    if (item.isDirectory)
        folders_[arc::joinedPath(parts, parts.size())];
    parent.byName.emplace(item.hostName, parent.items.size());
    parent.items.push_back(std::move(item));
}

ArchiveFolder::Folder& ArchiveFolder::folderAt(const std::vector<std::string>& parts) {
    Folder* folder = &folders_[""];
    for (std::size_t depth = 0; depth < parts.size(); ++depth) {
        const auto it = folder->byName.find(parts[depth]);
        if (it == folder->byName.end()) {
            ArchiveItem dir;
            dir.hostName = parts[depth];
            dir.realName = shownName(parts[depth]);
            dir.isDirectory = true;
            folder->byName.emplace(dir.hostName, folder->items.size());
            folder->items.push_back(std::move(dir));
        }
        folder = &folders_[arc::joinedPath(parts, depth + 1)];
    }
    return *folder;
}

void ArchiveFolder::name(Folder& folder) {
    std::vector<dos::HostDirName> names;
    names.reserve(folder.items.size());
    for (const auto& item : folder.items)
        if (!item.refused)
            names.push_back({item.hostName, item.isDirectory});
    const arc::DosListing listing = arc::DosListing::ofNames(std::move(names));
    std::map<std::string_view, const dos::DosDirEntry*> byHost;
    for (const auto& e : listing.entries()) byHost.emplace(e.hostName, &e);
    for (auto& item : folder.items) {
        if (item.refused) {
            item.dosName = "<REFUSED>";
            continue;
        }
        if (const auto it = byHost.find(item.hostName); it != byHost.end()) {
            item.dosName = it->second->dosName;
            item.aliased = it->second->aliased;
        }
    }
    // Folders first, refused members last.
    std::stable_sort(folder.items.begin(), folder.items.end(), [](const ArchiveItem& a, const ArchiveItem& b) {
        if (a.isDirectory != b.isDirectory)
            return a.isDirectory;
        if (a.refused != b.refused)
            return b.refused;
        return a.hostName < b.hostName;
    });
    folder.byName.clear();
    for (std::size_t i = 0; i < folder.items.size(); ++i)
        if (!folder.items[i].refused)
            folder.byName.emplace(folder.items[i].hostName, i);
    folder.named = true;
}

const std::vector<ArchiveItem>* ArchiveFolder::itemsIn(const std::vector<std::string>& folder) {
    const auto it = folders_.find(arc::joinedPath(folder, folder.size()));
    if (it == folders_.end())
        return nullptr;
    if (!it->second.named)
        name(it->second);
    return &it->second.items;
}

bool ArchiveFolder::hasFolder(const std::vector<std::string>& path) const {
    return !path.empty() && folders_.count(arc::joinedPath(path, path.size())) > 0;
}

std::vector<ArchiveFolder::MemberFile> ArchiveFolder::filesAt(const std::vector<std::string>& path) const {
    std::vector<MemberFile> files;
    if (path.empty())
        return files;
    const std::string at = arc::joinedPath(path, path.size());
    const auto parent = folders_.find(arc::joinedPath(path, path.size() - 1));
    if (parent != folders_.end())
        if (const auto it = parent->second.byName.find(path.back()); it != parent->second.byName.end()) {
            const ArchiveItem& item = parent->second.items[it->second];
            if (!item.isDirectory) {
                files.push_back({item.storedPath, item.encrypted});
                return files;
            }
        }
    // A folder: every file of the folders whose paths start with its own.
    const auto take = [&](const Folder& folder) {
        for (const auto& item : folder.items)
            if (!item.isDirectory && !item.refused)
                files.push_back({item.storedPath, item.encrypted});
    };
    if (const auto it = folders_.find(at); it != folders_.end())
        take(it->second);
    const std::string below = at + "/";
    for (auto it = folders_.lower_bound(below); it != folders_.end() && it->first.rfind(below, 0) == 0; ++it)
        take(it->second);
    return files;
}

std::string archiveItemLine(const ArchiveItem& item) {
    std::string line = item.dosName + "\t";
    if (item.refused) {
        line += "\t\t" + item.realName;  // the whole stored path
    } else if (item.isDirectory) {
        line += "<DIR>";
        if (item.aliased)
            line += "\t\t" + item.realName;
    } else {
        std::tm tm{};
        localtime_r(&item.modified, &tm);
        char date[20];
        std::strftime(date, sizeof date, "%Y-%m-%d", &tm);
        line += std::to_string(item.size) + (item.encrypted ? " #" : "") + "\t" + date + "\t";
        // The packed size as a share of the size.
        const std::uint64_t percent =
            item.size == 0 ? 100 : std::min<std::uint64_t>(999, item.packed * 100 / item.size);
        line += std::to_string(percent) + "%";
        if (item.aliased)
            line += " " + item.realName;
    }
    if (line.size() > kMaxItem)
        line.resize(kMaxItem);
    return line;
}

}  // namespace tz::host
