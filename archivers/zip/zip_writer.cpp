#include "zip/zip_writer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <limits>
#include <stdexcept>
#include <system_error>

#include "common/fd.h"

namespace tz::arc::zip {
namespace {

constexpr std::size_t kChunk = 1 << 16;
constexpr std::size_t kStoredAtMost = 1 << 15;
constexpr std::uint16_t kMadeBy = 0x031E;  // Unix, version 3.0
constexpr std::uint16_t kNeedsDeflate = 20;
constexpr std::uint16_t kNeedsStore = 10;
constexpr std::uint16_t kTimeTag = 0x5455;   // "UT"
constexpr std::uint16_t kOwnerTag = 0x7875;  // "ux"
constexpr std::size_t kLocalExtra = 4 + 9 + 4 + 11;
constexpr std::size_t kCentralExtra = 4 + 5 + 4 + 11;

[[noreturn]] void throwErrno(const char* what) {
    throw std::system_error(errno, std::generic_category(), what);
}

class Bytes {
public:
    Bytes& u16(std::uint32_t v) {
        out_.push_back(static_cast<std::uint8_t>(v));
        out_.push_back(static_cast<std::uint8_t>(v >> 8));
        return *this;
    }
    Bytes& u32(std::uint32_t v) { return u16(v & 0xFFFF).u16(v >> 16); }
    Bytes& u8(std::uint8_t v) {
        out_.push_back(v);
        return *this;
    }
    Bytes& text(const std::string& s) {
        out_.insert(out_.end(), s.begin(), s.end());
        return *this;
    }
    std::vector<std::uint8_t>& out() { return out_; }

private:
    std::vector<std::uint8_t> out_;
};

// The DOS date and time of `t` in local time, odd seconds rounded up (as zip does).
std::uint32_t dosTime(std::time_t t) {
    t = (t + 1) & ~std::time_t{1};
    struct tm local {};
    if (::localtime_r(&t, &local) == nullptr || local.tm_year < 80)
        return (1 << 21) | (1 << 16);  // 1980-01-01
    const auto date =
        static_cast<std::uint32_t>(((local.tm_year - 80) << 9) | ((local.tm_mon + 1) << 5) | local.tm_mday);
    const auto time = static_cast<std::uint32_t>((local.tm_hour << 11) | (local.tm_min << 5) | (local.tm_sec / 2));
    return (date << 16) | time;
}

// Text unless a byte that text never holds turns up; nothing at all is no text.
bool looksLikeText(const std::uint8_t* data, std::size_t size) {
    bool textual = false;
    for (std::size_t i = 0; i < size; ++i) {
        const std::uint8_t c = data[i];
        if (c <= 6 || (c >= 14 && c <= 25) || (c >= 28 && c <= 31))
            return false;
        if (c == 9 || c == 10 || c == 13 || c >= 32)
            textual = true;
    }
    return textual;
}

// zip's percentage of what compression saved, in whole numbers.
unsigned savedPercent(std::uint64_t size, std::uint64_t packed) {
    if (size > 0xFFFFFF) {
        size = (size + 0x80) >> 8;
        packed = (packed + 0x80) >> 8;
    }
    const std::uint64_t p = size > packed ? ((200 * (size - packed) / size) + 1) / 2 : 0;
    return static_cast<unsigned>(std::min<std::uint64_t>(p, 100));
}

void ownerField(Bytes& b, const PreparedZipMember& m) {
    b.u16(kOwnerTag)
        .u16(11)
        .u8(1)
        .u8(4)
        .u32(static_cast<std::uint32_t>(m.uid))
        .u8(4)
        .u32(static_cast<std::uint32_t>(m.gid));
}

}  // namespace

std::uint64_t zipOverhead(std::size_t nameSize) {
    return 30 + 46 + 2 * static_cast<std::uint64_t>(nameSize) + kLocalExtra + kCentralExtra;
}

PreparedZipMember prepareZipMember(const std::filesystem::path& file, std::string name,
                                   const std::function<void()>& checkpoint) {
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        throwErrno("open file");
    PreparedZipMember m;
    m.name = std::move(name);
    std::vector<std::uint8_t> contents;
    try {
        struct stat st {};
        if (::fstat(fd, &st) != 0)
            throwErrno("read file");
        m.modified = st.st_mtime;
        m.accessed = st.st_atime;
        m.mode = st.st_mode;
        m.uid = st.st_uid;
        m.gid = st.st_gid;
        if (S_ISREG(st.st_mode) && st.st_size > 0)
            contents.reserve(static_cast<std::size_t>(st.st_size) + 1);
        for (;;) {
            if (checkpoint)
                checkpoint();
            const std::size_t at = contents.size();
            contents.resize(at + kChunk);
            const ssize_t n = ::read(fd, contents.data() + at, kChunk);
            if (n < 0 && errno == EINTR) {
                contents.resize(at);
                continue;
            }
            if (n < 0)
                throwErrno("read file");
            contents.resize(at + static_cast<std::size_t>(n));
            if (n == 0)
                break;
        }
    } catch (...) {
        ::close(fd);
        throw;
    }
    ::close(fd);
    if (contents.size() >= std::numeric_limits<std::uint32_t>::max())
        throw std::length_error("file too large for the ZIP writer");

    m.size = contents.size();
    m.text = looksLikeText(contents.data(), contents.size());
    m.crc = static_cast<std::uint32_t>(::crc32_z(0, contents.data(), contents.size()));
    if (!contents.empty()) {
        z_stream z{};
        if (::deflateInit2(&z, 6, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
            throw std::bad_alloc();
        std::vector<std::uint8_t> packed(::deflateBound(&z, static_cast<uLong>(contents.size())));
        z.next_in = contents.data();
        z.avail_in = static_cast<uInt>(contents.size());
        z.next_out = packed.data();
        z.avail_out = static_cast<uInt>(packed.size());
        const int status = ::deflate(&z, Z_FINISH);
        const std::size_t packedSize = z.total_out;
        ::deflateEnd(&z);
        if (status != Z_STREAM_END)
            throw std::runtime_error("deflate failed");
        // As zip: stored only what deflate leaves no smaller and what fits in its first block.
        if (packedSize < contents.size() || contents.size() > kStoredAtMost) {
            packed.resize(packedSize);
            m.deflated = true;
            m.data = std::move(packed);
            return m;
        }
    }
    m.data = std::move(contents);
    return m;
}

std::string zipVerdict(const PreparedZipMember& m) {
    if (!m.deflated)
        return "stored 0%";
    return "deflated " + std::to_string(savedPercent(m.size, m.data.size())) + "%";
}

void ZipWriter::write(const std::uint8_t* data, std::size_t size) {
    if (!writeFully(fd_, data, size))
        throwErrno("write archive");
    offset_ += size;
}

void ZipWriter::write(const std::vector<std::uint8_t>& bytes) {
    write(bytes.data(), bytes.size());
}

void ZipWriter::add(const PreparedZipMember& m) {
    if (entries_ >= 0xFFFF || offset_ + zipOverhead(m.name.size()) + m.data.size() >= 0xFFFFFFFFu)
        throw std::length_error("archive too large for the ZIP writer");
    const std::uint16_t needs = m.deflated ? kNeedsDeflate : kNeedsStore;
    const std::uint16_t method = m.deflated ? 8 : 0;
    const std::uint32_t when = dosTime(m.modified);
    const auto packed = static_cast<std::uint32_t>(m.data.size());
    const auto size = static_cast<std::uint32_t>(m.size);
    const auto localAt = static_cast<std::uint32_t>(offset_);

    Bytes local;
    local.u32(0x04034B50).u16(needs).u16(0).u16(method).u32(when).u32(m.crc).u32(packed).u32(size);
    local.u16(static_cast<std::uint32_t>(m.name.size())).u16(kLocalExtra).text(m.name);
    local.u16(kTimeTag)
        .u16(9)
        .u8(3)
        .u32(static_cast<std::uint32_t>(m.modified))
        .u32(static_cast<std::uint32_t>(m.accessed));
    ownerField(local, m);
    write(local.out());
    write(m.data);

    const std::uint32_t dosAttributes = (m.mode & S_IWUSR) ? 0 : 1;
    Bytes central;
    central.u32(0x02014B50).u16(kMadeBy).u16(needs).u16(0).u16(method).u32(when).u32(m.crc).u32(packed).u32(size);
    central.u16(static_cast<std::uint32_t>(m.name.size())).u16(kCentralExtra).u16(0).u16(0).u16(m.text ? 1 : 0);
    central.u32((static_cast<std::uint32_t>(m.mode) << 16) | dosAttributes).u32(localAt).text(m.name);
    central.u16(kTimeTag).u16(5).u8(3).u32(static_cast<std::uint32_t>(m.modified));
    ownerField(central, m);
    central_.insert(central_.end(), central.out().begin(), central.out().end());
    ++entries_;
}

void ZipWriter::finish() {
    if (offset_ + central_.size() + 22 >= 0xFFFFFFFFu)
        throw std::length_error("archive too large for the ZIP writer");
    const auto centralAt = static_cast<std::uint32_t>(offset_);
    write(central_);
    Bytes end;
    end.u32(0x06054B50)
        .u16(0)
        .u16(0)
        .u16(static_cast<std::uint32_t>(entries_))
        .u16(static_cast<std::uint32_t>(entries_));
    end.u32(static_cast<std::uint32_t>(central_.size())).u32(centralAt).u16(0);
    write(end.out());
}

}  // namespace tz::arc::zip
