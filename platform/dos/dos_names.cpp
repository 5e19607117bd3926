#include "dos/dos_names.h"

#include "dos/cp1252.h"

#include <algorithm>
#include <string_view>
#include <system_error>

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

std::vector<DosDirEntry> listDosDirectory(const fs::path& hostDir) {
    std::vector<DosDirEntry> entries;
    std::error_code ec;
    for (fs::directory_iterator it(hostDir, ec), end; !ec && it != end; it.increment(ec)) {
        std::string hostName = it->path().filename().string();
        auto name = utf8To1252(hostName);
        if (!name) continue;
        std::error_code statError;
        entries.push_back({*name, std::move(hostName), it->is_directory(statError)});
    }
    std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) { return a.hostName < b.hostName; });
    return entries;
}

std::optional<DosDirEntry> findDosEntry(const fs::path& hostDir, std::string_view dosName) {
    std::optional<DosDirEntry> caseBlind;
    for (auto& entry : listDosDirectory(hostDir)) {
        if (entry.dosName == dosName) return entry;
        if (!caseBlind && equalsNoCase1252(entry.dosName, dosName)) caseBlind = entry;
    }
    return caseBlind;
}

std::optional<std::string> dosNameOf(const fs::path&, std::string_view hostName) {
    return utf8To1252(hostName);
}

}  // namespace tz::dos
