#include "common/dos_listing.h"

#include "common/dos_mask.h"
#include "dos/cp1252.h"

namespace tz::arc {

DosListing::DosListing(std::vector<tz::dos::DosDirEntry> entries) : entries_(std::move(entries)) {
    for (std::size_t i = 0; i < entries_.size(); ++i) byHostName_.emplace(entries_[i].hostName, i);
}

DosListing DosListing::ofHostDirectory(const std::filesystem::path& hostDir) {
    return DosListing(tz::dos::listDosDirectory(hostDir));
}

DosListing DosListing::ofNames(std::vector<tz::dos::HostDirName> names) {
    return DosListing(tz::dos::nameDosEntries(std::move(names)));
}

const tz::dos::DosDirEntry* DosListing::find(std::string_view hostName) const {
    const auto it = byHostName_.find(hostName);
    return it == byHostName_.end() ? nullptr : &entries_[it->second];
}

bool DosListing::picks(const std::string& mask, std::string_view hostName) const {
    const tz::dos::DosDirEntry* entry = find(hostName);
    if (entry == nullptr)
        return false;
    if (hasWildcards(mask))
        return matchesDosMask(mask, entry->dosName);
    // A plain name is looked up once per directory.
    auto it = named_.find(mask);
    if (it == named_.end()) {
        const tz::dos::DosDirEntry* named = tz::dos::findDosEntryIn(entries_, mask);
        it = named_
                 .emplace(mask, named ? std::optional<std::size_t>(static_cast<std::size_t>(named - entries_.data()))
                                      : std::nullopt)
                 .first;
    }
    return it->second && &entries_[*it->second] == entry;
}

namespace {

std::string joined(const std::vector<std::string>& path, std::size_t count) {
    std::string key;
    for (std::size_t i = 0; i < count; ++i) key += path[i] + "/";
    return key;
}

}  // namespace

PathsDosView::PathsDosView(const std::vector<std::vector<std::string>>& paths) {
    std::map<std::string, std::vector<tz::dos::HostDirName>> names;
    for (const auto& path : paths)
        for (std::size_t i = 0; i < path.size(); ++i) names[joined(path, i)].push_back({path[i], i + 1 < path.size()});
    for (auto& [key, list] : names) directories_.emplace(key, DosListing::ofNames(std::move(list)));
}

const DosListing* PathsDosView::directory(const std::vector<std::string>& path, std::size_t depth) const {
    const auto it = directories_.find(joined(path, depth));
    return it == directories_.end() ? nullptr : &it->second;
}

bool PathsDosView::picksName(const std::string& mask, const std::vector<std::string>& path) const {
    if (path.empty())
        return false;
    const DosListing* dir = directory(path, path.size() - 1);
    return dir != nullptr && dir->picks(mask, path.back());
}

bool PathsDosView::picksPath(const std::vector<std::string>& maskParts, const std::vector<std::string>& path) const {
    if (maskParts.size() != path.size() || path.empty())
        return false;
    for (std::size_t i = 0; i < path.size(); ++i) {
        const DosListing* dir = directory(path, i);
        if (dir == nullptr || !dir->picks(maskParts[i], path[i]))
            return false;
    }
    return true;
}

std::string PathsDosView::dosPath(const std::vector<std::string>& path) const {
    std::string dos;
    for (std::size_t i = 0; i < path.size(); ++i) {
        const DosListing* dir = directory(path, i);
        const tz::dos::DosDirEntry* entry = dir ? dir->find(path[i]) : nullptr;
        if (i > 0)
            dos += '\\';
        dos += entry ? entry->dosName : tz::dos::utf8To1252Lossy(path[i]);
    }
    return dos;
}

}  // namespace tz::arc
