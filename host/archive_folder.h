// A ZIP or LHA archive seen as a tree of folders, read through the stand-ins' own readers: each
// folder's members under the DOS names they would get in a directory that held only them.
#pragma once

#include <cstdint>
#include <ctime>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tz::host {

enum class ArchiveKind { Zip, Lha };

// Which kind of archive a file holds, by its first bytes (and a ZIP's end record, for one with a
// stub before it); nothing for any other file.
std::optional<ArchiveKind> archiveKindOf(const std::filesystem::path& file);

struct ArchiveItem {
    std::string hostName;    // the stored name's last part, as stored
    std::string dosName;     // in the system's character set
    std::string realName;    // the stored name for the screen: in the character set, controls escaped
    std::string storedPath;  // the whole stored path ("" for a folder no member names)
    bool aliased = false;
    bool isDirectory = false;
    bool encrypted = false;
    bool refused = false;  // its path leaves the archive's top: shown, never followed
    std::uint64_t size = 0;
    std::uint64_t packed = 0;
    std::time_t modified = 0;
};

class ArchiveFolder {
public:
    // Reads the archive's list of members. What cannot be read is told by problem(); the
    // members read before it are kept (none for a ZIP whose directory cannot be read).
    ArchiveFolder(const std::filesystem::path& file, ArchiveKind kind);

    ArchiveKind kind() const { return kind_; }
    const std::filesystem::path& file() const { return file_; }
    const std::string& problem() const { return problem_; }
    std::size_t memberCount() const { return members_; }

    // The items of a folder (its path as host names from the top), folders first, each part in
    // the byte order of its names; null when there is no such folder.
    const std::vector<ArchiveItem>* itemsIn(const std::vector<std::string>& folder);
    // The files at and below `path` (a file's or a folder's parts).
    struct MemberFile {
        std::string storedPath;
        bool encrypted = false;
    };
    std::vector<MemberFile> filesAt(const std::vector<std::string>& path) const;
    // Every file member, refused ones too, in the archive's order.
    const std::vector<MemberFile>& allFiles() const { return files_; }
    bool hasFolder(const std::vector<std::string>& path) const;

private:
    struct Folder {
        std::vector<ArchiveItem> items;
        std::map<std::string, std::size_t, std::less<>> byName;
        bool named = false;  // DOS names given and items in order
    };
    void add(ArchiveItem item, const std::string& stored);
    Folder& folderAt(const std::vector<std::string>& parts);
    void name(Folder& folder);

    std::filesystem::path file_;
    ArchiveKind kind_;
    std::string problem_;
    std::size_t members_ = 0;
    std::vector<MemberFile> files_;
    std::map<std::string, Folder, std::less<>> folders_;  // by '/' joined path; "" is the top
};

// The list line of an item: DOS name, size (or <DIR>), date, packed size and a mark for a
// scrambled member, and the real name where the DOS name is an alias.
std::string archiveItemLine(const ArchiveItem& item);

}  // namespace tz::host
