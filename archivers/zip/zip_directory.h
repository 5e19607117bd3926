// The central directory of a ZIP archive: what Info-ZIP's programs give no machine-readable
// listing of. Only reading; zip and unzip do the real work.
#pragma once

#include <cstdint>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

namespace tz::arc::zip {

struct ZipEntry {
    std::string name;  // as stored, '/' separated
    std::time_t modified = 0;
    bool exactTime = false;  // from the extended time field; otherwise the DOS time (2 s steps)
    std::uint64_t size = 0;
    std::uint64_t compressedSize = 0;
    bool encrypted = false;
    bool isDirectory = false;
    bool isSymlink = false;  // Unix attributes that say "symbolic link"
};

// Throws Failure(DamagedArchive) for a file that is not a ZIP archive or is cut short, and
// Failure(FileError) when it cannot be read.
std::vector<ZipEntry> readZipDirectory(const std::filesystem::path& archive);

// Seconds since the epoch for a DOS date and time in local time.
std::time_t fromDosDateTime(std::uint16_t date, std::uint16_t time);

}  // namespace tz::arc::zip
