#include "pkunzip/pkunzip.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <libdeflate.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>
#include <limits>
#include <optional>
#include <set>
#include <system_error>
#include <unordered_set>

#include "common/ask.h"
#include "common/dos_listing.h"
#include "common/dos_view.h"
#include "common/fd.h"
#include "common/path_parts.h"
#include "common/placement.h"
#include "common/process.h"
#include "common/program.h"
#include "common/stop_signals.h"
#include "common/temp_dir.h"
#include "common/terminal_text.h"
#include "dos/cp1252.h"
#include "pkunzip/pkunzip_options.h"
#include "pkunzip/plain_unpack.h"
#include "zip/info_zip.h"
#include "zip/zip_directory.h"

namespace tz::arc::pkunzip {
namespace fs = std::filesystem;
namespace {

constexpr char kProgram[] = "pkunzip";

// Where a member lands below the target: its stored path with -d, its name alone without.
std::vector<std::string> landing(const Options& options, std::vector<std::string> parts) {
    if (!options.createDirectories && !parts.empty())
        parts.erase(parts.begin(), parts.end() - 1);
    return parts;
}

// Masks pick a member by the DOS name it gets where it lands.
bool wanted(const Options& options, const PathsDosView& names, const std::vector<std::string>& landed) {
    if (options.masks.empty())
        return true;
    return std::any_of(options.masks.begin(), options.masks.end(),
                       [&](const std::string& mask) { return names.picksName(mask, landed); });
}

// Part by part, as paths compare.
bool byPath(const Unpacked& a, const Unpacked& b) {
    return a.parts < b.parts;
}

fs::file_type typeOf(mode_t mode) {
    if (S_ISREG(mode))
        return fs::file_type::regular;
    if (S_ISDIR(mode))
        return fs::file_type::directory;
    if (S_ISLNK(mode))
        return fs::file_type::symlink;
    return fs::file_type::unknown;
}

// Adds what stands below the open directory `dir` (at `relative`) to `entries`; a look at each
// entry by the directory's descriptor, links neither followed nor resolved.
void walkInto(int dir, const std::vector<std::string>& relative, std::vector<Unpacked>& entries) {
    DIR* stream = ::fdopendir(dir);
    if (stream == nullptr) {
        ::close(dir);
        return;
    }
    std::vector<std::string> below;
    while (const dirent* entry = ::readdir(stream)) {
        const std::string_view name = entry->d_name;
        if (name == "." || name == "..")
            continue;
        struct stat st {};
        Unpacked found{relative, fs::file_type::unknown};
        found.parts.emplace_back(name);
        if (::fstatat(dir, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0) {
            found.type = typeOf(st.st_mode);
            found.mode = static_cast<unsigned>(st.st_mode & 07777);
            found.modified = st.st_mtime;
            found.size = static_cast<std::uint64_t>(st.st_size);
        }
        if (found.type == fs::file_type::directory)
            below.emplace_back(name);
        entries.push_back(std::move(found));
    }
    for (const auto& name : below) {
        const int fd = ::openat(dir, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd >= 0) {
            std::vector<std::string> inside = relative;
            inside.push_back(name);
            walkInto(fd, inside, entries);
        }
    }
    ::closedir(stream);
}

// The extracted tree, files and directories, in a stable order. Links are neither followed nor
// resolved: each entry is what stands at its own name.
std::vector<Unpacked> walk(const fs::path& root) {
    std::vector<Unpacked> entries;
    const int fd = ::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd >= 0)
        walkInto(fd, {}, entries);
    std::sort(entries.begin(), entries.end(), byPath);
    return entries;
}

constexpr std::uint16_t kStored = 0;
constexpr std::uint16_t kDeflated = 8;
constexpr std::uint16_t kFlagDataDescriptor = 0x0008;
// Deflate options, sizes after the data, UTF-8 names: nothing else is plain.
constexpr std::uint16_t kPlainFlags = 0x0006 | kFlagDataDescriptor | 0x0800;
constexpr std::uint8_t kUnixHost = 3;

// A stored name that unzip would write as it stands: printable ASCII, relative, no drive, no
// empty, "." or ".." part, each part short enough for the target.
bool isPlainName(const std::string& name, bool directory, std::size_t nameMax) {
    if (name.empty() || name.front() == '/')
        return false;
    for (const char c : name)
        if (c < 0x20 || c > 0x7E || c == '\\' || c == ':')
            return false;
    std::string_view rest = name;
    if (directory)
        rest.remove_suffix(1);
    std::size_t start = 0;
    while (true) {
        const std::size_t slash = rest.find('/', start);
        const std::string_view part = rest.substr(start, slash == std::string_view::npos ? slash : slash - start);
        if (part.empty() || part == "." || part == ".." || part.size() > nameMax)
            return false;
        if (slash == std::string_view::npos)
            return true;
        start = slash + 1;
    }
}

}  // namespace

bool isPlain(const std::vector<zip::ZipEntry>& members, std::size_t nameMax) {
    if (members.empty())
        return false;
    std::unordered_set<std::string> files, directories;
    for (const auto& m : members) {
        if (m.encrypted || (m.flags & ~kPlainFlags) != 0 || m.zip64 || m.isSymlink || m.diskStart != 0)
            return false;
        if (m.method != kDeflated && !(m.method == kStored && m.size == m.compressedSize))
            return false;
        if (!isPlainName(m.name, m.isDirectory, nameMax))
            return false;
        const std::string path = m.isDirectory ? m.name.substr(0, m.name.size() - 1) : m.name;
        if (!(m.isDirectory ? directories : files).insert(path).second && !m.isDirectory)
            return false;
        for (std::size_t slash = path.find('/'); slash != std::string::npos; slash = path.find('/', slash + 1))
            directories.insert(path.substr(0, slash));
    }
    return std::none_of(files.begin(), files.end(), [&](const auto& f) { return directories.count(f) > 0; });
}

namespace {

class Inflater {
public:
    Inflater() { ready_ = ::inflateInit2(&stream_, -MAX_WBITS) == Z_OK; }
    ~Inflater() {
        if (ready_)
            ::inflateEnd(&stream_);
    }
    Inflater(const Inflater&) = delete;
    Inflater& operator=(const Inflater&) = delete;
    // Ready for the next member's data.
    bool reset() { return ready_ && ::inflateReset(&stream_) == Z_OK; }
    z_stream& stream() { return stream_; }

private:
    z_stream stream_{};
    bool ready_ = false;
};

// libdeflate's decompressor, for members inflated in one go.
class WholeInflater {
public:
    WholeInflater() : decompressor_(::libdeflate_alloc_decompressor()) {}
    ~WholeInflater() { ::libdeflate_free_decompressor(decompressor_); }
    WholeInflater(const WholeInflater&) = delete;
    WholeInflater& operator=(const WholeInflater&) = delete;
    libdeflate_decompressor* get() const { return decompressor_; }

private:
    libdeflate_decompressor* decompressor_;
};

// The archive read through one window: the members of a plain archive lie one after the other,
// so most of them are already in it. A read that does not follow on from the window takes only
// a page more than it needs, so that members listed out of order cost no more than a read each.
class ArchiveWindow {
public:
    static constexpr std::size_t kSize = 512 * 1024;
    static constexpr std::size_t kJump = 4096;

    ArchiveWindow(int fd, std::uint64_t size) : fd_(fd), size_(size), buffer_(kSize) {}
    std::uint64_t size() const { return size_; }
    int fd() const { return fd_; }

    // The `n` bytes at `at` (n at most kSize); nothing when the file has not that many.
    const unsigned char* bytes(std::uint64_t at, std::size_t n) {
        if (n > kSize || at > size_ || n > size_ - at)
            return nullptr;
        if (at < at_ || at - at_ + n > held_) {
            const bool follows = at >= at_ && at - at_ <= held_;
            const std::size_t span = follows ? kSize : std::min(kSize, n + kJump);
            const auto want = static_cast<std::size_t>(std::min<std::uint64_t>(span, size_ - at));
            at_ = at;
            held_ = readFullyAt(fd_, buffer_.data(), want, at);
            if (held_ < n)
                return nullptr;
        }
        return buffer_.data() + (at - at_);
    }

private:
    int fd_;
    std::uint64_t size_;
    std::vector<unsigned char> buffer_;
    std::uint64_t at_ = 0;
    std::size_t held_ = 0;
};

// Where a member's data goes: an open file, or memory; and how far it has come.
struct Output {
    int fd = -1;
    std::string* memory = nullptr;
    Progress* progress = nullptr;

    bool write(const unsigned char* data, std::size_t size) const {
        if (memory == nullptr)
            return writeFully(fd, data, size);
        memory->append(reinterpret_cast<const char*>(data), size);
        return true;
    }
};

// What the members of one archive share as they are unpacked.
struct MemberReader {
    ArchiveWindow& archive;
    Inflater& inflater;
    std::vector<unsigned char>& unpacked;  // inflated data on its way out
    WholeInflater& whole;
    std::vector<unsigned char>& packed;    // a large member's data, read at once
    std::vector<unsigned char>& inflated;  // a member inflated at once, on its way to a file
};

// Members up to this size (both sizes) are inflated in one go by libdeflate; larger ones
// stream through zlib.
constexpr std::uint64_t kWholeInflateLimit = 256ull << 20;
// How the streaming path takes a member's data.
constexpr std::size_t kChunk = 64 * 1024;

[[noreturn]] void refuseDamaged(const std::string& why) {
    throw Failure(ExitStatus::DamagedArchive, "the archive is damaged: " + why + " (nothing was extracted)");
}

// A mapping of part of a file, unmapped when it goes; data() is null where the system maps none.
class Mapped {
public:
    // `length` bytes of `fd` from `at`, to read.
    Mapped(int fd, std::uint64_t at, std::size_t length) {
        const auto page = static_cast<std::uint64_t>(::sysconf(_SC_PAGESIZE));
        const std::uint64_t start = at / page * page;
        map(fd, start, static_cast<std::size_t>(at - start) + length, PROT_READ, MAP_PRIVATE);
        if (map_ != nullptr)
            data_ = map_ + (at - start);
    }
    // The whole of the empty file `fd`, made `length` bytes long, to write (shared: what is stored
    // goes to the file). Its room on the disk is taken first: a store into the mapping cannot then
    // meet a full disk (which would end the program by SIGBUS, not with a message).
    Mapped(int fd, std::size_t length) {
        if (::fallocate(fd, 0, 0, static_cast<off_t>(length)) != 0)
            return;
        map(fd, 0, length, PROT_READ | PROT_WRITE, MAP_SHARED);
        data_ = map_;
    }
    ~Mapped() {
        if (map_ != nullptr)
            ::munmap(map_, length_);
    }
    Mapped(const Mapped&) = delete;
    Mapped& operator=(const Mapped&) = delete;
    unsigned char* data() const { return data_; }

private:
    void map(int fd, std::uint64_t start, std::size_t length, int protection, int flags) {
        void* mapped = ::mmap(nullptr, length, protection, flags, fd, static_cast<off_t>(start));
        if (mapped == MAP_FAILED)
            return;
        map_ = static_cast<unsigned char*>(mapped);
        length_ = length;
    }

    unsigned char* map_ = nullptr;
    unsigned char* data_ = nullptr;
    std::size_t length_ = 0;
};

// From this size on, a member's data are read through a mapping of the archive and a file is
// inflated straight into a mapping of itself: no buffer of the member's size is made and filled.
constexpr std::size_t kMappedFrom = 8u << 20;

// A deflated member whose sizes are given, inflated in one go into a buffer of its size (the
// file's contents where it waits in memory). As on the streaming path, the data must end
// within their last 64 KiB and a member that would inflate past its size is refused.
bool inflateWhole(MemberReader& reader, const zip::ZipEntry& m, std::uint64_t dataAt, const Output& out) {
    const auto inSize = static_cast<std::size_t>(m.compressedSize);
    const auto size = static_cast<std::size_t>(m.size);
    const unsigned char* in = nullptr;
    std::optional<Mapped> packed;
    if (inSize <= ArchiveWindow::kSize) {
        in = reader.archive.bytes(dataAt, inSize);
    } else if (inSize >= kMappedFrom && dataAt + inSize <= reader.archive.size() &&
               (packed.emplace(reader.archive.fd(), dataAt, inSize), packed->data() != nullptr)) {
        in = packed->data();
    } else {
        packed.reset();
        reader.packed.resize(inSize);
        if (readFullyAt(reader.archive.fd(), reader.packed.data(), inSize, dataAt) == inSize)
            in = reader.packed.data();
    }
    if (in == nullptr)
        return false;
    unsigned char* into = nullptr;
    std::optional<Mapped> file;
    if (out.memory != nullptr) {
        out.memory->resize(size);
        into = reinterpret_cast<unsigned char*>(out.memory->data());
    } else if (size >= kMappedFrom && (file.emplace(out.fd, size), file->data() != nullptr)) {
        into = file->data();
    } else {
        file.reset();
        reader.inflated.resize(size);
        into = reader.inflated.data();
    }
    std::size_t used = 0, produced = 0;
    const libdeflate_result rc =
        ::libdeflate_deflate_decompress_ex(reader.whole.get(), in, inSize, into, size, &used, &produced);
    // More than the directory says: damaged, or a bomb; nothing is written.
    if (rc == LIBDEFLATE_INSUFFICIENT_SPACE)
        refuseDamaged("member " + m.name + " inflates past its size");
    const std::size_t lastChunk = inSize == 0 ? 0 : (inSize - 1) / kChunk * kChunk;
    if (rc != LIBDEFLATE_SUCCESS || produced != size || used <= lastChunk)
        return false;
    if (::libdeflate_crc32(0, into, size) != m.crc)
        return false;
    if (out.memory == nullptr && !file && !writeFully(out.fd, into, size))
        return false;
    if (out.progress)
        out.progress->update(size);
    return true;
}

// Writes a member's data to `out`; false when it is damaged, cut short or cannot be written.
// Throws Failure(DamagedArchive) when its data run past its room or inflate past its size.
bool unpackMember(MemberReader& reader, const zip::ZipEntry& m, const zip::MemberRoom& room, const Output& out) {
    ArchiveWindow& archive = reader.archive;
    const unsigned char* header = archive.bytes(m.localHeaderAt, zip::kLocalHeaderSize);
    const auto local = header ? zip::parseLocalHeader(header, m.localHeaderAt) : std::nullopt;
    if (!local || local->nameLength != m.name.size())
        return false;
    if ((local->flags & kFlagDataDescriptor) == 0 &&
        (local->compressedSize != m.compressedSize || local->size != m.size))
        return false;
    if (local->dataAt > room.end || m.compressedSize > room.end - local->dataAt) {
        if (room.next)
            refuseDamaged("members " + m.name + " and " + room.next->name + " overlap");
        refuseDamaged("member " + m.name + " runs into the central directory");
    }

    if (m.method == kDeflated && m.size > 0 && m.size <= kWholeInflateLimit && m.compressedSize <= kWholeInflateLimit)
        return inflateWhole(reader, m, local->dataAt, out);
    std::vector<unsigned char>& unpacked = reader.unpacked;
    if (m.method == kDeflated && !reader.inflater.reset())
        return false;
    z_stream& z = reader.inflater.stream();
    uLong crc = ::crc32(0L, Z_NULL, 0);
    std::uint64_t at = local->dataAt, left = m.compressedSize, written = 0;
    bool ended = m.method == kStored;
    static unsigned char nothing = 0;
    do {
        const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(left, kChunk));
        const unsigned char* in = want == 0 ? &nothing : archive.bytes(at, want);
        if (in == nullptr)
            return false;
        at += want;
        left -= want;
        if (m.method == kStored) {
            crc = ::crc32(crc, in, static_cast<uInt>(want));
            if (!out.write(in, want))
                return false;
            written += want;
            if (out.progress)
                out.progress->update(written);
            continue;
        }
        z.next_in = const_cast<unsigned char*>(in);  // zlib only reads it
        z.avail_in = static_cast<uInt>(want);
        do {
            z.next_out = unpacked.data();
            z.avail_out = static_cast<uInt>(unpacked.size());
            const int rc = ::inflate(&z, Z_NO_FLUSH);
            if (rc != Z_OK && rc != Z_STREAM_END && rc != Z_BUF_ERROR)
                return false;
            const std::size_t produced = unpacked.size() - z.avail_out;
            // More than the directory says: damaged, or a bomb; nothing more is written.
            if (produced > m.size - written)
                refuseDamaged("member " + m.name + " inflates past its size");
            crc = ::crc32(crc, unpacked.data(), static_cast<uInt>(produced));
            if (!out.write(unpacked.data(), produced))
                return false;
            written += produced;
            if (out.progress)
                out.progress->update(written);
            if (rc == Z_STREAM_END) {
                ended = true;
                break;
            }
            if (rc == Z_BUF_ERROR && produced == 0)
                break;
        } while (z.avail_in > 0 || z.avail_out == 0);
    } while (left > 0 && !ended);
    return ended && left == 0 && written == m.size && crc == m.crc;
}

}  // namespace

std::optional<std::vector<Unpacked>> unpackPlain(
    const fs::path& archive, const std::vector<zip::ZipEntry>& members, const std::vector<zip::MemberRoom>& rooms,
    const fs::path& work, const std::function<bool(const std::vector<std::string>&)>& wanted,
    const std::function<std::string(const std::vector<std::string>&)>& shownAs) {
    const Fd in(::open(archive.c_str(), O_RDONLY | O_CLOEXEC));
    const Fd workDir(::open(work.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    struct stat st {};
    if (in.get() < 0 || workDir.get() < 0 || ::fstat(in.get(), &st) != 0)
        return std::nullopt;
    ArchiveWindow window(in.get(), static_cast<std::uint64_t>(st.st_size));
    Inflater inflater;
    std::vector<unsigned char> unpacked(64 * 1024);
    WholeInflater whole;
    std::vector<unsigned char> packed, inflated;
    MemberReader reader{window, inflater, unpacked, whole, packed, inflated};
    const mode_t mask = ::umask(0);
    ::umask(mask);
    // Small files wait in memory, then files without a name, within their shares; the rest
    // under a name.
    MemoryBudget memory;
    WorkFiles files(workDir.get());

    std::vector<Unpacked> entries;
    std::set<std::vector<std::string>> directories;
    unsigned serial = 0;
    for (std::size_t i = 0; i < members.size(); ++i) {
        const zip::ZipEntry& m = members[i];
        throwIfStoppedLately();
        std::vector<std::string> parts = safeParts(m.name);
        for (std::size_t n = 1; n < parts.size(); ++n)
            directories.emplace(parts.begin(), parts.begin() + static_cast<std::ptrdiff_t>(n));
        if (m.isDirectory) {
            directories.insert(parts);
            continue;
        }
        if (!wanted(parts))
            continue;
        const bool unixMode = m.madeByHost == kUnixHost && (m.externalAttributes >> 16) != 0;
        // Made with the member's permissions, so that the system takes the umask off.
        const mode_t mode = unixMode ? ((m.externalAttributes >> 16) & 0777) : 0666;
        const std::string name = std::to_string(++serial);
        Unpacked entry{std::move(parts), fs::file_type::regular, static_cast<unsigned>(mode & ~mask), m.modified,
                       fs::path(work.native() + '/' + name)};
        if (memory.take(m.size)) {
            std::string& contents = entry.contents.emplace();
            contents.reserve(static_cast<std::size_t>(m.size));
            if (!unpackMember(reader, m, rooms[i], Output{-1, &contents}))
                return std::nullopt;
            entries.push_back(std::move(entry));
            continue;
        }
        WorkFile out = files.open(name, mode);
        if (out.fd.get() < 0)
            return std::nullopt;
        {
            Progress progress(m.size, [&] {
                return std::string(m.method == kStored ? "  Extracting: " : "  Inflating: ") +
                       (shownAs ? shownAs(entry.parts) : m.name);
            });
            if (!unpackMember(reader, m, rooms[i], Output{out.fd.get(), nullptr, &progress}))
                return std::nullopt;
        }
        try {
            entry.file = Fd(WorkFiles::finish(std::move(out), m.modified));
        } catch (const std::system_error&) {
            return std::nullopt;
        }
        entries.push_back(std::move(entry));
    }
    for (const auto& d : directories) entries.push_back(Unpacked{d, fs::file_type::directory});
    std::sort(entries.begin(), entries.end(), byPath);
    return entries;
}

namespace {
// A file of the archive whose name is also that of a directory in it (one of its own, or one on
// the way to another member), among the members unzip extracts; unzip could not make both.
std::optional<std::string> fileWhereADirectoryIs(const std::vector<zip::ZipEntry>& members,
                                                 const std::set<std::string>& leftOut) {
    std::unordered_set<std::string> directories;
    for (const auto& m : members) {
        const auto parts = safeParts(m.name);
        if (parts.empty() || leftOut.count(m.name) > 0)
            continue;
        for (std::size_t n = 1; n < parts.size(); ++n)
            directories.insert(joinedPath({parts.begin(), parts.begin() + static_cast<std::ptrdiff_t>(n)}));
        if (m.isDirectory)
            directories.insert(joinedPath(parts));
    }
    for (const auto& m : members)
        if (!m.isDirectory && leftOut.count(m.name) == 0 && directories.count(joinedPath(safeParts(m.name))) > 0)
            return m.name;
    return std::nullopt;
}

// Lets unzip extract the archive into `unpacked` (made here, inside `work`) and lists what it wrote.
// unzip's lines are not shown: its results are told in our words, its members by `shown`.
std::vector<Unpacked> unzipInto(const fs::path& unpacked, const fs::path& work, const fs::path& archive,
                                const std::vector<zip::ZipEntry>& members, const Options& options,
                                std::ptrdiff_t scrambled, const std::set<std::string>& leftOut,
                                const std::string& shownTarget, const zip::ShownName& shown,
                                const std::string& unsupported) {
    if (::mkdir(unpacked.c_str(), 0700) != 0) {
        const int err = errno;
        throw Failure(statusForErrno(err), "cannot write in " + shownTarget + ": " + std::strerror(err));
    }
    ProcessOptions run;
    run.workingDirectory = unpacked;  // unzip's names stay short
    run.password = options.password;
    run.maxPasswordAnswers = static_cast<unsigned>(3 * scrambled + 2);
    // -o: the work directory holds nothing of the user's, and no question is ever asked (its
    // input is at its end from the start as well).
    const fs::path plainName = zip::literalArchiveName(archive, work, shownTarget);
    std::vector<std::string> argv{"unzip", "-q", "-o", plainName.string()};
    if (!leftOut.empty()) {
        argv.push_back("-x");
        for (const auto& name : leftOut) argv.push_back(zip::literalPattern(name));
    }
    // A large member shows how far it has come by the size of the file unzip writes, one member
    // after the other in the directory's order.
    struct Large {
        fs::path written;
        std::uint64_t size;
        std::string name;
    };
    std::vector<Large> large;
    for (const auto& m : members) {
        const auto parts = safeParts(m.name);
        if (!m.isDirectory && !m.isSymlink && Progress::showsFor(m.size) && !parts.empty() &&
            leftOut.count(m.name) == 0)
            large.push_back({unpacked / joinedPath(partsWithoutControls(parts)), m.size, m.name});
    }
    std::size_t current = 0;
    std::optional<Progress> progress;
    const auto tick = [&] {
        while (current < large.size()) {
            struct stat st {};
            if (::lstat(large[current].written.c_str(), &st) != 0)
                return;  // not begun
            const auto size = static_cast<std::uint64_t>(st.st_size);
            if (size >= large[current].size) {
                progress.reset();
                ++current;
                continue;
            }
            if (!progress)
                progress.emplace(large[current].size, [&] {
                    const auto it = shown(large[current].name);
                    return "  Inflating: " + (it ? *it : large[current].name);
                });
            progress->update(size);
            return;
        }
    };
    if (!large.empty())
        run.onTick = tick;
    const ProcessResult result = runProcess(argv, run);
    progress.reset();
    const zip::Outcome outcome = zip::unzipOutcome(result, shown, unsupported);
    if (outcome.status != ExitStatus::Ok)
        throw Failure(outcome.status, outcome.message + " (nothing was extracted)");
    const auto says = [&](zip::UnzipSays what) {
        return std::any_of(result.lines.begin(), result.lines.end(),
                           [&](const std::string& line) { return zip::readUnzipLine(line).says == what; });
    };
    if (says(zip::UnzipSays::Empty))
        warn(kProgram, "the archive holds no files");
    const auto other = std::count_if(result.lines.begin(), result.lines.end(), [](const std::string& line) {
        return zip::readUnzipLine(line).says == zip::UnzipSays::Other;
    });
    if (other > 0)
        warn(kProgram, "unzip gave " + std::to_string(other) + " more message(s), not shown");
    return walk(unpacked);
}

}  // namespace

ExitStatus run(const Command& command) {
    Options options = parseCommand(command.words);
    // A test takes every member out into a private directory of its own, which goes after.
    std::optional<TempDir> tested;
    if (options.test) {
        tested.emplace(fs::temp_directory_path(), ".pkunzip-");
        options.createDirectories = true;
        options.overwrite = true;
        options.masks.clear();
    }
    const DosView view = DosView::fromEnvironment();

    const std::string archiveDos = withDefaultExtension(options.archive, ".ZIP");
    const std::string shownArchive = tz::dos::cp1252ToUtf8Lossy(archiveDos);
    const auto archive = view.map(archiveDos);
    if (!archive || !archive->exists || archive->isDirectory)
        throw Failure(ExitStatus::ArchiveNotFound, "archive " + shownArchive + " not found");

    fs::path target = tested ? tested->path() : view.currentHostDir();
    if (options.target) {
        const auto mapped = view.map(*options.target);
        if (!mapped || !mapped->exists || !mapped->isDirectory)
            throw Failure(ExitStatus::FileError,
                          "target directory " + tz::dos::cp1252ToUtf8Lossy(*options.target) + " not found");
        target = mapped->host;
    }

    const zip::ZipArchive zipArchive = zip::readZipArchive(archive->host, shownArchive);
    const auto& members = zipArchive.entries;
    // Members that overlap (a bomb) or lie outside the archive are refused before anything is
    // written. The offsets of a split archive count from its own part.
    const bool oneDisk = std::none_of(members.begin(), members.end(), [](const auto& m) { return m.diskStart != 0; });
    const std::vector<zip::MemberRoom> rooms = oneDisk ? zip::memberRooms(zipArchive) : std::vector<zip::MemberRoom>{};
    const auto scrambled = std::count_if(members.begin(), members.end(), [](const auto& m) { return m.encrypted; });
    if (scrambled > 0 && !options.password)
        throw Failure(ExitStatus::BadPassword, "archive " + shownArchive + " is scrambled: give its password with -s");

    // The DOS names where the members land, for the masks (without masks every member is wanted).
    std::vector<std::vector<std::string>> landings;
    if (!options.masks.empty())
        for (const auto& m : members)
            if (!m.isDirectory)
                landings.push_back(landing(options, partsWithoutControls(safeParts(m.name))));
    const PathsDosView names(landings);

    // Members unzip leaves out: links, which are never extracted, names no file can have here, and
    // names that keep nothing without their control characters.
    const std::size_t nameMax = longestName(target);
    std::set<std::string> leftOut;
    unsigned matched = 0;
    for (const auto& m : members) {
        const auto parts = safeParts(m.name);
        const bool tooLong = std::any_of(parts.begin(), parts.end(), [&](const auto& p) { return p.size() > nameMax; });
        if (!m.isSymlink && !tooLong && !parts.empty() && mayHoldControls(m.name) &&
            partsWithoutControls(parts).empty()) {
            leftOut.insert(m.name);
            if (!m.isDirectory && options.masks.empty())
                warn(kProgram, "skipped " + m.name + ": nothing is left of its name without its control characters");
            continue;
        }
        if (!m.isSymlink && !tooLong)
            continue;
        leftOut.insert(m.name);
        if (m.isDirectory || !wanted(options, names, landing(options, partsWithoutControls(parts))))
            continue;
        if (!m.isSymlink)
            throw Failure(ExitStatus::FileError,
                          "cannot extract " + m.name + ": the name is too long (nothing was extracted)");
        warn(kProgram, "skipped symbolic link " + m.name);
        ++matched;
    }

    say(options.test ? "Testing " + shownArchive : "Extracting from " + shownArchive + " to " + view.show(target));
    cleanUpStoppedRuns(target, view, kProgram);
    TempDir work(target, ".pkunzip-", view.show(target));
    const fs::path unpacked = work.path() / "files";
    // A plain archive is written under its stored names, which `names` holds already.
    std::optional<std::vector<Unpacked>> unpackedHere;
    if (isPlain(members, nameMax))
        unpackedHere = unpackPlain(
            archive->host, members, rooms, work.path(),
            [&](const std::vector<std::string>& parts) { return wanted(options, names, landing(options, parts)); },
            [&](const std::vector<std::string>& parts) {
                return view.show(target / joinedPath(landing(options, partsWithoutControls(parts))));
            });
    std::vector<Unpacked> entries;
    if (unpackedHere) {
        entries = std::move(*unpackedHere);
    } else {
        if (const auto both = fileWhereADirectoryIs(members, leftOut))
            throw Failure(
                ExitStatus::FileError,
                "cannot extract " + *both + ": a directory of the archive has that name (nothing was extracted)");
        // unzip names a member by its stored name, or as it writes it; looked up only for a
        // message, so a large archive costs nothing here.
        const auto shownMember = [&](const zip::ZipEntry& m) {
            return view.show(target / joinedPath(landing(options, partsWithoutControls(safeParts(m.name)))));
        };
        const zip::ShownName shown = [&](std::string_view name) -> std::optional<std::string> {
            for (const auto& m : members) {
                const auto parts = safeParts(m.name);
                if (m.isDirectory || partsWithoutControls(parts).empty())
                    continue;
                for (const auto& spelt : {m.name, joinedPath(parts), joinedPath(partsWithoutControls(parts))})
                    if (name == spelt || name == escapeControls(spelt))  // as unzip prints it, too
                        return shownMember(m);
            }
            return std::nullopt;
        };
        std::string unsupported;  // the first member of a method unzip has not
        for (const auto& m : members)
            if (!m.isDirectory && leftOut.count(m.name) == 0 && !zip::unzipHasMethod(m.method) &&
                !partsWithoutControls(safeParts(m.name)).empty()) {
                unsupported = shownMember(m);
                break;
            }
        entries = unzipInto(unpacked, work.path(), archive->host, members, options, scrambled, leftOut,
                            view.show(target), shown, unsupported);
        // No more than the directory gives: unzip writes a member out whatever size it claims.
        std::uint64_t declared = 0, unzipped = 0;
        for (const auto& m : members)
            declared += std::min(m.size, std::numeric_limits<std::uint64_t>::max() - declared);
        for (const auto& entry : entries)
            if (entry.type == fs::file_type::regular)
                unzipped += entry.size;
        if (unzipped > declared)
            refuseDamaged("its members come out larger than its directory says");
        // unzip skips a member it cannot unscramble; any that did not come out means a wrong password.
        if (scrambled > 0) {
            std::unordered_set<std::string> cameOut;
            for (const auto& entry : entries) cameOut.insert(joinedPath(partsWithoutControls(entry.parts)));
            for (const auto& m : members) {
                const auto parts = safeParts(m.name);
                if (!m.encrypted || m.isDirectory || leftOut.count(m.name) > 0 || parts.empty())
                    continue;
                if (cameOut.count(joinedPath(partsWithoutControls(parts))) == 0)
                    throw Failure(ExitStatus::BadPassword,
                                  "wrong password for the scrambled files (nothing was extracted)");
            }
        }
    }

    if (options.test) {
        // Every member came out whole, its CRC checked: nothing is placed.
        const auto files = std::count_if(entries.begin(), entries.end(),
                                         [](const Unpacked& e) { return e.type == fs::file_type::regular; });
        say("No errors: every member of " + shownArchive + " is whole (" + std::to_string(files) + " file(s) tested)");
        return ExitStatus::Ok;
    }
    Asker asker;
    Placer placer(target, work.path(), view, asker, kProgram, {options.overwrite, options.newerOnly});
    // What unzip wrote joins the view the masks see, should its names differ from the stored ones.
    std::optional<PathsDosView> unzippedNames;
    if (!unpackedHere) {
        if (!options.masks.empty())
            for (const auto& entry : entries)
                if (entry.type != fs::file_type::directory)
                    landings.push_back(landing(options, partsWithoutControls(entry.parts)));
        unzippedNames.emplace(landings);
    }
    const PathsDosView& placedNames = unzippedNames ? *unzippedNames : names;
    for (auto& entry : entries) {
        const std::vector<std::string>& parts = entry.parts;  // as stored, or as unzip wrote them
        // Written without the controls unzip leaves in (the C1 ones).
        const std::vector<std::string> onDisk = partsWithoutControls(parts);
        if (onDisk.empty())
            continue;
        if (entry.type == fs::file_type::directory) {
            if (options.createDirectories && options.masks.empty())
                placer.addDirectory(onDisk);
            continue;
        }
        std::vector<std::string> landed = landing(options, onDisk);
        if (!wanted(options, placedNames, landed))
            continue;
        ++matched;
        if (entry.type == fs::file_type::symlink) {
            warn(kProgram, "skipped symbolic link " + joinedPath(parts));
            continue;
        }
        if (entry.type != fs::file_type::regular) {
            warn(kProgram, "skipped " + joinedPath(parts) + ": not a plain file");
            continue;
        }
        fs::path source = entry.source.empty() ? unpacked / joinedPath(parts) : std::move(entry.source);
        placer.add(ExtractedFile{std::move(source), entry.mode, entry.modified, entry.file.release(),
                                 std::move(entry.contents)},
                   std::move(landed));
    }
    placer.commit();

    say(placer.summary());
    if (matched == 0)
        return ExitStatus::NothingToDo;
    return placer.status();
}

}  // namespace tz::arc::pkunzip
