// The replay of a commit's journal over any journal: it never leaves the target (not through
// ".." nor a symbolic link), never removes a file whose inode the journal does not name, and
// never throws.
#include "common/commit_journal.h"
#include "fuzz_support.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>

namespace {
namespace fs = std::filesystem;

struct Place {
    Place() {
        char pattern[] = "/tmp/tzjournal-fuzz-XXXXXX";
        if (::mkdtemp(pattern) == nullptr)
            std::abort();
        root = pattern;
        target = root / "t";
        work = target / ".pkunzip-x";
        outside = root / "o";
    }
    ~Place() { fs::remove_all(root); }

    // The target as each run starts: files and a directory of the user's, a link out, the work
    // directory with a set-aside file; and files outside.
    void reset() {
        fs::remove_all(root);
        fs::create_directories(target / "sub");
        fs::create_directories(work / tz::arc::kSetAsideDirectory);
        fs::create_directories(outside);
        for (const auto& p :
             {target / "a.txt", target / "sub" / "b.txt", outside / "o.txt", work / tz::arc::kSetAsideDirectory / "1"})
            std::ofstream(p) << p.filename().string();
        std::ofstream(target / "empty");
        fs::create_directory_symlink(outside, target / "out");
    }

    fs::path root, target, work, outside;
};

std::set<ino_t> inodesIn(const std::string& text) {
    std::set<ino_t> found;
    std::string number;
    for (const char c : text + ' ') {
        if (c >= '0' && c <= '9') {
            number += c;
        } else {
            if (!number.empty() && number.size() < 20)
                found.insert(static_cast<ino_t>(std::stoull(number)));
            number.clear();
        }
    }
    return found;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Place place;
    place.reset();
    const std::string journal(reinterpret_cast<const char*>(data), size);
    std::ofstream(place.work / tz::arc::kJournalName, std::ios::binary) << journal;
    std::map<fs::path, ino_t> before;  // every plain file, by its inode
    for (const auto& e : fs::recursive_directory_iterator(place.root)) {
        struct stat st {};
        if (::lstat(e.path().c_str(), &st) == 0 && S_ISREG(st.st_mode))
            before[e.path()] = st.st_ino;
    }

    const int targetFd = ::open(place.target.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const int workFd = ::open(place.work.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    try {
        tz::arc::replayJournal(targetFd, workFd);
    } catch (...) {
        FUZZ_CHECK(false, "the replay threw");
    }
    ::close(targetFd);
    ::close(workFd);

    FUZZ_CHECK(fs::exists(place.outside / "o.txt") && fs::is_symlink(place.target / "out"), "left the target");
    const std::set<ino_t> named = inodesIn(journal);
    for (const auto& [path, inode] : before) {
        if (fs::exists(fs::symlink_status(path)))
            continue;
        // Gone (or moved back from where it was set aside): named in the journal, or the empty
        // file an intent without its inode may take.
        FUZZ_CHECK(named.count(inode) > 0 || path.filename() == "empty",
                   "removed " + path.string() + " whose inode the journal does not name");
    }
    return 0;
}
