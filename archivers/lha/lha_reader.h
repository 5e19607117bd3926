// Reads LHA archives (any header level, any method liblhasa knows) through liblhasa, and
// tells where each member lies in the file so that an update can copy it unchanged. Members of
// the methods lh5_decoder.h takes are decoded there, the others by liblhasa.
#pragma once

#include <cstdint>
#include <ctime>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "lha/checkpoint.h"
#include "lha/lh5_decoder.h"

namespace tz::arc::lha {

// The archive cannot be read: not an LHA archive, cut short, or a member fails its CRC.
class DamagedArchive : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct ArchiveMember {
    std::string path;  // directory and name with '/' separators, as liblhasa cleaned it
    std::string name;  // the last part of path ("" for a directory)
    std::string method;
    std::uint64_t originalSize = 0;
    std::uint64_t compressedSize = 0;
    std::time_t modified = 0;
    std::uint16_t crc = 0;
    std::optional<unsigned> unixMode;
    bool isDirectory = false;
    bool isSymlink = false;
    std::uint64_t rawOffset = 0;  // header and data, as stored
    std::uint64_t rawLength = 0;
};

class ArchiveReader {
public:
    // The most an extraction hands to one write.
    static constexpr std::size_t kLargestWrite = kLargestPiece;

    // Throws std::system_error. `checkpoint` is called between chunks of an extraction.
    explicit ArchiveReader(const std::filesystem::path& archive, Checkpoint checkpoint = {});
    ~ArchiveReader();
    ArchiveReader(const ArchiveReader&) = delete;
    ArchiveReader& operator=(const ArchiveReader&) = delete;

    // The next member, or nothing at the end. Throws DamagedArchive where members stop
    // before the end mark or the file.
    std::optional<ArchiveMember> next();

    // Decompresses the current member into `fd`, checking length and CRC (DamagedArchive);
    // write failures throw std::system_error.
    void extractTo(int fd);
    // The same into `contents`, which never grows past the size the header gives.
    void extractTo(std::string& contents);

    int fd() const { return fd_; }

private:
    struct Lhasa;
    // Decodes the current member, giving each piece to `take`; checks length and CRC.
    void decode(const std::function<void(const std::uint8_t*, std::size_t)>& take);
    // Decodes the current member through liblhasa, or through our own decoder.
    void decodeLhasa(const std::function<void(const std::uint8_t*, std::size_t)>& take);
    std::uint64_t decodeOwn(const Lh5Format& format, const std::function<void(const std::uint8_t*, std::size_t)>& take);

    std::vector<std::uint8_t> buffer_;
    int fd_ = -1;
    std::uint64_t fileSize_ = 0;
    std::uint64_t nextOffset_ = 0;
    std::uint64_t dataOffset_ = 0;  // of the current member's compressed data
    bool first_ = true;
    std::optional<ArchiveMember> current_;
    std::unique_ptr<Lhasa> lhasa_;
    Checkpoint checkpoint_;
};

}  // namespace tz::arc::lha
