// Member headers of an LHA archive as this writer makes them: level 1, the Unix flavour
// (OS id 'U'), with the directory, the permissions and the exact time in extended headers.
#pragma once

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

namespace tz::arc::lha {

inline constexpr char kMethodStored[] = "-lh0-";
inline constexpr char kMethodLh5[] = "-lh5-";

struct MemberHeader {
    std::string method = kMethodLh5;  // five characters
    std::uint32_t compressedSize = 0;
    std::uint32_t originalSize = 0;
    std::time_t modified = 0;
    std::uint16_t crc = 0;
    std::optional<std::uint16_t> unixMode;  // st_mode, type bits included
    std::string directory;                  // "" or "dir/sub/" with '/' separators
    std::string name;                       // the file name, no separator
};

// The header bytes, extended headers included. Throws std::invalid_argument for a header
// that the format cannot hold (a method not of five characters, a name or directory with a
// separator in the wrong place, or one too long for an extended header).
std::vector<std::uint8_t> encodeLevel1Header(const MemberHeader& header);

// The MS-DOS date and time (local time; date in the high word) for a time stamp. Times
// before 1980 become 1980-01-01 00:00:00, after 2107 the last moment of 2107.
std::uint32_t toDosDateTime(std::time_t when);

}  // namespace tz::arc::lha
