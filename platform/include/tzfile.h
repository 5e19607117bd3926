// Files that a person names (a script, a settings file): read whole only when plain and of a
// bounded size, and replaced whole so that a crash never leaves half a file.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace tz {

struct FileReadError {
    bool missing = false;  // there is no such file
    std::string reason;    // why it was not read: "it is a directory", "it is larger than ..."
};

// A directory, a pipe or a device is refused at once, without blocking on it and without reading it.
std::optional<std::string> readRegularFile(const std::filesystem::path& file, std::size_t maxBytes,
                                           FileReadError* error);

// Writes text to a new file beside `file` and renames it over `file`, which keeps its permissions;
// false, with the reason, when it cannot, and then `file` is as it was. A `file` that is a symbolic
// link stays one: the file it leads to (through any chain of links) is the one replaced, the new
// file written beside that one.
bool replaceFile(const std::filesystem::path& file, std::string_view text, std::string* error);

}  // namespace tz
