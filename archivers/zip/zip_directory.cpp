#include "zip/zip_directory.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>

#include "common/exit_status.h"

namespace tz::arc::zip {
namespace {

constexpr std::uint32_t kEndSignature = 0x06054b50;
constexpr std::uint32_t kZip64EndSignature = 0x06064b50;
constexpr std::uint32_t kZip64LocatorSignature = 0x07064b50;
constexpr std::uint32_t kCentralSignature = 0x02014b50;
constexpr std::size_t kEndSize = 22;
constexpr std::size_t kZip64LocatorSize = 20;
constexpr std::size_t kZip64EndSize = 56;
// The comment's length is a 16-bit field, so the end record starts at most 22 + 65535 = 65557
// bytes before the end of the file.
constexpr std::size_t kMaxComment = 0xFFFF;
constexpr std::uint16_t kExtendedTime = 0x5455;
constexpr std::uint16_t kZip64Extra = 0x0001;
constexpr std::uint16_t kFlagEncrypted = 0x0001;
// The Unix file type in the high half of the external attributes.
constexpr std::uint32_t kUnixTypeMask = 0170000;
constexpr std::uint32_t kUnixSymlink = 0120000;

std::uint16_t u16(const std::uint8_t* p) {
    return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}
std::uint32_t u32(const std::uint8_t* p) {
    return u16(p) | static_cast<std::uint32_t>(u16(p + 2)) << 16;
}
std::uint64_t u64(const std::uint8_t* p) {
    return u32(p) | static_cast<std::uint64_t>(u32(p + 4)) << 32;
}

[[noreturn]] void damaged(const std::string& why) {
    throw Failure(ExitStatus::DamagedArchive, "not a readable ZIP archive: " + why);
}

class File {
public:
    File(const std::filesystem::path& path, const std::string& shown) : in_(path, std::ios::binary) {
        if (!in_)
            throw Failure(ExitStatus::FileError, "cannot read " + shown + ": " + std::strerror(errno));
        in_.seekg(0, std::ios::end);
        size_ = static_cast<std::uint64_t>(in_.tellg());
    }
    std::uint64_t size() const { return size_; }
    std::vector<std::uint8_t> read(std::uint64_t at, std::uint64_t length) {
        if (at > size_ || length > size_ - at)
            damaged("cut short");
        std::vector<std::uint8_t> bytes(static_cast<std::size_t>(length));
        in_.seekg(static_cast<std::streamoff>(at));
        in_.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(length));
        if (!in_)
            damaged("cut short");
        return bytes;
    }

private:
    std::ifstream in_;
    std::uint64_t size_ = 0;
};

}  // namespace

std::time_t fromDosDateTime(std::uint16_t date, std::uint16_t time) {
    std::tm t{};
    t.tm_year = 80 + (date >> 9);
    t.tm_mon = ((date >> 5) & 0x0F) - 1;
    t.tm_mday = date & 0x1F;
    t.tm_hour = time >> 11;
    t.tm_min = (time >> 5) & 0x3F;
    t.tm_sec = (time & 0x1F) * 2;
    t.tm_isdst = -1;
    return std::mktime(&t);
}

ZipArchive readZipArchive(const std::filesystem::path& archive, const std::string& shown) {
    File file(archive, shown);
    if (file.size() < kEndSize)
        damaged("too short");
    const std::uint64_t tailSize = std::min<std::uint64_t>(file.size(), kEndSize + kMaxComment);
    const std::uint64_t tailAt = file.size() - tailSize;
    const auto tail = file.read(tailAt, tailSize);
    std::size_t end = std::string::npos;
    for (std::size_t i = tail.size() - kEndSize + 1; i-- > 0;) {
        if (u32(&tail[i]) == kEndSignature) {
            end = i;
            break;
        }
    }
    if (end == std::string::npos)
        damaged("no end of central directory");

    std::uint64_t count = u16(&tail[end + 10]);
    std::uint64_t dirSize = u32(&tail[end + 12]);
    std::uint64_t dirAt = u32(&tail[end + 16]);
    const std::uint64_t endAt = tailAt + end;
    // Where the directory ends: at the end record, or at the Zip64 end record before it.
    std::uint64_t dirEnd = endAt;
    bool zip64 = false;
    if (count == 0xFFFF || dirSize == 0xFFFFFFFF || dirAt == 0xFFFFFFFF) {
        std::vector<std::uint8_t> locator;
        if (endAt >= kZip64LocatorSize)
            locator = file.read(endAt - kZip64LocatorSize, kZip64LocatorSize);
        if (!locator.empty() && u32(locator.data()) == kZip64LocatorSignature) {
            // The record stands where the locator says, or (a stub before the archive) just before it.
            std::uint64_t end64At = u64(&locator[8]);
            const std::uint64_t besideAt = endAt - kZip64LocatorSize;
            if (end64At > file.size() || file.size() - end64At < kZip64EndSize ||
                u32(file.read(end64At, 4).data()) != kZip64EndSignature) {
                if (besideAt < kZip64EndSize)
                    damaged("no Zip64 end record");
                end64At = besideAt - kZip64EndSize;
            }
            const auto end64 = file.read(end64At, kZip64EndSize);
            if (u32(end64.data()) != kZip64EndSignature)
                damaged("no Zip64 end record");
            count = u64(&end64[32]);
            dirSize = u64(&end64[40]);
            dirAt = u64(&end64[48]);
            dirEnd = end64At;
            zip64 = true;
        } else if (dirSize == 0xFFFFFFFF || dirAt == 0xFFFFFFFF) {
            damaged("no Zip64 locator");
        }
        // Else 65,535 members, or a count that wrapped to it, without Zip64.
    }
    if (dirAt > dirEnd || dirSize > dirEnd - dirAt)
        damaged("the central directory runs past its end record");
    // Bytes before the archive that the offsets do not count (a stub): the directory stands
    // that much later than the end record says.
    std::uint64_t prefix = dirEnd - (dirAt + dirSize);
    if (prefix > 0 && dirSize >= 4 && u32(file.read(dirAt + prefix, 4).data()) != kCentralSignature)
        prefix = 0;
    dirAt += prefix;
    const auto dir = file.read(dirAt, dirSize);

    std::vector<ZipEntry> entries;
    std::size_t at = 0;
    // Members made together share their time: each conversion looks at the time zone file.
    std::uint32_t lastDosTime = 0;
    std::time_t lastTime = 0;
    bool converted = false;
    // Every entry of the directory: its count may have wrapped at 65,536.
    while (at + 4 <= dir.size() && u32(&dir[at]) == kCentralSignature) {
        if (at + 46 > dir.size())
            damaged("bad central directory entry");
        const std::uint8_t* h = &dir[at];
        const std::size_t nameLen = u16(h + 28), extraLen = u16(h + 30), commentLen = u16(h + 32);
        if (at + 46 + nameLen + extraLen + commentLen > dir.size())
            damaged("bad central directory entry");
        ZipEntry e;
        e.name.assign(reinterpret_cast<const char*>(h + 46), nameLen);
        e.encrypted = (u16(h + 8) & kFlagEncrypted) != 0;
        e.isDirectory = !e.name.empty() && e.name.back() == '/';
        e.isSymlink = ((u32(h + 38) >> 16) & kUnixTypeMask) == kUnixSymlink;
        e.compressedSize = u32(h + 20);
        e.size = u32(h + 24);
        e.flags = u16(h + 8);
        e.method = u16(h + 10);
        e.crc = u32(h + 16);
        e.madeByHost = h[5];
        e.externalAttributes = u32(h + 38);
        e.localHeaderAt = u32(h + 42);
        e.diskStart = u16(h + 34);
        e.zip64 = e.size == 0xFFFFFFFF || e.compressedSize == 0xFFFFFFFF || e.localHeaderAt == 0xFFFFFFFF;

        const std::uint8_t* extra = h + 46 + nameLen;
        for (std::size_t x = 0; x + 4 <= extraLen;) {
            const std::uint16_t id = u16(extra + x), len = u16(extra + x + 2);
            if (x + 4 + len > extraLen)
                break;
            const std::uint8_t* data = extra + x + 4;
            if (id == kExtendedTime && len >= 5 && (data[0] & 1)) {
                e.modified = static_cast<std::time_t>(static_cast<std::int32_t>(u32(data + 1)));
                e.exactTime = true;
            } else if (id == kZip64Extra) {
                std::size_t z = 0;
                if (e.size == 0xFFFFFFFF && z + 8 <= len) {
                    e.size = u64(data + z);
                    z += 8;
                }
                if (e.compressedSize == 0xFFFFFFFF && z + 8 <= len) {
                    e.compressedSize = u64(data + z);
                    z += 8;
                }
                if (e.localHeaderAt == 0xFFFFFFFF && z + 8 <= len)
                    e.localHeaderAt = u64(data + z);
            }
            x += 4 + len;
        }
        // The DOS time only where the extended time is missing.
        if (const std::uint32_t dosTime = u32(h + 12); !e.exactTime) {
            if (!converted || dosTime != lastDosTime) {
                lastTime = fromDosDateTime(u16(h + 14), u16(h + 12));
                lastDosTime = dosTime;
                converted = true;
            }
            e.modified = lastTime;
        }
        e.localHeaderAt += prefix;
        entries.push_back(std::move(e));
        at += 46 + nameLen + extraLen + commentLen;
    }
    if (zip64 ? entries.size() != count : (entries.size() & 0xFFFF) != count)
        damaged("bad central directory entry");
    return {std::move(entries), prefix, dirAt};
}

std::vector<ZipEntry> readZipDirectory(const std::filesystem::path& archive, const std::string& shown) {
    return readZipArchive(archive, shown).entries;
}

std::vector<MemberRoom> memberRooms(const ZipArchive& archive) {
    const auto& entries = archive.entries;
    const auto refuse = [](const std::string& why) {
        throw Failure(ExitStatus::DamagedArchive, "the archive is damaged: " + why + " (nothing was extracted)");
    };
    std::vector<std::size_t> order(entries.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::sort(order.begin(), order.end(),
              [&](std::size_t a, std::size_t b) { return entries[a].localHeaderAt < entries[b].localHeaderAt; });
    std::vector<MemberRoom> rooms(entries.size());
    for (std::size_t k = 0; k < order.size(); ++k) {
        const ZipEntry& m = entries[order[k]];
        const std::uint64_t start = m.localHeaderAt;
        const ZipEntry* next = k + 1 < order.size() ? &entries[order[k + 1]] : nullptr;
        const std::uint64_t limit = next ? next->localHeaderAt : archive.directoryAt;
        if (start < archive.dataStart || start > archive.directoryAt)
            refuse("member " + m.name + " lies outside the archive");
        // Its fixed header and data at least: the name and extra field come on top.
        if (limit - start < kLocalHeaderSize || m.compressedSize > limit - start - kLocalHeaderSize) {
            if (next)
                refuse("members " + m.name + " and " + next->name + " overlap");
            refuse("member " + m.name + " runs into the central directory");
        }
        rooms[order[k]] = {limit, next};
    }
    return rooms;
}

std::optional<LocalHeader> readLocalHeader(int fd, std::uint64_t at) {
    std::uint8_t h[kLocalHeaderSize];
    if (::pread(fd, h, kLocalHeaderSize, static_cast<off_t>(at)) != static_cast<ssize_t>(kLocalHeaderSize))
        return std::nullopt;
    return parseLocalHeader(h, at);
}

std::optional<LocalHeader> parseLocalHeader(const std::uint8_t* h, std::uint64_t at) {
    constexpr std::uint32_t kLocalSignature = 0x04034b50;
    if (u32(h) != kLocalSignature)
        return std::nullopt;
    LocalHeader local;
    local.flags = u16(h + 6);
    local.compressedSize = u32(h + 18);
    local.size = u32(h + 22);
    local.nameLength = u16(h + 26);
    local.dataAt = at + kLocalHeaderSize + local.nameLength + u16(h + 28);
    return local;
}

}  // namespace tz::arc::zip
