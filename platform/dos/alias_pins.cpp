#include "dos/alias_pins.h"

#include "dos/cp1252.h"

#include <charconv>
#include <filesystem>
#include <optional>
#include <unordered_set>

namespace tz::dos {

namespace {

constexpr std::string_view kFirstLine = "tazle-aliases 1";
constexpr std::size_t kMaxHostName = 255;
constexpr std::size_t kMaxPath = 4096;

bool escaped(unsigned char c) {
    return c <= 0x20 || c == 0x7F || c == '%';
}

void appendEscaped(std::string& out, std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    for (char c : text) {
        const auto b = static_cast<unsigned char>(c);
        if (!escaped(b)) {
            out += c;
            continue;
        }
        out += '%';
        out += kHex[b >> 4];
        out += kHex[b & 0xF];
    }
}

int hexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// The text with its %XX written back; nothing when it is malformed or holds what is never
// written as it stands.
std::optional<std::string> unescaped(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto b = static_cast<unsigned char>(text[i]);
        if (b != '%') {
            if (escaped(b))
                return std::nullopt;
            out += text[i];
            continue;
        }
        if (i + 2 >= text.size())
            return std::nullopt;
        const int high = hexValue(text[i + 1]);
        const int low = hexValue(text[i + 2]);
        if (high < 0 || low < 0)
            return std::nullopt;
        out += static_cast<char>(high * 16 + low);
        i += 2;
    }
    return out;
}

// The next word of `line` from `at`, up to a blank or the end.
std::string_view word(std::string_view line, std::size_t& at) {
    const std::size_t end = std::min(line.find(' ', at), line.size());
    const std::string_view w = line.substr(at, end - at);
    at = end < line.size() ? end + 1 : end;
    return w;
}

std::optional<std::uint64_t> number(std::string_view text) {
    std::uint64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

bool singleName(const std::string& name) {
    return !name.empty() && name.size() <= kMaxHostName && name != "." && name != ".." &&
           name.find('/') == std::string::npos && name.find('\0') == std::string::npos;
}

bool normalAbsolute(const std::string& path) {
    if (path.empty() || path.size() > kMaxPath || path.front() != '/' || path.find('\0') != std::string::npos)
        return false;
    std::filesystem::path normal = std::filesystem::path(path).lexically_normal();
    if (normal.has_relative_path() && !normal.has_filename())
        normal = normal.parent_path();
    return normal.string() == path;
}

}  // namespace

std::string formatAliasPins(const std::vector<PinnedDirectory>& directories) {
    std::string out(kFirstLine);
    out += '\n';
    for (const auto& dir : directories) {
        out += "D " + std::to_string(dir.device) + ' ' + std::to_string(dir.inode) + ' ';
        appendEscaped(out, dir.path);
        out += '\n';
        for (const auto& pin : dir.pins) {
            out += "P " + pin.dosName + ' ';
            appendEscaped(out, pin.hostName);
            out += '\n';
        }
    }
    return out;
}

std::vector<PinnedDirectory> parseAliasPins(std::string_view text) {
    std::vector<PinnedDirectory> dirs;
    if (text.size() > kMaxAliasesText)
        text = text.substr(0, kMaxAliasesText);
    std::size_t at = text.find('\n');
    if (at == std::string_view::npos || text.substr(0, at) != kFirstLine)
        return dirs;
    ++at;
    std::unordered_set<std::string> paths;
    std::unordered_set<std::string> hosts;
    std::unordered_set<std::string> dosNames;  // upper case
    bool inDirectory = false;                  // the pins that follow belong to the last directory
    std::size_t pins = 0;
    while (at < text.size() && pins < kMaxAliasPins) {
        const std::size_t end = std::min(text.find('\n', at), text.size());
        const std::string_view line = text.substr(at, end - at);
        at = end + 1;
        if (line.size() > kMaxAliasPinsLine || line.size() < 2 || line[1] != ' ')
            continue;
        std::size_t pos = 2;
        if (line[0] == 'D') {
            inDirectory = false;
            const auto device = number(word(line, pos));
            const auto inode = number(word(line, pos));
            auto path = unescaped(line.substr(pos));
            if (!device || !inode || !path || !normalAbsolute(*path) || !paths.insert(*path).second)
                continue;
            dirs.push_back({std::move(*path), *device, *inode, {}});
            hosts.clear();
            dosNames.clear();
            inDirectory = true;
        } else if (line[0] == 'P' && inDirectory) {
            const std::string dosName(word(line, pos));
            auto host = unescaped(line.substr(pos));
            if (!isValidDosName(dosName) || !host || !singleName(*host))
                continue;
            if (hosts.count(*host) != 0 || !dosNames.insert(toUpper1252(dosName)).second)
                continue;
            hosts.insert(*host);
            dirs.back().pins.push_back({dosName, std::move(*host)});
            ++pins;
        }
    }
    return dirs;
}

}  // namespace tz::dos
