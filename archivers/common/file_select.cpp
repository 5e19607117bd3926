#include "common/file_select.h"

#include <sys/stat.h>

#include <algorithm>
#include <system_error>

#include "common/dos_listing.h"
#include "common/dos_mask.h"
#include "common/dos_view.h"
#include "common/exit_status.h"
#include "common/stop_signals.h"
#include "dos/cp1252.h"

namespace tz::arc {
namespace fs = std::filesystem;
namespace {

struct Mask {
    std::vector<std::string> parts;  // one part: a name mask; more: a path mask
};

std::vector<Mask> parseMasks(const std::vector<std::string>& texts) {
    std::vector<Mask> masks;
    for (const auto& text : texts) {
        if (text.find(':') != std::string::npos || (!text.empty() && (text[0] == '\\' || text[0] == '/')))
            throw Failure(ExitStatus::BadSwitches, "mask \"" + tz::dos::cp1252ToUtf8Lossy(text) +
                                                       "\" must be relative to the current directory");
        Mask mask{maskParts(text)};
        if (!mask.parts.empty())
            masks.push_back(std::move(mask));
    }
    return masks;
}

// A path below the root: each part with the DOS view of the directory that holds it.
struct PathPart {
    // Borrowed from the walk() call that lists the directory; the part must be popped before that
    // call returns.
    const DosListing* directory;
    std::string hostName;
};
using PathParts = std::vector<PathPart>;

bool partMatches(const std::string& mask, const PathPart& part) {
    return part.directory->picks(mask, part.hostName);
}

bool maskMatches(const Mask& mask, const PathParts& path, bool anyDepth) {
    const std::size_t depth = path.size();
    if (mask.parts.size() == 1)
        return (anyDepth || depth == 1) && partMatches(mask.parts[0], path[depth - 1]);
    if (mask.parts.size() != depth)
        return false;
    for (std::size_t i = 0; i < depth; ++i)
        if (!partMatches(mask.parts[i], path[i]))
            return false;
    return true;
}

bool sameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

class Walker {
public:
    Walker(const Selection& selection, SelectionResult& result)
        : selection_(selection),
          result_(result),
          includes_(parseMasks(selection.includes)),
          excludes_(parseMasks(selection.excludes)) {
        for (const auto& mask : includes_)
            deepestPathMask_ = std::max(deepestPathMask_, mask.parts.size() > 1 ? mask.parts.size() : 1);
        for (const auto& path : selection.skip) {
            struct stat st {};
            if (::stat(path.c_str(), &st) == 0)
                skip_.push_back(st);
        }
    }

    void walk(const fs::path& dir, PathParts& parts, const std::string& relative, const std::string& dosRelative) {
        throwIfStopped();  // a large tree takes a while
        std::error_code ec;
        fs::directory_iterator probe(dir, ec);  // only to tell an unreadable directory
        if (ec) {
            const std::string shown = dosRelative.empty() ? std::string(".")
                                                          : shownName(dosRelative.substr(0, dosRelative.size() - 1),
                                                                      relative.substr(0, relative.size() - 1));
            result_.warnings.push_back("cannot read directory " + shown + ": " + ec.message());
            return;
        }
        const DosListing listing = DosListing::ofHostDirectory(dir);

        std::vector<const tz::dos::DosDirEntry*> subdirs;
        for (const auto& entry : listing.entries()) {
            const std::string& name = entry.hostName;
            const fs::path path = dir / name;
            struct stat lst {};
            if (::lstat(path.c_str(), &lst) != 0)
                continue;
            if (S_ISDIR(lst.st_mode)) {
                subdirs.push_back(&entry);  // a link to a directory is not followed
                continue;
            }
            struct stat st {};
            if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
                continue;
            parts.push_back({&listing, name});
            if (chosen(parts) && !skipped(st)) {
                SelectedFile file;
                file.host = path;
                file.relative = relative + name;
                file.name = name;
                file.dosRelative = dosRelative + entry.dosName;
                file.modified = st.st_mtime;
                file.size = static_cast<std::uint64_t>(st.st_size);
                file.mode = st.st_mode;
                result_.files.push_back(std::move(file));
            }
            parts.pop_back();
        }
        const std::size_t depth = parts.size() + 1;  // of the files in a subdirectory
        if (!selection_.recurse && depth >= deepestPathMask_)
            return;
        for (const auto* entry : subdirs) {
            parts.push_back({&listing, entry->hostName});
            walk(dir / entry->hostName, parts, relative + entry->hostName + "/", dosRelative + entry->dosName + "\\");
            parts.pop_back();
        }
    }

private:
    bool chosen(const PathParts& path) const {
        bool included = includes_.empty() ? (selection_.recurse || path.size() == 1) : false;
        for (const auto& mask : includes_) included = included || maskMatches(mask, path, selection_.recurse);
        if (!included)
            return false;
        for (const auto& mask : excludes_)
            if (maskMatches(mask, path, true))
                return false;
        return true;
    }

    bool skipped(const struct stat& st) const {
        return std::any_of(skip_.begin(), skip_.end(), [&](const struct stat& s) { return sameFile(s, st); });
    }

    const Selection& selection_;
    SelectionResult& result_;
    std::vector<Mask> includes_;
    std::vector<Mask> excludes_;
    // Stays 1, the root's own files, unless an inclusion path mask reaches deeper; exclusions
    // never extend the walk.
    std::size_t deepestPathMask_ = 1;
    std::vector<struct stat> skip_;
};

}  // namespace

SelectionResult selectFiles(const fs::path& root, const Selection& selection) {
    SelectionResult result;
    Walker walker(selection, result);
    PathParts parts;
    walker.walk(root, parts, "", "");
    return result;
}

}  // namespace tz::arc
