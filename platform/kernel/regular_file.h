// Reads a whole file that a person names on the command line (a script, a settings file), taking
// only a plain file of a bounded size: a directory, a pipe or a device is refused at once, without
// blocking on it and without reading it.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>

namespace tz {

struct FileReadError {
    bool missing = false;   // there is no such file
    std::string reason;     // why it was not read: "it is a directory", "it is larger than ..."
};

std::optional<std::string> readRegularFile(const std::filesystem::path& file, std::size_t maxBytes,
                                           FileReadError* error);

}  // namespace tz
