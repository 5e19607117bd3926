// One directory as DOS sees it: its entries under the DOS names the platform gives them, and which
// of them a mask picks.
//
// A mask with wildcards matches DOS names only, without regard to case; since DOS names are
// unique in their directory in that sense, two host names that differ only in case are two
// different entries. A plain name names one entry, as it would in a typed path: its DOS name
// (exactly, then case-blind), failing that its host name.
#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dos/dos_names.h"

namespace tz::arc {

class DosListing {
public:
    explicit DosListing(std::vector<tz::dos::DosDirEntry> entries);

    // The DOS view of a host directory, exactly as the host lists it; empty when it cannot be
    // read. Every stand-in lists a directory's DOS names through here.
    static DosListing ofHostDirectory(const std::filesystem::path& hostDir);

    // The DOS view of names that are not on disk (one directory of an archive's members).
    static DosListing ofNames(std::vector<tz::dos::HostDirName> names);

    const std::vector<tz::dos::DosDirEntry>& entries() const { return entries_; }

    // The entry of a host name; null when it is not there.
    const tz::dos::DosDirEntry* find(std::string_view hostName) const;

    // Whether `mask` (one part, no backslash) picks the entry of `hostName`.
    bool picks(const std::string& mask, std::string_view hostName) const;

private:
    std::vector<tz::dos::DosDirEntry> entries_;
    std::map<std::string, std::size_t, std::less<>> byHostName_;
    mutable std::map<std::string, std::optional<std::size_t>> named_;  // plain name -> its entry
};

// The DOS names that files at the given paths (parts below one root, host names) would get: each
// directory named as a host directory that holds exactly those names. Extraction masks pick the
// members of an archive by the names they would have in a target that holds nothing else.
class PathsDosView {
public:
    explicit PathsDosView(const std::vector<std::vector<std::string>>& paths);

    // Whether a mask of one part picks the last part of `path`.
    bool picksName(const std::string& mask, const std::vector<std::string>& path) const;
    // Whether a mask of as many parts as `path` has picks it, part by part.
    bool picksPath(const std::vector<std::string>& maskParts, const std::vector<std::string>& path) const;
    // The path under its DOS names, '\\' separated (in the system's set).
    std::string dosPath(const std::vector<std::string>& path) const;

private:
    const DosListing* directory(const std::vector<std::string>& path, std::size_t depth) const;

    std::map<std::string, DosListing> directories_;  // '/' joined parent path -> its names
};

}  // namespace tz::arc
