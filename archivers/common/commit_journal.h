// The journal of a commit: before each step that changes the target (a directory made, a user's
// file set aside, one of ours placed), a line saying so is appended to a file of the work
// directory, with what it takes to undo the step safely; the end of the commit is marked too.
// A run killed in the middle of its commit leaves the journal behind, and the next run in that
// directory replays it backwards (replayJournal), so the target is as it was before. The end of
// the commit is marked, and so is a take-back done in full by the run itself (nothing is then
// left to undo: an inode it names may be another file's by then).
//
// Each record is stored, before its step, into a shared mapping of the file (or, where there is
// none, written with one write(2)): a record cut short by the kill names a step that never began
// and is ignored. No fsync: the journal
// guards against a killed process, not against a lost disk.
//
// Undo never removes what is not ours. A placed file or a made directory is removed only while
// the inode recorded for it still stands at its name; for a file, also its birth time or, where
// the file system keeps none, its generation (so an inode number given again to a new file of the
// user's is told apart). A file written from memory has an inode only once it is made (O_EXCL), so its record comes in
// two: the intent (with the time before the create), then, right after the create and before any byte is written, the
// inode. An intent without its inode removes only an empty plain file of one link, changed no earlier than the intent:
// what the create made and nothing else. A directory is made the same way.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <ctime>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "common/fd.h"

namespace tz::arc {

// The journal's name in the work directory, and the directory there that holds the user's
// files set aside.
inline constexpr char kJournalName[] = "journal";
inline constexpr char kSetAsideDirectory[] = "replaced";

// Who a plain file is: its inode, and what tells a later file given the same inode apart (its
// birth time where the file system keeps one, else its generation; neither: 0).
struct FileIdentity {
    ino_t inode = 0;
    std::uint64_t birth = 0;  // nanoseconds since the epoch
    unsigned generation = 0;
};

// Who the open file `fd` is, in one system call where the file system keeps birth times;
// nullopt (errno set) when it cannot be told.
std::optional<FileIdentity> identityOf(int fd);
// Who the file `name` in `dir` is (a link not followed): its inode, and its birth time where kept.
std::optional<FileIdentity> identityAt(int dir, const std::string& name);

class CommitJournal {
public:
    // Makes the journal in the work directory `workDir` (an open directory). Throws Failure.
    // `shownWork` gives the work directory as messages name it, when one does.
    CommitJournal(int workDir, std::function<std::string()> shownWork);
    CommitJournal(int workDir, const std::string& shownWork)
        : CommitJournal(workDir, [shownWork] { return shownWork; }) {}

    // `key` is the path relative to the target, with '/'.
    void makingDirectory(const std::string& key);
    void madeDirectory(const std::string& key, ino_t inode);
    // The user's file `inode` at `key` goes to `name`: in the work directory's set-aside
    // directory, or (`beside`) in the same directory as `key`.
    void settingAside(const std::string& key, ino_t inode, bool beside, const std::string& name);
    // Our file `who` takes the name `key` (link or rename).
    void placing(const std::string& key, const FileIdentity& who);
    // A file is made at `key` from memory; then made(), with who it is, before it is written.
    void writing(const std::string& key);
    void made(const std::string& key, const FileIdentity& who);
    // writing() for several files to come, in one write: each intent still precedes its create,
    // and an intent whose file is never made names a free name (its rule removes nothing else).
    void writingAll(const std::vector<std::string>& keys);
    // A copy is made under the hidden name `part` beside `key`, to be renamed to it (placing()).
    void copying(const std::string& key, const std::string& part);
    // Every step is done: what is set aside is to be dropped.
    void finished();
    // Every step is taken back: nothing is left to undo.
    void takenBack();

    ~CommitJournal();
    CommitJournal(const CommitJournal&) = delete;
    CommitJournal& operator=(const CommitJournal&) = delete;

private:
    static constexpr std::size_t kFirstRoom = 256 * 1024;

    void append(std::string line);
    bool roomFor(std::size_t size);  // false: no mapping, records are written one by one

    Fd fd_;
    std::function<std::string()> shownWork_;
    char* map_ = nullptr;
    std::size_t mapped_ = 0;  // bytes of the file mapped (and made room for on the disk)
    std::size_t used_ = 0;    // bytes of records
    bool mappable_ = true;
};

// What a replay did.
struct Replayed {
    bool finished = false;                // the journal said the commit was done
    unsigned putBack = 0;                 // the user's files put back at their names
    unsigned removed = 0;                 // our files and directories taken out of the target
    unsigned dropped = 0;                 // set-aside files dropped (the commit was done)
    std::vector<std::string> notPutBack;  // keys of set-aside files that could not go back
    bool unreadable = false;              // a record in the middle was no record: nothing was undone
    // Everything that needed undoing is undone: the work directory may go.
    bool clean() const { return notPutBack.empty() && !unreadable; }
};

// Replays the journal of the work directory `workDir` (open) inside the target `targetDir`
// (open) backwards: our placed files and made directories removed, the set-aside files put back;
// or, when the commit was done, the set-aside files dropped. Links are never followed.
Replayed replayJournal(int targetDir, int workDir);

// A hidden name beside a target's files that only the placer makes: the copy of a file across
// file systems, and a set-aside file that cannot reach the work directory.
inline constexpr char kBesidePrefix[] = ".tazle-";

}  // namespace tz::arc
