// DOS names: the 8.3 rule for a name in the system's character set.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tz::dos {

inline constexpr std::size_t kMaxBaseLength = 8;
inline constexpr std::size_t kMaxExtensionLength = 3;

// A character DOS takes in a name: letters, digits, the marks ! # $ % & ' ( ) - @ ^ _ ` { } ~
// and the characters of the upper half that the set assigns (the no-break space excepted).
bool isDosNameChar(char c);

// A name of 1 to 8 characters and an optional extension of 1 to 3, all of them DOS name
// characters, either case; "." and ".." are not names.
bool isValidDosName(std::string_view name);

// One entry of a host directory as the DOS view shows it.
struct DosDirEntry {
    std::string dosName;    // in the system's character set
    std::string hostName;   // the host's own name (bytes, normally UTF-8)
    bool isDirectory = false;
};

// The entries of a host directory under their DOS names ("." and ".." left out), in the order
// of their host names. Empty when the directory cannot be read.
std::vector<DosDirEntry> listDosDirectory(const std::filesystem::path& hostDir);

// The entry of the host directory that the DOS name `dosName` names: an exact match first,
// otherwise one without regard to case.
std::optional<DosDirEntry> findDosEntry(const std::filesystem::path& hostDir, std::string_view dosName);

// The DOS name of the entry `hostName` of the host directory; for a name that is not there, the
// name itself when it is a valid DOS name in the character set.
std::optional<std::string> dosNameOf(const std::filesystem::path& hostDir, std::string_view hostName);

}  // namespace tz::dos
