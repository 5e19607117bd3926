// An archive opened as a folder in a panel, over any file read as a ZIP and as an LHA: it never
// throws, every folder it lists is one that can be entered, no name it shows holds a control
// character, a refused member is never a folder, and each list line fits the panel's list. A
// member taken out for the viewer is never longer than its size, and the viewer's lines of it
// (and of the file itself) hold no control character.
#include "fuzz_support.h"
#include "host/archive_actions.h"
#include "host/archive_folder.h"
#include "host/viewer.h"
#include "memory_file.h"

#include <cstdint>
#include <string>
#include <vector>

namespace {

bool holdsControls(const std::string& text) {
    for (const char c : text)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            return true;
    return false;
}

void checkViewed(std::string_view bytes) {
    for (const auto& line : tz::host::viewLines(bytes))
        FUZZ_CHECK(!holdsControls(line), "a viewer's line with a control: " + tzfuzz::shown(line));
}

// Walks the folders below `path`, at most `budget` of them and their members.
void walk(tz::host::ArchiveFolder& archive, std::vector<std::string>& path, int& budget) {
    const auto* items = archive.itemsIn(path);
    FUZZ_CHECK(items != nullptr, "a listed folder cannot be entered");
    std::vector<std::string> folders;
    for (const auto& item : *items) {
        FUZZ_CHECK(!holdsControls(item.dosName), "a DOS name with a control: " + tzfuzz::shown(item.dosName));
        FUZZ_CHECK(!holdsControls(item.realName), "a shown name with a control: " + tzfuzz::shown(item.realName));
        FUZZ_CHECK(!(item.refused && item.isDirectory), "a refused member listed as a folder");
        FUZZ_CHECK(item.hostName != ".." && item.hostName != ".", "a folder named " + item.hostName);
        FUZZ_CHECK(tz::host::archiveItemLine(item).size() <= 127, "a line longer than the list holds");
        if (item.isDirectory)
            folders.push_back(item.hostName);
        else if (!item.refused && --budget >= 0) {
            std::string why;
            if (const auto bytes = tz::host::memberContents(archive, item.storedPath, why)) {
                FUZZ_CHECK(bytes->size() <= item.size, "a member longer than its size");
                checkViewed(*bytes);
            } else {
                FUZZ_CHECK(!why.empty() && !holdsControls(why), "a member refused without a plain reason");
            }
        }
    }
    for (const auto& name : folders) {
        if (--budget < 0)
            return;
        path.push_back(name);
        walk(archive, path, budget);
        tz::host::planExtraction(archive, "D:\\A.ZIP", {path}, "E:\\");
        path.pop_back();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static tzfuzz::MemoryFile file("archive");
    file.assign(data, size);
    (void)tz::host::archiveKindOf(file.path());
    checkViewed(std::string_view(reinterpret_cast<const char*>(data), size));
    for (const auto kind : {tz::host::ArchiveKind::Zip, tz::host::ArchiveKind::Lha}) {
        try {
            tz::host::ArchiveFolder archive(file.path(), kind);
            FUZZ_CHECK(!holdsControls(archive.problem()),
                       "a problem with a control: " + tzfuzz::shown(archive.problem()));
            std::vector<std::string> path;
            int budget = 200;
            walk(archive, path, budget);
        } catch (const std::exception& e) {
            FUZZ_CHECK(false, std::string("opening the archive threw: ") + e.what());
        }
    }
    return 0;
}
