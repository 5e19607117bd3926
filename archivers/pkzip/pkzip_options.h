// The pkzip command line:
//   pkzip [-p] [-r] [-a|-i|-u] [-k|-o] [-es|-ex] [-xMASK]... [-sPASSWORD] ARCHIVE [MASK]...
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace tz::arc::pkzip {

enum class FilesMode { Add, AddChanged, Update };
enum class DateMode { Today, KeepArchiveDate, LatestFileDate };
enum class Compression { Default, Fast, Maximal };

struct Options {
    bool storePaths = false;
    bool recurse = false;
    FilesMode files = FilesMode::Add;
    DateMode date = DateMode::Today;
    Compression compression = Compression::Default;
    std::vector<std::string> excludes;
    std::optional<std::string> password;
    std::string archive;  // as given
    std::vector<std::string> includes;
};

// Throws Failure(BadSwitches) with a message that names the offending switch (a password
// shown as asterisks).
Options parseCommand(const std::vector<std::string>& words);

}  // namespace tz::arc::pkzip
