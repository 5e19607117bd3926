// DOS names: the 8.3 rule for a name in the system's character set.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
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
//
// Every entry has a DOS name, unique in its directory without regard to case. A host name that is
// a valid DOS name in the character set keeps it; of several that differ only in case, the first
// in the host's byte order keeps it. Every other entry gets an alias: the first letters of the
// name (blanks, leading dots and inner dots dropped, a character the set or DOS cannot take
// written '_', upper case), "~" and the lowest number free in the directory, and the first three
// letters of its last extension. The names depend only on the directory's list of names, so they
// stay the same while that does not change; a kept listing keeps them as it changes
// (KeptDosNames, dos_directory.h).
struct DosDirEntry {
    std::string dosName;   // in the system's character set; never holds a blank
    std::string hostName;  // the host's own name (bytes, normally UTF-8)
    std::string longName;  // the host name in the character set, '?' for what it has no place for
    bool isDirectory = false;
    bool aliased = false;
};

// The entries of a host directory ("." and ".." left out), in the byte order of their host names.
// Empty when the directory cannot be read. Kept, and kept up to date, by the cache of
// dos_directory.h; these three are the ways in.
std::vector<DosDirEntry> listDosDirectory(const std::filesystem::path& hostDir);

// One name of a directory that may not be on disk (the members of an archive).
struct HostDirName {
    std::string name;
    bool isDirectory = false;
};

// The entries that listDosDirectory gives for a directory that holds exactly these names (in any
// order; a name given twice counts once).
std::vector<DosDirEntry> nameDosEntries(std::vector<HostDirName> names);

// A DOS name that a listing gives one host name, as another listing of the directory gave it;
// when that name is not there, the DOS name is given to no other.
struct AliasPin {
    std::string dosName;  // a valid DOS name, in the system's set
    std::string hostName;
};

// nameDosEntries with pins: each pin (the first for a host name and for a DOS name) gives its
// host name its DOS name, or keeps that unused when the host name is not there; the other names
// are named by the rule around them. Without pins the same as nameDosEntries.
std::vector<DosDirEntry> nameDosEntries(std::vector<HostDirName> names, const std::vector<AliasPin>& pins);

// The names of a kept listing as the directory changes: the names there keep their DOS names,
// names added take free numbers, and an alias once given stays its host name's (unused while
// that name is gone, its own again when it comes back) for as long as this lives.
class KeptDosNames {
public:
    // The names of `entries` as they were given (with the pins they were given by).
    KeptDosNames(const std::vector<DosDirEntry>& entries, const std::vector<AliasPin>& pins);
    ~KeptDosNames();
    KeptDosNames(const KeptDosNames&) = delete;
    KeptDosNames& operator=(const KeptDosNames&) = delete;

    // One name that is there (with whether it is a directory) or has gone (nullopt).
    using Change = std::pair<std::string, std::optional<bool>>;

    // `entries` (the listing these names were last given to) with `changes` (in byte order of
    // their names, one each) applied. A name left without a number is left out.
    std::vector<DosDirEntry> apply(const std::vector<DosDirEntry>& entries, const std::vector<Change>& changes);

    // The aliases kept for host names that are not there.
    std::vector<AliasPin> kept() const;
    std::size_t keptCount() const;

private:
    struct State;
    std::unique_ptr<State> state_;
};

// The pins that make nameDosEntries give the names of `entries` exactly the DOS names they have,
// `kept` (the aliases kept for names not there) first; empty where the rule alone gives them.
std::vector<AliasPin> pinsToKeep(const std::vector<DosDirEntry>& entries, std::vector<AliasPin> kept);

// The names of a host directory ("." and ".." left out), in no order.
std::vector<HostDirName> readHostNames(const std::filesystem::path& hostDir);

// The entry of `entries` that a typed name names, by the rule of findDosEntry; null for none.
const DosDirEntry* findDosEntryIn(const std::vector<DosDirEntry>& entries, std::string_view typed);

// The entry that a name typed in a DOS path names: its DOS name exactly, otherwise its DOS name
// without regard to case; failing both, its host name in the character set, exactly and then
// without regard to case (so a long name that a person types still finds its file).
std::optional<DosDirEntry> findDosEntry(const std::filesystem::path& hostDir, std::string_view typed);

// The DOS name of the entry `hostName` of the host directory; for a name that is not there, the
// name itself when it is a valid DOS name that no entry holds.
std::optional<std::string> dosNameOf(const std::filesystem::path& hostDir, std::string_view hostName);

// listDosDirectory, read from the disk every time.
std::vector<DosDirEntry> readDosDirectory(const std::filesystem::path& hostDir);

// The alias basis of a host name: the part before the "~" (at most 8 characters) and the
// extension (at most 3), both upper case.
struct AliasBasis {
    std::string base;
    std::string extension;
};
AliasBasis aliasBasis(std::string_view hostName);

}  // namespace tz::dos
