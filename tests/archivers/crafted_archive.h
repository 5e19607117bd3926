// Archives whose member names hold any bytes (controls, bytes that are no UTF-8), made for the
// extracting programs to meet: ZIP by Python's zipfile, LHA by the project's own writer.
#pragma once

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

namespace tz::arc::test {

struct CraftedMember {
    std::string name;
    std::string data;
    bool link = false;     // a symbolic link to `data`
    unsigned mode = 0644;  // of a file
};

enum class Format { Zip, Lha };
inline void PrintTo(Format f, std::ostream* os) {
    *os << (f == Format::Zip ? "ZIP" : "LHA");
}

// Writes the archive (files stored as they are); `scratch` is a directory for the pieces.
// Fails the running test when it cannot.
void writeCrafted(Format format, const std::filesystem::path& archive, const std::vector<CraftedMember>& members,
                  const std::filesystem::path& scratch);

}  // namespace tz::arc::test
