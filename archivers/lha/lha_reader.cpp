#include "lha/lha_reader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <system_error>
#include <utility>
#include <vector>

#include "common/fd.h"
#include "lha/crc16.h"

extern "C" {
#include <lhasa.h>
}

namespace tz::arc::lha {
namespace {

// How far into a file the first header may stand (a self-extracting stub before it).
constexpr std::uint64_t kFirstHeaderSearch = 1 << 16;

// What liblhasa decodes at once.
constexpr std::size_t kLhasaPiece = 1 << 16;

// liblhasa reads a few bytes at a time; the stream's descriptor is read through a buffer.
constexpr std::size_t kReadBufferSize = 1 << 16;

// The bytes from `at` to `end` are read but not yet handed out, so the descriptor's own position
// is ahead of liblhasa's by end - at.
struct BufferedInput {
    int fd = -1;
    std::vector<std::uint8_t> buffer;
    std::size_t at = 0;
    std::size_t end = 0;
};

ssize_t readSome(int fd, void* buf, size_t len) {
    for (;;) {
        const ssize_t n = ::read(fd, buf, len);
        if (n >= 0 || errno != EINTR)
            return n;
    }
}

// Fills buf as far as the file goes: the bytes held first, then whole reads.
int readCallback(void* handle, void* buf, size_t len) {
    auto& in = *static_cast<BufferedInput*>(handle);
    auto* out = static_cast<std::uint8_t*>(buf);
    std::size_t done = 0;
    while (done < len) {
        if (in.at == in.end) {
            // A request as large as the buffer goes straight to the file.
            const bool direct = len - done >= in.buffer.size();
            const ssize_t n =
                direct ? readSome(in.fd, out + done, len - done) : readSome(in.fd, in.buffer.data(), in.buffer.size());
            if (n < 0)
                return done > 0 ? static_cast<int>(done) : -1;
            if (n == 0)
                break;
            if (direct) {
                done += static_cast<std::size_t>(n);
                continue;
            }
            in.at = 0;
            in.end = static_cast<std::size_t>(n);
        }
        const std::size_t take = std::min(len - done, in.end - in.at);
        std::memcpy(out + done, in.buffer.data() + in.at, take);
        in.at += take;
        done += take;
    }
    return static_cast<int>(done);
}

int skipCallback(void* handle, size_t bytes) {
    auto& in = *static_cast<BufferedInput*>(handle);
    const std::size_t held = in.end - in.at;
    if (bytes <= held) {
        in.at += bytes;
        return 1;
    }
    in.at = in.end = 0;
    return ::lseek(in.fd, static_cast<off_t>(bytes - held), SEEK_CUR) >= 0 ? 1 : 0;
}

void closeCallback(void*) {}

const LHAInputStreamType kStreamType = {readCallback, skipCallback, closeCallback};

std::vector<std::uint8_t> readAt(int fd, std::uint64_t offset, std::size_t length) {
    std::vector<std::uint8_t> bytes(length);
    bytes.resize(readFullyAt(fd, bytes.data(), length, offset));
    return bytes;
}

}  // namespace

struct ArchiveReader::Lhasa {
    BufferedInput input;  // a second descriptor: liblhasa reads through it sequentially
    LHAInputStream* stream = nullptr;
    LHAReader* reader = nullptr;
    ~Lhasa() {
        if (reader)
            lha_reader_free(reader);
        if (stream)
            lha_input_stream_free(stream);
        if (input.fd >= 0)
            ::close(input.fd);
    }
};

ArchiveReader::ArchiveReader(const std::filesystem::path& archive, Checkpoint checkpoint)
    : lhasa_(std::make_unique<Lhasa>()), checkpoint_(std::move(checkpoint)) {
    fd_ = ::open(archive.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd_ < 0)
        throw std::system_error(errno, std::generic_category(), "open archive");
    struct stat st {};
    if (::fstat(fd_, &st) != 0) {
        const int err = errno;
        ::close(fd_);
        throw std::system_error(err, std::generic_category(), "open archive");
    }
    fileSize_ = static_cast<std::uint64_t>(st.st_size);
    lhasa_->input.fd = ::open(archive.c_str(), O_RDONLY | O_CLOEXEC);
    if (lhasa_->input.fd < 0) {
        const int err = errno;
        ::close(fd_);
        throw std::system_error(err, std::generic_category(), "open archive");
    }
    lhasa_->input.buffer.resize(kReadBufferSize);
    lhasa_->stream = lha_input_stream_new(&kStreamType, &lhasa_->input);
    lhasa_->reader = lhasa_->stream ? lha_reader_new(lhasa_->stream) : nullptr;
    if (!lhasa_->reader) {
        ::close(fd_);
        throw std::system_error(ENOMEM, std::generic_category(), "open archive");
    }
    lha_reader_set_dir_policy(lhasa_->reader, LHA_READER_DIR_PLAIN);
}

ArchiveReader::~ArchiveReader() {
    lhasa_.reset();
    if (fd_ >= 0)
        ::close(fd_);
}

std::optional<ArchiveMember> ArchiveReader::next() {
    current_.reset();
    LHAFileHeader* header = lha_reader_next_file(lhasa_->reader);
    if (header == nullptr) {
        // liblhasa ends both at the end mark and at a header it cannot read; only the first is
        // an end.
        const auto rest = readAt(fd_, nextOffset_, 1);
        if (!rest.empty() && rest[0] != 0)
            throw DamagedArchive(first_ ? "not an LHA archive" : "damaged member header");
        if (nextOffset_ > fileSize_)
            throw DamagedArchive("archive is cut short");
        return std::nullopt;
    }

    const std::span<const std::uint8_t> raw(header->raw_data, header->raw_data_len);
    if (first_) {
        // Find the first header; the later ones follow each other without a gap.
        const auto head =
            readAt(fd_, 0, static_cast<std::size_t>(std::min(fileSize_, kFirstHeaderSearch + raw.size())));
        const auto it = std::search(head.begin(), head.end(), raw.begin(), raw.end());
        if (it == head.end())
            throw DamagedArchive("cannot locate the first member");
        nextOffset_ = static_cast<std::uint64_t>(it - head.begin());
        first_ = false;
    } else if (readAt(fd_, nextOffset_, raw.size()) != std::vector<std::uint8_t>(raw.begin(), raw.end())) {
        throw DamagedArchive("members do not follow each other");
    }

    ArchiveMember m;
    const std::string dir = header->path ? header->path : "";
    m.name = header->filename ? header->filename : "";
    m.path = dir + m.name;
    m.method = header->compress_method;
    m.originalSize = header->length;
    m.compressedSize = header->compressed_length;
    m.modified = static_cast<std::time_t>(header->timestamp);
    m.crc = header->crc;
    if (LHA_FILE_HAVE_EXTRA(header, LHA_FILE_UNIX_PERMS))
        m.unixMode = header->unix_perms;
    m.isSymlink = header->symlink_target != nullptr;
    m.isDirectory = !m.isSymlink && std::strcmp(header->compress_method, LHA_COMPRESS_TYPE_DIR) == 0;
    m.rawOffset = nextOffset_;
    // The data lie inside the file (the header does: it was found there).
    if (header->compressed_length > fileSize_ - nextOffset_ - raw.size())
        throw DamagedArchive("archive is cut short");
    m.rawLength = raw.size() + header->compressed_length;
    dataOffset_ = nextOffset_ + raw.size();
    nextOffset_ += m.rawLength;
    current_ = m;
    return m;
}

void ArchiveReader::extractTo(int fd) {
    decode([fd](const std::uint8_t* p, std::size_t n) {
        if (!writeFully(fd, p, n))
            throw std::system_error(errno, std::generic_category(), "write file");
    });
}

void ArchiveReader::extractTo(std::string& contents) {
    if (!current_)
        throw std::logic_error("no current member");
    const std::uint64_t size = current_->originalSize;
    contents.reserve(static_cast<std::size_t>(size));
    decode([&](const std::uint8_t* p, std::size_t n) { contents.append(reinterpret_cast<const char*>(p), n); });
}

void ArchiveReader::decode(const std::function<void(const std::uint8_t*, std::size_t)>& take) {
    if (!current_)
        throw std::logic_error("no current member");
    Crc16 crc;
    std::uint64_t total = 0;
    const auto checked = [&](const std::uint8_t* p, std::size_t n) {
        // Never more than the header gives, whatever the data decode to.
        if (n > current_->originalSize - total)
            throw DamagedArchive("member '" + current_->path + "' decodes past its size");
        crc.update({p, n});
        total += n;
        take(p, n);
    };
    if (const auto format = decodedFormat(current_->method))
        decodeOwn(*format, checked);
    else
        decodeLhasa(checked);
    if (total != current_->originalSize)
        throw DamagedArchive("member '" + current_->path + "' is cut short or cannot be decoded");
    if (crc.value() != current_->crc)
        throw DamagedArchive("member '" + current_->path + "' fails its CRC check");
}

void ArchiveReader::decodeLhasa(const std::function<void(const std::uint8_t*, std::size_t)>& take) {
    buffer_.resize(kLhasaPiece);
    for (;;) {
        if (checkpoint_)
            checkpoint_();
        const size_t n = lha_reader_read(lhasa_->reader, buffer_.data(), buffer_.size());
        if (n == 0)
            break;
        take(buffer_.data(), n);
    }
}

std::uint64_t ArchiveReader::decodeOwn(const Lh5Format& format,
                                       const std::function<void(const std::uint8_t*, std::size_t)>& take) {
    std::uint64_t at = dataOffset_;
    const ByteSource source = [&](std::uint8_t* buffer, std::size_t size) -> std::size_t {
        if (checkpoint_)
            checkpoint_();
        const std::size_t got = readFullyAt(fd_, buffer, size, at);
        at += got;
        return got;
    };
    return decodeMember(format, current_->compressedSize, current_->originalSize, source,
                        [&](const std::uint8_t* p, std::size_t n) {
                            if (checkpoint_)
                                checkpoint_();
                            take(p, n);
                        });
}

}  // namespace tz::arc::lha
