// The central directory of a ZIP archive: what Info-ZIP's programs give no machine-readable
// listing of. Only reading; zip and unzip do the real work.
#pragma once

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <optional>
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
    bool isSymlink = false;    // Unix attributes that say "symbolic link"
    std::uint16_t method = 0;  // 0 stored, 8 deflated, others
    std::uint16_t flags = 0;   // general purpose bits
    std::uint32_t crc = 0;
    std::uint64_t localHeaderAt = 0;
    std::uint32_t externalAttributes = 0;
    std::uint8_t madeByHost = 0;  // 3 for Unix: permission bits in the attributes' high half
    bool zip64 = false;           // a size or offset stood in the Zip64 extra field
    std::uint16_t diskStart = 0;  // the part of a split archive where it starts
};

// Where a member's data starts and what its local header says of it.
struct LocalHeader {
    std::uint64_t dataAt = 0;
    std::uint16_t nameLength = 0;
    std::uint16_t flags = 0;
    std::uint32_t compressedSize = 0, size = 0;
};

// The fixed part of a local header, before its name and extra field.
constexpr std::size_t kLocalHeaderSize = 30;

// Reads the local header at `at` from the open file `fd`; nothing when it is not a whole local
// header there.
std::optional<LocalHeader> readLocalHeader(int fd, std::uint64_t at);
// The same for the kLocalHeaderSize bytes at `h`, read from `at`.
std::optional<LocalHeader> parseLocalHeader(const std::uint8_t* h, std::uint64_t at);

// An archive's central directory, with where its parts lie in the file.
struct ZipArchive {
    std::vector<ZipEntry> entries;  // local header offsets count the bytes before the archive
    std::uint64_t dataStart = 0;    // bytes before the archive that no offset counts (a stub)
    std::uint64_t directoryAt = 0;  // where the central directory starts
};

// Throws Failure(DamagedArchive) for a file that is not a ZIP archive or is cut short, and
// Failure(FileError) when it cannot be read. Reads every entry of the directory, also where
// the count of the end record wrapped at 65,536; a stub before the archive whose bytes the
// offsets do not count moves every offset by its length, as unzip has it.
ZipArchive readZipArchive(const std::filesystem::path& archive);
// Its entries alone.
std::vector<ZipEntry> readZipDirectory(const std::filesystem::path& archive);

// The room of a member: its local header and data end by `end`, where the next member (in the
// file's order) or the central directory starts.
struct MemberRoom {
    std::uint64_t end = 0;
    const ZipEntry* next = nullptr;  // nullptr: the central directory
};

// The room of each entry, in the order of the entries. Throws Failure(DamagedArchive), naming
// the members, when a member's local header and data (at least the fixed header and the
// compressed size) overlap another's or do not lie between the data's start and the central
// directory. One sort of the offsets; no read.
std::vector<MemberRoom> memberRooms(const ZipArchive& archive);

// Seconds since the epoch for a DOS date and time in local time.
std::time_t fromDosDateTime(std::uint16_t date, std::uint16_t time);

}  // namespace tz::arc::zip
