#include "dos/dos_names.h"

#include "dos/cp1252.h"

#include <algorithm>
#include <string_view>
#include <system_error>
#include <unordered_map>
#include <unordered_set>

namespace tz::dos {

namespace fs = std::filesystem;

bool isDosNameChar(char c) {
    const auto b = static_cast<unsigned char>(c);
    if (b >= 0x80) return b != 0xA0 && codePointOf1252(c).has_value();
    if ((b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || (b >= '0' && b <= '9')) return true;
    constexpr std::string_view kMarks = "!#$%&'()-@^_`{}~";
    return kMarks.find(c) != std::string_view::npos;
}

bool isValidDosName(std::string_view name) {
    const std::size_t dot = name.find('.');
    const std::string_view base = name.substr(0, dot);
    const std::string_view ext = dot == std::string_view::npos ? std::string_view() : name.substr(dot + 1);
    if (base.empty() || base.size() > kMaxBaseLength) return false;
    if (dot != std::string_view::npos && (ext.empty() || ext.size() > kMaxExtensionLength)) return false;
    for (char c : base) {
        if (!isDosNameChar(c)) return false;
    }
    for (char c : ext) {
        if (!isDosNameChar(c)) return false;   // a second dot fails here
    }
    return true;
}

namespace {

constexpr int kMaxAliasNumber = 999999;   // "~999999" leaves one character of the basis

// The name's characters in the set, '_' for each one it has no place for (a malformed UTF-8
// byte included).
std::string toSetOrUnderscore(std::string_view utf8) {
    std::string out;
    std::size_t pos = 0;
    while (pos < utf8.size()) {
        auto cp = nextUtf8(utf8, pos);
        auto b = cp ? byteFor1252(*cp) : std::nullopt;
        out += b ? *b : '_';
    }
    return out;
}

std::string basisPart(std::string_view text, std::size_t max) {
    std::string out;
    for (char c : text) {
        if (out.size() == max) break;
        if (c == '.') continue;
        const char upper = toUpper1252(c);
        out += isDosNameChar(upper) ? upper : '_';
    }
    return out;
}

std::string aliasName(const AliasBasis& basis, int number) {
    const std::string tail = "~" + std::to_string(number);
    std::string name = basis.base.substr(0, kMaxBaseLength - tail.size()) + tail;
    if (!basis.extension.empty()) name += "." + basis.extension;
    return name;
}

// The lowest free number of each basis, found in one pass over a directory. The aliases of one
// number width share a prefix (the basis cut to leave room for the tail), and a name once taken
// stays taken, so the lowest number not yet known to be taken for a prefix, width and extension
// only moves up: each name is passed over once, however many aliases share a basis.
class AliasNumbers {
public:
    explicit AliasNumbers(std::unordered_set<std::string>& taken) : taken_(taken) {}

    // The alias of the lowest number free, now taken; empty when every number is used.
    std::string take(const AliasBasis& basis) {
        int first = 1;
        for (std::size_t width = 1; first <= kMaxAliasNumber; ++width, first *= 10) {
            const int last = std::min(first * 10 - 1, kMaxAliasNumber);
            int& number = nextFree_.try_emplace(familyKey(basis, width), first).first->second;
            while (number <= last) {
                std::string name = aliasName(basis, number++);
                if (taken_.insert(toUpper1252(name)).second) return name;
            }
        }
        return {};
    }

private:
    static std::string familyKey(const AliasBasis& basis, std::size_t width) {
        // '/' stands in no basis.
        return basis.base.substr(0, kMaxBaseLength - 1 - width) + '/' + std::to_string(width) + '/' + basis.extension;
    }

    std::unordered_set<std::string>& taken_;
    std::unordered_map<std::string, int> nextFree_;
};

std::vector<HostDirName> readHostDirectory(const fs::path& hostDir) {
    std::vector<HostDirName> entries;
    std::error_code ec;
    for (fs::directory_iterator it(hostDir, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code statError;
        entries.push_back({it->path().filename().string(), it->is_directory(statError)});
    }
    return entries;
}

}  // namespace

AliasBasis aliasBasis(std::string_view hostName) {
    std::string text = toSetOrUnderscore(hostName);
    std::erase_if(text, [](char c) { return c == ' ' || c == '\xA0'; });
    const std::size_t firstKept = text.find_first_not_of('.');
    text.erase(0, firstKept == std::string::npos ? text.size() : firstKept);
    const std::size_t lastDot = text.rfind('.');
    AliasBasis basis;
    basis.base = basisPart(std::string_view(text).substr(0, lastDot), kMaxBaseLength);
    if (lastDot != std::string::npos) basis.extension = basisPart(std::string_view(text).substr(lastDot + 1), kMaxExtensionLength);
    if (basis.base.empty()) basis.base = "_";
    return basis;
}

std::vector<DosDirEntry> readDosDirectory(const fs::path& hostDir) {
    return nameDosEntries(readHostDirectory(hostDir));
}

std::vector<DosDirEntry> nameDosEntries(std::vector<HostDirName> host) {
    std::sort(host.begin(), host.end(), [](const auto& a, const auto& b) { return a.name < b.name; });
    host.erase(std::unique(host.begin(), host.end(), [](const auto& a, const auto& b) { return a.name == b.name; }),
               host.end());
    std::vector<DosDirEntry> entries;
    entries.reserve(host.size());
    std::unordered_set<std::string> taken;   // upper-case DOS names given so far

    // Valid DOS names keep themselves, the first of a case-blind group in byte order.
    for (const auto& h : host) {
        DosDirEntry entry;
        entry.hostName = h.name;
        entry.longName = utf8To1252Lossy(h.name);
        entry.isDirectory = h.isDirectory;
        auto inSet = utf8To1252(h.name);
        if (inSet && isValidDosName(*inSet) && taken.insert(toUpper1252(*inSet)).second) {
            entry.dosName = *inSet;
        } else {
            entry.aliased = true;
        }
        entries.push_back(std::move(entry));
    }
    // Then the aliases, in the same order, each with the lowest number still free.
    AliasNumbers numbers(taken);
    for (auto& entry : entries) {
        if (entry.aliased) entry.dosName = numbers.take(aliasBasis(entry.hostName));
    }
    std::erase_if(entries, [](const DosDirEntry& e) { return e.dosName.empty(); });   // no number left
    return entries;
}

const DosDirEntry* findDosEntryIn(const std::vector<DosDirEntry>& entries, std::string_view typed) {
    for (const auto& entry : entries) {
        if (entry.dosName == typed) return &entry;
    }
    for (const auto& entry : entries) {
        if (equalsNoCase1252(entry.dosName, typed)) return &entry;
    }
    // A long name as the host shows it.
    const DosDirEntry* caseBlind = nullptr;
    for (const auto& entry : entries) {
        auto inSet = utf8To1252(entry.hostName);
        if (!inSet) continue;
        if (*inSet == typed) return &entry;
        if (caseBlind == nullptr && equalsNoCase1252(*inSet, typed)) caseBlind = &entry;
    }
    return caseBlind;
}

}  // namespace tz::dos
