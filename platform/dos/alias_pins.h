// The aliases one process's DOS view holds that a fresh listing would not give, handed to the
// programs it starts so that their listings give the same names.
//
// The text: a first line "tazle-aliases 1", then for each directory a line
// "D <device> <inode> <path>" followed by its pins, one "P <DOS name> <host name>" a line. The
// path and the host name have '%', blanks, control characters and DEL written %XX (two hex
// digits); the DOS name stands as it is. Lines that do not hold to this are left out.
#pragma once

#include "dos/dos_names.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tz::dos {

inline constexpr char kAliasesVariable[] = "TAZLE_ALIASES";           // the text itself
inline constexpr char kAliasesFileVariable[] = "TAZLE_ALIASES_FILE";  // a private file that holds it
inline constexpr std::size_t kMaxAliasesInEnvironment = 64 * 1024;    // more goes in the file
inline constexpr std::size_t kMaxAliasesText = 32u << 20;             // read no further
inline constexpr std::size_t kMaxAliasPins = 400000;                  // in all directories
inline constexpr std::size_t kMaxAliasPinsLine = 16 * 1024;

// The pins of one directory, for the directory of this device and inode at that path.
struct PinnedDirectory {
    std::string path;  // absolute and normal
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::vector<AliasPin> pins;
};

std::string formatAliasPins(const std::vector<PinnedDirectory>& directories);

// The directories and pins that the text holds; malformed lines are left out, and so are a
// directory given again, a pin for a host name or a DOS name (without regard to case) that its
// directory has already, a DOS name that is not valid, and a host name that is no single name in
// its directory (empty, ".", "..", holding '/', longer than 255 bytes). A text that does not
// start with the first line holds nothing.
std::vector<PinnedDirectory> parseAliasPins(std::string_view text);

}  // namespace tz::dos
