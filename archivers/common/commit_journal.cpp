#include "common/commit_journal.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <utility>

#include "common/exit_status.h"

namespace tz::arc {
namespace {

// The journal's text: one record a line, its fields parted by a blank; a name keeps every byte
// but those that would part it (blanks, line breaks, other controls, '%'), written %XX.
bool needsEscape(char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte <= 0x20 || byte == 0x7f || byte == '%';
}

// Appends `text` escaped to `out`: the runs between bytes to escape go in whole.
void appendEscaped(std::string& out, const std::string& text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    auto from = text.begin();
    for (auto at = std::find_if(from, text.end(), needsEscape); at != text.end();
         at = std::find_if(from, text.end(), needsEscape)) {
        out.append(from, at);
        const auto byte = static_cast<unsigned char>(*at);
        const char code[] = {'%', kHex[byte >> 4], kHex[byte & 15]};
        out.append(code, sizeof code);
        from = at + 1;
    }
    out.append(from, text.end());
}

std::string escaped(const std::string& text) {
    std::string out;
    out.reserve(text.size() + 16);
    appendEscaped(out, text);
    return out;
}

std::optional<std::string> unescaped(const std::string& text) {
    auto digit = [](char c) -> int {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        return -1;
    };
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out += text[i];
            continue;
        }
        if (i + 2 >= text.size())
            return std::nullopt;
        const int high = digit(text[i + 1]);
        const int low = digit(text[i + 2]);
        if (high < 0 || low < 0)
            return std::nullopt;
        out += static_cast<char>(high * 16 + low);
        i += 2;
    }
    return out;
}

std::string stampNow() {
    // The coarse clock is the one file times are taken from, so a file made after this moment
    // never has an earlier change time.
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME_COARSE, &now);
    char text[48];
    std::snprintf(text, sizeof text, "%lld.%09ld", static_cast<long long>(now.tv_sec), now.tv_nsec);
    return text;
}

// A relative path below the target: parts that are no "." or "..", none empty.
bool safeKey(const std::string& key) {
    if (key.empty())
        return false;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = std::min(key.find('/', start), key.size());
        const std::string part = key.substr(start, end - start);
        if (part.empty() || part == "." || part == ".." || part.find('\0') != std::string::npos)
            return false;
        if (end == key.size())
            return true;
        start = end + 1;
    }
}

bool safeName(const std::string& name) {
    return safeKey(name) && name.find('/') == std::string::npos;
}

// The generation of the open file `fd`'s inode; 0 where the file system keeps none.
unsigned generationOf(int fd) {
    int generation = 0;
    if (::ioctl(fd, FS_IOC_GETVERSION, &generation) != 0)
        return 0;
    return static_cast<unsigned>(generation);
}

std::uint64_t birthOf(const struct statx& sx) {
    return static_cast<std::uint64_t>(sx.stx_btime.tv_sec) * 1000000000ULL + sx.stx_btime.tv_nsec;
}

struct Record {
    char kind = 0;
    std::string key;
    ino_t inode = 0;
    unsigned generation = 0;
    std::uint64_t birth = 0;
    timespec stamp{};
    bool beside = false;
    std::string name;
};

std::vector<std::string> fieldsOf(const std::string& line) {
    std::vector<std::string> fields;
    std::size_t start = 0;
    while (start <= line.size()) {
        const std::size_t end = std::min(line.find(' ', start), line.size());
        fields.push_back(line.substr(start, end - start));
        start = end + 1;
    }
    return fields;
}

std::optional<unsigned long long> number(const std::string& text) {
    if (text.empty() || text.size() > 20)
        return std::nullopt;
    unsigned long long value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + static_cast<unsigned>(c - '0');
    }
    return value;
}

std::optional<timespec> stampOf(const std::string& text) {
    const std::size_t dot = text.find('.');
    if (dot == std::string::npos)
        return std::nullopt;
    const auto sec = number(text.substr(0, dot));
    const auto nsec = number(text.substr(dot + 1));
    if (!sec || !nsec || *nsec >= 1000000000ULL)
        return std::nullopt;
    timespec stamp{};
    stamp.tv_sec = static_cast<time_t>(*sec);
    stamp.tv_nsec = static_cast<long>(*nsec);
    return stamp;
}

std::optional<Record> parse(const std::string& line) {
    const auto fields = fieldsOf(line);
    if (fields.empty() || fields[0].size() != 1)
        return std::nullopt;
    Record r;
    r.kind = fields[0][0];
    if (r.kind == 'e' || r.kind == 'r')
        return fields.size() == 1 ? std::optional<Record>(r) : std::nullopt;
    if (fields.size() < 3)
        return std::nullopt;
    const auto key = unescaped(fields[1]);
    if (!key || !safeKey(*key))
        return std::nullopt;
    r.key = *key;
    switch (r.kind) {
        case 'd':
        case 'w': {
            const auto stamp = stampOf(fields[2]);
            if (fields.size() != 3 || !stamp)
                return std::nullopt;
            r.stamp = *stamp;
            return r;
        }
        case 'D': {
            const auto inode = number(fields[2]);
            if (fields.size() != 3 || !inode)
                return std::nullopt;
            r.inode = static_cast<ino_t>(*inode);
            return r;
        }
        case 'p': {
            // The inode, then "b" and the birth time, or the generation, or neither.
            const auto inode = number(fields[2]);
            const bool born = fields.size() == 4 && !fields[3].empty() && fields[3][0] == 'b';
            const auto mark = fields.size() == 4 ? number(born ? fields[3].substr(1) : fields[3])
                                                 : std::optional<unsigned long long>(0);
            if (fields.size() > 4 || !inode || !mark || (!born && *mark > 0xffffffffULL) || (born && *mark == 0))
                return std::nullopt;
            r.inode = static_cast<ino_t>(*inode);
            if (born)
                r.birth = *mark;
            else
                r.generation = static_cast<unsigned>(*mark);
            return r;
        }
        case 'c': {
            const auto part = unescaped(fields[2]);
            if (fields.size() != 3 || !part || !safeName(*part) || !part->starts_with(kBesidePrefix))
                return std::nullopt;
            r.name = *part;
            return r;
        }
        case 'k': {
            const auto inode = number(fields[2]);
            if (fields.size() != 5 || !inode || (fields[3] != "w" && fields[3] != "b"))
                return std::nullopt;
            const auto name = unescaped(fields[4]);
            r.inode = static_cast<ino_t>(*inode);
            r.beside = fields[3] == "b";
            if (!name || !safeName(*name) || (r.beside && !name->starts_with(kBesidePrefix)))
                return std::nullopt;
            r.name = *name;
            return r;
        }
        default:
            return std::nullopt;
    }
}

// The records of the journal; nothing when there is none. A last line without its line break
// was cut short by the kill, before its step began: it is left out.
std::optional<std::vector<Record>> readRecords(int workDir) {
    std::vector<Record> records;
    Fd fd(::openat(workDir, kJournalName, O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    if (fd.get() < 0)
        return errno == ENOENT ? std::optional(records) : std::nullopt;
    std::string text;
    char buffer[1 << 16];
    for (;;) {
        const ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return std::nullopt;
        if (n == 0)
            break;
        text.append(buffer, static_cast<std::size_t>(n));
    }
    // The journal is written through a mapping of room made ahead: what follows the last record
    // reads as zeros.
    if (const std::size_t zero = text.find('\0'); zero != std::string::npos)
        text.resize(zero);
    std::size_t start = 0;
    for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
        auto record = parse(text.substr(start, end - start));
        if (!record)
            return std::nullopt;
        records.push_back(std::move(*record));
    }
    return records;
}

// Whether the plain file `name` in `dir` is the one of the record: its inode, and its birth time
// or generation where the record has one. One whose generation cannot be told counts by its inode.
bool isFile(int dir, const std::string& name, const Record& r) {
    struct statx sx {};
    if (::statx(dir, name.c_str(), AT_SYMLINK_NOFOLLOW, STATX_TYPE | STATX_INO | STATX_BTIME, &sx) != 0 ||
        !S_ISREG(sx.stx_mode) || sx.stx_ino != r.inode)
        return false;
    if (r.birth != 0)
        return (sx.stx_mask & STATX_BTIME) != 0 && birthOf(sx) == r.birth;
    if (r.generation == 0)
        return true;
    const Fd fd(::openat(dir, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (fd.get() < 0)
        return true;
    const unsigned now = generationOf(fd.get());
    struct stat st {};
    return ::fstat(fd.get(), &st) == 0 && st.st_ino == r.inode && (now == 0 || now == r.generation);
}

bool notEarlier(const timespec& t, const timespec& than) {
    return t.tv_sec > than.tv_sec || (t.tv_sec == than.tv_sec && t.tv_nsec >= than.tv_nsec);
}

// The directories of keys, opened part by part from the target without following links; the
// last one is kept, as records in a row mostly share it.
class Directories {
public:
    explicit Directories(int target) : target_(target) {}

    // The open directory that holds `key`, and the last part; -1 when the way is not there.
    int parentOf(const std::string& key, std::string& name) {
        const std::size_t slash = key.rfind('/');
        name = slash == std::string::npos ? key : key.substr(slash + 1);
        const std::string parent = slash == std::string::npos ? std::string() : key.substr(0, slash);
        if (parent.empty())
            return target_;
        if (parent == lastKey_ && last_.get() >= 0)
            return last_.get();
        Fd dir(::openat(target_, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        std::size_t start = 0;
        while (dir.get() >= 0) {
            const std::size_t end = std::min(parent.find('/', start), parent.size());
            dir = Fd(::openat(dir.get(), parent.substr(start, end - start).c_str(),
                              O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
            if (end == parent.size())
                break;
            start = end + 1;
        }
        last_ = std::move(dir);
        lastKey_ = parent;
        return last_.get();
    }

    void forget() {
        last_ = Fd(-1);
        lastKey_.clear();
    }

private:
    int target_;
    Fd last_{-1};
    std::string lastKey_;
};

}  // namespace

CommitJournal::CommitJournal(int workDir, std::function<std::string()> shownWork)
    : fd_(::openat(workDir, kJournalName, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600)),
      shownWork_(std::move(shownWork)) {
    if (fd_.get() < 0) {
        const int err = errno;
        const ExitStatus status = statusForErrno(err);
        throw Failure(status, std::string(status == ExitStatus::DiskFull ? "the disk is full: " : "") +
                                  "cannot write in " + shownWork_() + ": " + std::strerror(err) +
                                  " (nothing was extracted)");
    }
}

CommitJournal::~CommitJournal() {
    if (mapped_ > 0)
        ::munmap(map_, mapped_);
}

bool CommitJournal::roomFor(std::size_t size) {
    if (used_ + size <= mapped_)
        return true;
    if (!mappable_)
        return false;
    // Room made on the disk first, so that a full disk is an error here and no SIGBUS later.
    std::size_t want = std::max<std::size_t>(mapped_ * 2, kFirstRoom);
    while (want < used_ + size) want *= 2;
    void* map = MAP_FAILED;
    if (::fallocate(fd_.get(), 0, 0, static_cast<off_t>(want)) == 0)
        map = mapped_ > 0 ? ::mremap(map_, mapped_, want, MREMAP_MAYMOVE)
                          : ::mmap(nullptr, want, PROT_READ | PROT_WRITE, MAP_SHARED, fd_.get(), 0);
    if (map == MAP_FAILED) {
        mappable_ = false;  // written record by record from here on
        return false;
    }
    map_ = static_cast<char*>(map);
    mapped_ = want;
    return true;
}

void CommitJournal::append(std::string line) {
    line += '\n';
    // A store into the shared mapping is in the file as soon as it is made, also for a process
    // killed right after: a record costs no system call. A record cut short by the kill lies at
    // the end, followed by zeros, and is ignored.
    if (roomFor(line.size())) {
        std::memcpy(map_ + used_, line.data(), line.size());
        used_ += line.size();
        return;
    }
    if (::lseek(fd_.get(), static_cast<off_t>(used_), SEEK_SET) >= 0 &&
        writeFully(fd_.get(), line.data(), line.size())) {
        used_ += line.size();
        return;
    }
    const int err = errno;
    const ExitStatus status = statusForErrno(err);
    throw Failure(status, std::string(status == ExitStatus::DiskFull ? "the disk is full: " : "") + "cannot write in " +
                              shownWork_() + ": " + std::strerror(err) + " (nothing was extracted)");
}

void CommitJournal::makingDirectory(const std::string& key) {
    append("d " + escaped(key) + " " + stampNow());
}

void CommitJournal::madeDirectory(const std::string& key, ino_t inode) {
    append("D " + escaped(key) + " " + std::to_string(inode));
}

void CommitJournal::settingAside(const std::string& key, ino_t inode, bool beside, const std::string& name) {
    append("k " + escaped(key) + " " + std::to_string(inode) + (beside ? " b " : " w ") + escaped(name));
}

void CommitJournal::placing(const std::string& key, const FileIdentity& who) {
    std::string line;
    line.reserve(key.size() + 64);
    line += "p ";
    appendEscaped(line, key);
    line += ' ';
    line += std::to_string(who.inode);
    if (who.birth != 0) {
        line += " b";
        line += std::to_string(who.birth);
    } else if (who.generation != 0) {
        line += ' ';
        line += std::to_string(who.generation);
    }
    append(std::move(line));
}

void CommitJournal::writing(const std::string& key) {
    append("w " + escaped(key) + " " + stampNow());
}

void CommitJournal::writingAll(const std::vector<std::string>& keys) {
    if (keys.empty())
        return;
    const std::string stamp = stampNow();
    std::string lines;
    lines.reserve(keys.size() * (keys.front().size() + stamp.size() + 8));
    for (const auto& key : keys) {
        if (!lines.empty())
            lines += '\n';
        lines += "w ";
        appendEscaped(lines, key);
        lines += ' ';
        lines += stamp;
    }
    append(std::move(lines));
}

void CommitJournal::made(const std::string& key, const FileIdentity& who) {
    placing(key, who);
}

std::optional<FileIdentity> identityAt(int dir, const std::string& name) {
    struct statx sx {};
    if (::statx(dir, name.c_str(), AT_SYMLINK_NOFOLLOW, STATX_INO | STATX_BTIME, &sx) != 0)
        return std::nullopt;
    FileIdentity who;
    who.inode = static_cast<ino_t>(sx.stx_ino);
    if ((sx.stx_mask & STATX_BTIME) != 0)
        who.birth = birthOf(sx);
    return who;
}

std::optional<FileIdentity> identityOf(int fd) {
    struct statx sx {};
    if (::statx(fd, "", AT_EMPTY_PATH, STATX_INO | STATX_BTIME, &sx) != 0)
        return std::nullopt;
    FileIdentity who;
    who.inode = static_cast<ino_t>(sx.stx_ino);
    if ((sx.stx_mask & STATX_BTIME) != 0)
        who.birth = birthOf(sx);
    if (who.birth == 0)
        who.generation = generationOf(fd);
    return who;
}

void CommitJournal::copying(const std::string& key, const std::string& part) {
    append("c " + escaped(key) + " " + escaped(part));
}

void CommitJournal::finished() {
    append("e");
}

void CommitJournal::takenBack() {
    append("r");
}

Replayed replayJournal(int targetDir, int workDir) {
    Replayed done;
    const auto records = readRecords(workDir);
    if (!records) {
        done.unreadable = true;
        return done;
    }
    for (const auto& r : *records) {
        done.finished = done.finished || r.kind == 'e';
        // Undone in full by the run itself: the inodes it names may be others' by now.
        if (r.kind == 'r')
            return done;
    }
    Fd setAside(::openat(workDir, kSetAsideDirectory, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    Directories dirs(targetDir);
    std::string name;
    for (std::size_t i = records->size(); i-- > 0;) {
        const Record& r = (*records)[i];
        // An intent whose made thing has its inode in the next record is undone by that one.
        const Record* next = i + 1 < records->size() ? &(*records)[i + 1] : nullptr;
        const bool resolved = next && next->key == r.key && next->kind == (r.kind == 'd' ? 'D' : 'p');
        if (r.kind == 'e' || (done.finished && r.kind != 'k'))
            continue;
        const int dir = dirs.parentOf(r.key, name);
        struct stat st {};
        switch (r.kind) {
            case 'p':
                if (dir >= 0 && isFile(dir, name, r) && ::unlinkat(dir, name.c_str(), 0) == 0)
                    ++done.removed;
                break;
            case 'w':
                // Unrecorded intent: only what the create made, an empty new file.
                if (!resolved && dir >= 0 && ::fstatat(dir, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
                    S_ISREG(st.st_mode) && st.st_size == 0 && st.st_nlink == 1 && notEarlier(st.st_ctim, r.stamp) &&
                    ::unlinkat(dir, name.c_str(), 0) == 0)
                    ++done.removed;
                break;
            case 'D':
            case 'd':
                // A directory goes only while empty; one the user filled since stays.
                if (dir >= 0 && !(r.kind == 'd' && resolved) &&
                    ::fstatat(dir, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode) &&
                    (r.kind == 'D' ? st.st_ino == r.inode : notEarlier(st.st_ctim, r.stamp)) &&
                    ::unlinkat(dir, name.c_str(), AT_REMOVEDIR) == 0)
                    dirs.forget();
                break;
            case 'c':
                if (dir >= 0 && ::fstatat(dir, r.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode))
                    ::unlinkat(dir, r.name.c_str(), 0);
                break;
            case 'k': {
                const int kept = r.beside ? dir : setAside.get();
                if (kept < 0 || ::fstatat(kept, r.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || st.st_ino != r.inode)
                    break;  // never set aside, or back already
                if (done.finished) {
                    if (::unlinkat(kept, r.name.c_str(), 0) == 0)
                        ++done.dropped;
                } else if (dir >= 0 && renameNoReplace(kept, r.name.c_str(), dir, name.c_str()) == 0) {
                    ++done.putBack;
                } else {
                    done.notPutBack.push_back(r.key);
                }
                break;
            }
            default:
                break;
        }
    }
    return done;
}

}  // namespace tz::arc
