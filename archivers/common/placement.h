// Puts extracted files in place under a target directory, all or nothing.
//
// The files are first extracted into a private work directory inside the target and noted here
// (add, addDirectory), which checks that each can go where it belongs. commit() then asks before
// an existing file is replaced (unless told not to), keeps newer files when only newer ones are
// wanted, makes the directories and moves the files in; when one step fails it takes every
// earlier step back, so the target is as it was. Replaced files are kept in the work directory
// until the end.
//
// Nothing is written outside the target or through a symbolic link: every directory below the
// target is opened without following links, and a file takes the place of a name by rename,
// never by writing into what stands there (a hard link to a file elsewhere stays untouched).
// A name that was free when the questions were asked and is taken when the file comes is asked
// about then. Names are compared as the directory compares them: without regard to case on a
// file system that holds them so. A few directories are held open at a time, however many the
// archive has.
#pragma once

#include <ctime>
#include <filesystem>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "common/ask.h"
#include "common/dos_view.h"
#include "common/exit_status.h"
#include "common/fd.h"

namespace tz::arc {

struct PlaceRules {
    bool overwrite = false;  // replace existing files without asking
    bool newerOnly = false;  // replace only files older than the member
};

// A finished plain file in the work directory, as the program that made or looked at it knows
// it: its permission bits as they are, and its time. A file may also have no name yet: `fd` is
// then an unnamed file (O_TMPFILE) made in the work directory, which the placer takes over,
// and `path` the free name there that it gets should it have to wait under a name. A small
// file may wait in memory instead: `contents` holds it whole, and it is written only where it
// goes, when the placer commits (`path` is still a free name of the work directory).
struct ExtractedFile {
    std::filesystem::path path;
    unsigned mode = 0;
    std::time_t modified = 0;
    int fd = -1;
    std::optional<std::string> contents;
};

// How much of an extraction may wait in memory: small files are then written once, where they
// go, instead of made in the work directory and named again.
class MemoryBudget {
public:
    static constexpr std::uint64_t kLargestFile = 64 * 1024;
    static constexpr std::uint64_t kTotal = 64 * 1024 * 1024;

    // Whether a file of `size` bytes may wait in memory; its share is taken when it may.
    bool take(std::uint64_t size) {
        if (size > kLargestFile || size > left_)
            return false;
        left_ -= size;
        return true;
    }

private:
    std::uint64_t left_ = kTotal;
};

// Whether unnamed files can be given a name here (through /proc/self/fd).
bool canNameUnnamedFiles();

// How many extracted files may wait open for their names: half of the descriptors the process
// may have (the limit raised as far as it goes), the rest left for directories and the like.
std::size_t unnamedBudget();

// A file in the work directory that one extracted member is written into.
struct WorkFile {
    Fd fd{-1};
    bool unnamed = false;  // it has no name yet
};

// The files of the work directory that extracted members are written into: without a name while
// the descriptors' share lasts (each then waits open for its one name, where it goes), else under
// the name given.
class WorkFiles {
public:
    explicit WorkFiles(int dir);

    // A file for the next member, made with `mode`; its descriptor is -1, errno set, when none
    // can be made.
    WorkFile open(const std::string& name, unsigned mode);
    // Gives the written `file` the member's time; then gives back the descriptor of an unnamed
    // file, to wait open, or closes a named one and gives -1. Throws std::system_error when the
    // close fails (a write the file system put off).
    static int finish(WorkFile file, std::time_t modified);

private:
    int dir_;
    std::size_t unnamedLeft_;
};

class StandingNames;

class Placer {
public:
    // `work` is the private directory inside the target that holds the extracted files.
    Placer(std::filesystem::path target, std::filesystem::path work, const DosView& view, Asker& asker,
           const char* program, PlaceRules rules);
    ~Placer();
    Placer(const Placer&) = delete;
    Placer& operator=(const Placer&) = delete;

    // Notes `extracted` (a finished plain file in the work directory, its time set) for
    // target/parts...; it is placed with its permissions less the umask. Throws
    // Failure(FileError) when it cannot go there: its name leads outside the target or is too
    // long, or a file, a directory or a symbolic link stands where a directory or it must go.
    void add(const std::filesystem::path& extracted, const std::vector<std::string>& parts);
    // The same for a file whose kind, permissions and time the caller has at hand; an unnamed
    // file's descriptor is the placer's from here on, also when this throws.
    void add(ExtractedFile extracted, std::vector<std::string> parts);
    // Notes target/parts... as a directory to make; throws as add() does.
    void addDirectory(const std::vector<std::string>& parts);

    // Asks, then makes the directories and moves the files in. Throws Failure, the target put
    // back as it was, when a step fails.
    void commit();

    unsigned written() const { return written_; }
    unsigned skipped() const { return skipped_; }
    // The files kept because the answer was no or none, as shown in the questions.
    const std::vector<std::string>& notOverwritten() const { return notOverwritten_; }

    // The last line of the run: how many files were extracted and skipped, and which were not
    // overwritten.
    std::string summary() const;
    // Ok, or NotOverwritten when the user kept a file.
    ExitStatus status() const;

private:
    struct Item {
        std::filesystem::path source;  // empty for a directory
        std::vector<std::string> parts;
        std::time_t modified = 0;
        bool chosen = false;                  // a file to move in, after the questions
        bool there = false;                   // something stood at its name when the questions were asked
        int fd = -1;                          // an unnamed file, owned
        std::optional<std::string> contents;  // a file waiting in memory
        unsigned mode = 0;                    // its permissions, the umask off
    };

    void check(const std::vector<std::string>& parts, bool directory);
    // The parts as the target tells names apart, where that differs from the parts themselves:
    // case-folded in a directory blind to case.
    std::optional<std::vector<std::string>> foldedParts(const std::vector<std::string>& parts);
    // Whether `item` replaces a file of time `existing`: -n and the answers decide; a file kept is
    // counted and said.
    bool replaces(Item& item, std::time_t existing);
    void note(ExtractedFile extracted, std::vector<std::string> parts);  // after check
    void decide();
    bool overwrites(const std::string& shown);  // asks unless an earlier answer or -o decides
    std::filesystem::path hostPath(const std::vector<std::string>& parts, std::size_t count) const;
    [[noreturn]] void refuse(const std::vector<std::string>& parts, const std::string& why) const;

    std::filesystem::path target_, work_;
    const DosView& view_;
    Asker& asker_;
    const char* program_;
    PlaceRules rules_;
    unsigned umask_ = 022;
    std::size_t nameMax_;
    std::unique_ptr<StandingNames> standing_;
    std::vector<Item> items_;
    std::unordered_map<std::string, bool> planned_;  // relative path -> is a directory
    unsigned written_ = 0, skipped_ = 0;
    std::vector<std::string> notOverwritten_;
    bool overwriteAll_ = false, overwriteNone_ = false;  // "all" or "none" was answered
};

// How a directory tells names apart: byte for byte, without regard to case, or it cannot be told
// (nothing in it to try).
enum class CaseRule { Exact, Blind, Unsure };
// Known by the file system's kind, a case-folding flag on the directory, or else by looking up
// a name that stands there in the other case.
CaseRule caseRuleOf(int directory);
// A name as a file system blind to case compares it: each character in its lower case.
std::string caseFolded(const std::string& name);
// For tests: every directory is taken as blind to case.
void treatEveryDirectoryAsCaseBlind(bool blind);

// The longest name a file in `directory` can have, in bytes.
std::size_t longestName(const std::filesystem::path& directory);

// The parts of a stored member path that may be used below a target: empty parts and "."
// dropped; nothing at all when a part is "..".
std::vector<std::string> safeParts(const std::string& storedPath);

}  // namespace tz::arc
