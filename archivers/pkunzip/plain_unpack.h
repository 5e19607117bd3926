// pkunzip's own reading of a plain ZIP archive (zlib's inflate, no unzip), for the program and
// for the fuzz target that feeds it any bytes.
#pragma once

#include <cstdint>
#include <ctime>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "common/fd.h"
#include "zip/zip_directory.h"

namespace tz::arc::pkunzip {

// One entry of an extracted tree.
struct Unpacked {
    std::vector<std::string> parts;  // below the target, as stored
    std::filesystem::file_type type;
    unsigned mode = 0;  // permission bits, for a plain file
    std::time_t modified = 0;
    std::filesystem::path source;         // where it waits, when not below unzip's directory
    Fd file{-1};                          // the file itself, when it has no name yet
    std::optional<std::string> contents;  // or the whole of it, when it waits in memory
    std::uint64_t size = 0;               // of a plain file found on the disk
};

// Whether pkunzip reads the archive itself: nothing in it that unzip treats in a way of its own
// (passwords, other methods, Zip64, links, unusual names, one name given twice, a file where a
// directory stands).
bool isPlain(const std::vector<zip::ZipEntry>& members, std::size_t nameMax);

// Extracts the members of a plain archive itself into `work`, each file without a name where
// the system allows, with the entries unzip's directory would show (directories included, in
// the same order). Nothing when a member fails: unzip then does it all and reports it as usual.
// `rooms` are those of zip::memberRooms. Throws Failure(DamagedArchive) for a member whose data
// run past its room or inflate past its size: no member writes more than its size. A large
// member shows its progress (see Progress) under the name `shownAs` gives its stored parts.
std::optional<std::vector<Unpacked>> unpackPlain(
    const std::filesystem::path& archive, const std::vector<zip::ZipEntry>& members,
    const std::vector<zip::MemberRoom>& rooms, const std::filesystem::path& work,
    const std::function<bool(const std::vector<std::string>&)>& wanted,
    const std::function<std::string(const std::vector<std::string>&)>& shownAs = {});

}  // namespace tz::arc::pkunzip
