#include "lha/lha_writer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <limits>
#include <stdexcept>
#include <system_error>
#include <utility>

#include "lha/crc16.h"

namespace tz::arc::lha {
namespace {

constexpr std::size_t kChunk = 1 << 16;
constexpr std::uint64_t kMaxMemberSize = std::numeric_limits<std::uint32_t>::max();

[[noreturn]] void throwErrno(const char* what) {
    throw std::system_error(errno, std::generic_category(), what);
}

void writeAll(int fd, const std::uint8_t* data, std::size_t size, std::uint64_t at) {
    while (size > 0) {
        const ssize_t n = ::pwrite(fd, data, size, static_cast<off_t>(at));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            throwErrno("write archive");
        }
        data += n;
        size -= static_cast<std::size_t>(n);
        at += static_cast<std::uint64_t>(n);
    }
}

std::size_t readSome(int fd, std::uint8_t* data, std::size_t size) {
    for (;;) {
        const ssize_t n = ::read(fd, data, size);
        if (n >= 0)
            return static_cast<std::size_t>(n);
        if (errno != EINTR)
            throwErrno("read file");
    }
}

}  // namespace

void FileSink::write(std::span<const std::uint8_t> bytes) {
    buffer_.insert(buffer_.end(), bytes.begin(), bytes.end());
    if (buffer_.size() >= kChunk)
        flush();
}

void FileSink::flush() {
    if (buffer_.empty())
        return;
    writeAll(fd_, buffer_.data(), buffer_.size(), flushed_);
    flushed_ += buffer_.size();
    buffer_.clear();
}

void FileSink::patch(std::uint64_t at, std::span<const std::uint8_t> bytes) {
    flush();
    writeAll(fd_, bytes.data(), bytes.size(), at);
}

void FileSink::truncate(std::uint64_t size) {
    flush();
    if (::ftruncate(fd_, static_cast<off_t>(size)) != 0)
        throwErrno("truncate archive");
    flushed_ = size;
}

ArchiveWriter::ArchiveWriter(int fd, Lh5Settings settings, Checkpoint checkpoint)
    : sink_(fd), settings_(settings), checkpoint_(std::move(checkpoint)) {}

MemberHeader ArchiveWriter::addFile(const std::filesystem::path& source, MemberHeader header) {
    const int fd = ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        throwErrno("open file");
    try {
        header = addFile(fd, std::move(header));
    } catch (...) {
        ::close(fd);
        throw;
    }
    ::close(fd);
    return header;
}

MemberHeader ArchiveWriter::addFile(int sourceFd, MemberHeader header) {
    const off_t start = ::lseek(sourceFd, 0, SEEK_CUR);
    const std::uint64_t headerAt = sink_.offset();
    header.method = kMethodLh5;
    header.compressedSize = header.originalSize = 0;
    header.crc = 0;
    const std::size_t headerSize = encodeLevel1Header(header).size();  // fixed by names, not numbers
    sink_.write(std::vector<std::uint8_t>(headerSize, 0));
    const std::uint64_t dataAt = sink_.offset();

    std::vector<std::uint8_t> chunk(kChunk);
    Crc16 crc;
    std::uint64_t original = 0;
    {
        Lh5Encoder encoder(sink_, settings_);
        for (std::size_t n; (n = readSome(sourceFd, chunk.data(), chunk.size())) > 0;) {
            checkpoint();
            original += n;
            if (original > kMaxMemberSize)
                throw std::length_error("file too large for an LHA archive");
            crc.update({chunk.data(), n});
            encoder.write({chunk.data(), n});
        }
        encoder.finish();
    }
    std::uint64_t compressed = sink_.offset() - dataAt;

    if (compressed >= original) {
        // Not smaller: store the bytes as they are, read a second time.
        sink_.truncate(dataAt);
        if (start < 0 || ::lseek(sourceFd, start, SEEK_SET) != start)
            throwErrno("rewind file");
        Crc16 again;
        std::uint64_t copied = 0;
        for (std::size_t n; copied < original && (n = readSome(sourceFd, chunk.data(), chunk.size())) > 0;) {
            checkpoint();
            n = static_cast<std::size_t>(std::min<std::uint64_t>(n, original - copied));
            again.update({chunk.data(), n});
            sink_.write({chunk.data(), n});
            copied += n;
        }
        if (copied != original || again.value() != crc.value())
            throw std::system_error(EIO, std::generic_category(), "file changed while it was archived");
        header.method = kMethodStored;
        compressed = original;
    }

    header.originalSize = static_cast<std::uint32_t>(original);
    header.compressedSize = static_cast<std::uint32_t>(compressed);
    header.crc = crc.value();
    sink_.patch(headerAt, encodeLevel1Header(header));
    return header;
}

PreparedMember prepareMember(int sourceFd, MemberHeader header, Lh5Settings settings, const Checkpoint& checkpoint) {
    std::vector<std::uint8_t> contents;
    struct stat st {};
    if (::fstat(sourceFd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0 &&
        static_cast<std::uint64_t>(st.st_size) < kMaxMemberSize)
        contents.reserve(static_cast<std::size_t>(st.st_size) + kChunk);
    for (std::size_t n;;) {
        if (checkpoint)
            checkpoint();
        const std::size_t at = contents.size();
        contents.resize(at + kChunk);
        n = readSome(sourceFd, contents.data() + at, kChunk);
        contents.resize(at + n);
        if (contents.size() > kMaxMemberSize)
            throw std::length_error("file too large for an LHA archive");
        if (n == 0)
            break;
    }
    Crc16 crc;
    VectorSink packed;
    {
        // Fed in the chunks addFile reads, so that the blocks come out the same.
        Lh5Encoder encoder(packed, settings);
        for (std::size_t at = 0; at < contents.size(); at += kChunk) {
            if (checkpoint)
                checkpoint();
            const std::span<const std::uint8_t> chunk(contents.data() + at, std::min(kChunk, contents.size() - at));
            crc.update(chunk);
            encoder.write(chunk);
        }
        encoder.finish();
    }
    PreparedMember member{std::move(header), {}};
    member.header.originalSize = static_cast<std::uint32_t>(contents.size());
    member.header.crc = crc.value();
    if (packed.data().size() >= contents.size()) {
        member.header.method = kMethodStored;
        member.data = std::move(contents);
    } else {
        member.header.method = kMethodLh5;
        member.data = packed.take();
    }
    member.header.compressedSize = static_cast<std::uint32_t>(member.data.size());
    return member;
}

void ArchiveWriter::addPrepared(const PreparedMember& member) {
    checkpoint();
    sink_.write(encodeLevel1Header(member.header));
    sink_.write(member.data);
}

void ArchiveWriter::addRaw(int archiveFd, std::uint64_t offset, std::uint64_t length) {
    std::vector<std::uint8_t> chunk(kChunk);
    while (length > 0) {
        checkpoint();
        const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(length, chunk.size()));
        const ssize_t n = ::pread(archiveFd, chunk.data(), want, static_cast<off_t>(offset));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            throwErrno("read archive");
        }
        if (n == 0)
            throw std::system_error(EIO, std::generic_category(), "archive ends inside a member");
        sink_.write({chunk.data(), static_cast<std::size_t>(n)});
        offset += static_cast<std::uint64_t>(n);
        length -= static_cast<std::uint64_t>(n);
    }
}

void ArchiveWriter::finish() {
    const std::uint8_t endMark = 0;
    sink_.write({&endMark, 1});
    sink_.flush();
}

}  // namespace tz::arc::lha
