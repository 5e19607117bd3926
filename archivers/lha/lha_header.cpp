#include "lha/lha_header.h"

#include <stdexcept>

namespace tz::arc::lha {
namespace {

constexpr std::uint8_t kLevel1 = 1;
constexpr std::uint8_t kOsUnix = 'U';
constexpr std::uint8_t kAttributeArchive = 0x20;
constexpr std::uint8_t kExtFileName = 0x01;
constexpr std::uint8_t kExtDirectory = 0x02;
constexpr std::uint8_t kExtUnixMode = 0x50;
constexpr std::uint8_t kExtUnixTime = 0x54;
constexpr std::uint8_t kDirectorySeparator = 0xFF;
// The one-byte header size covers 25 bytes and the name.
constexpr std::size_t kMaxBaseName = 255 - 25;
// An extended header's 16-bit size counts its data and three more bytes: one for the type and two
// for the size of the header after it.
constexpr std::size_t kMaxExtData = 0xFFFF - 3;

void put16(std::vector<std::uint8_t>& out, std::size_t at, std::uint16_t v) {
    out[at] = static_cast<std::uint8_t>(v);
    out[at + 1] = static_cast<std::uint8_t>(v >> 8);
}

void put32(std::vector<std::uint8_t>& out, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

struct Extension {
    std::uint8_t type;
    std::vector<std::uint8_t> data;
};

}  // namespace

std::uint32_t toDosDateTime(std::time_t when) {
    std::tm local{};
    if (localtime_r(&when, &local) == nullptr || local.tm_year < 80)
        return (1u << 5 | 1u) << 16;  // 1980-01-01 00:00:00
    if (local.tm_year > 80 + 127)
        return (127u << 25) | (12u << 21) | (31u << 16) | (23u << 11) | (59u << 5) | 29u;
    const auto date =
        static_cast<std::uint32_t>(((local.tm_year - 80) << 9) | ((local.tm_mon + 1) << 5) | local.tm_mday);
    const auto time = static_cast<std::uint32_t>((local.tm_hour << 11) | (local.tm_min << 5) | (local.tm_sec / 2));
    return (date << 16) | time;
}

std::vector<std::uint8_t> encodeLevel1Header(const MemberHeader& header) {
    if (header.method.size() != 5)
        throw std::invalid_argument("LHA method must have five characters");
    if (header.name.empty() || header.name.find('/') != std::string::npos)
        throw std::invalid_argument("LHA member name must be a plain file name");
    if (!header.directory.empty() && (header.directory.back() != '/' || header.directory.front() == '/'))
        throw std::invalid_argument("LHA member directory must be relative and end in '/'");

    std::vector<Extension> extensions;
    const bool longName = header.name.size() > kMaxBaseName;
    if (longName) {
        if (header.name.size() > kMaxExtData)
            throw std::invalid_argument("LHA member name too long");
        extensions.push_back({kExtFileName, {header.name.begin(), header.name.end()}});
    }
    if (!header.directory.empty()) {
        if (header.directory.size() > kMaxExtData)
            throw std::invalid_argument("LHA member directory too long");
        Extension dir{kExtDirectory, {}};
        for (char c : header.directory)
            dir.data.push_back(c == '/' ? kDirectorySeparator : static_cast<std::uint8_t>(c));
        extensions.push_back(std::move(dir));
    }
    if (header.unixMode) {
        Extension mode{kExtUnixMode, std::vector<std::uint8_t>(2)};
        put16(mode.data, 0, *header.unixMode);
        extensions.push_back(std::move(mode));
    }
    Extension time{kExtUnixTime, std::vector<std::uint8_t>(4)};
    put32(time.data, 0, static_cast<std::uint32_t>(header.modified));
    extensions.push_back(std::move(time));

    const std::string baseName = longName ? std::string() : header.name;
    const std::size_t n = baseName.size();
    const std::size_t baseSize = 27 + n;
    std::size_t extTotal = 0;
    for (const auto& ext : extensions) extTotal += ext.data.size() + 3;

    std::vector<std::uint8_t> out(baseSize + extTotal, 0);
    out[0] = static_cast<std::uint8_t>(baseSize - 2);
    for (int i = 0; i < 5; ++i) out[2 + i] = static_cast<std::uint8_t>(header.method[i]);
    // Level 1 counts the extended headers as part of the data that follows the base header.
    put32(out, 7, static_cast<std::uint32_t>(header.compressedSize + extTotal));
    put32(out, 11, header.originalSize);
    put32(out, 15, toDosDateTime(header.modified));
    out[19] = kAttributeArchive;
    out[20] = kLevel1;
    out[21] = static_cast<std::uint8_t>(n);
    for (std::size_t i = 0; i < n; ++i) out[22 + i] = static_cast<std::uint8_t>(baseName[i]);
    put16(out, 22 + n, header.crc);
    out[24 + n] = kOsUnix;

    std::size_t at = 25 + n;  // where the size of the next extended header goes
    for (const auto& ext : extensions) {
        put16(out, at, static_cast<std::uint16_t>(ext.data.size() + 3));
        out[at + 2] = ext.type;
        std::copy(ext.data.begin(), ext.data.end(), out.begin() + static_cast<std::ptrdiff_t>(at + 3));
        at += ext.data.size() + 3;
    }
    put16(out, at, 0);

    unsigned sum = 0;
    for (std::size_t i = 2; i < baseSize; ++i) sum += out[i];
    out[1] = static_cast<std::uint8_t>(sum);
    return out;
}

}  // namespace tz::arc::lha
