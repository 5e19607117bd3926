// Writes an LHA archive to a file descriptor: members compressed with -lh5- (stored as -lh0-
// where that is not smaller), members copied unchanged from another archive, and the end mark.
// I/O failures throw std::system_error with the errno value.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <vector>

#include "lha/byte_sink.h"
#include "lha/checkpoint.h"
#include "lha/lh5_encoder.h"
#include "lha/lha_header.h"

namespace tz::arc::lha {

class FileSink final : public ByteSink {
public:
    explicit FileSink(int fd) : fd_(fd) {}
    FileSink(const FileSink&) = delete;
    FileSink& operator=(const FileSink&) = delete;

    void write(std::span<const std::uint8_t> bytes) override;
    std::uint64_t offset() const { return flushed_ + buffer_.size(); }
    void flush();
    // Overwrites bytes already written.
    void patch(std::uint64_t at, std::span<const std::uint8_t> bytes);
    // Drops everything from `size` on.
    void truncate(std::uint64_t size);

private:
    int fd_;
    std::uint64_t flushed_ = 0;
    std::vector<std::uint8_t> buffer_;
};

// A member compressed apart from any archive (on another thread), written later by
// ArchiveWriter::addPrepared: the same bytes addFile writes for the same contents.
struct PreparedMember {
    MemberHeader header;
    std::vector<std::uint8_t> data;
};

// Reads the rest of `sourceFd` and compresses it as addFile would. Throws as addFile does.
PreparedMember prepareMember(int sourceFd, MemberHeader header, Lh5Settings settings = {},
                             const Checkpoint& checkpoint = {});

class ArchiveWriter {
public:
    explicit ArchiveWriter(int fd, Lh5Settings settings = {}, Checkpoint checkpoint = {});

    // Compresses the rest of `sourceFd` into a new member. `header` gives the name, directory,
    // mode and time; sizes, CRC and method are filled in and returned. Throws
    // std::length_error for a file of 4 GiB or more, which a level-1 header cannot describe.
    MemberHeader addFile(int sourceFd, MemberHeader header);
    MemberHeader addFile(const std::filesystem::path& source, MemberHeader header);

    // Writes a member prepared by prepareMember.
    void addPrepared(const PreparedMember& member);

    // Copies a member (header and data) of another archive byte for byte.
    void addRaw(int archiveFd, std::uint64_t offset, std::uint64_t length);

    // Writes the end mark and flushes.
    void finish();

    std::uint64_t size() const { return sink_.offset(); }

private:
    void checkpoint() const {
        if (checkpoint_)
            checkpoint_();
    }

    FileSink sink_;
    Lh5Settings settings_;
    Checkpoint checkpoint_;
};

}  // namespace tz::arc::lha
