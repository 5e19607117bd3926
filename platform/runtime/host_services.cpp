// The runtime's services for a host (tzhost.h), over the running runtime's drive table, DOS view,
// change notices and module loader.
#include "tzhost.h"

#include "dos/cp1252.h"
#include "dos/dos_directory.h"
#include "dos/dos_path.h"
#include "dos/drive_table.h"
#include "runtime/change_notices.h"
#include "runtime/runtime.h"

namespace tz {

static_assert(kMaxDosPathLength == dos::kMaxDosPath);
static_assert(std::chrono::seconds(kDirectoryPollSeconds) == ChangeNotices::kPollInterval);

// Resolves with the drive table alone; no task's DOS state is passed in.
std::optional<std::filesystem::path> hostDirectoryOf(std::string_view dosPath) {
    return dos::resolve(Runtime::instance().drives(), dosPath);
}

std::optional<std::string> dosPathOf(const std::filesystem::path& hostDir, char drive) {
    const auto index = dos::driveIndex(drive);
    if (!index)
        return std::nullopt;
    return Runtime::instance().drives().toDosPath(*index, hostDir);
}

std::optional<std::string> dosPathOf(const std::filesystem::path& hostPath) {
    return Runtime::instance().drives().toDosPath(hostPath);
}

std::string hostNameOfText(std::string_view text) {
    return dos::cp1252ToUtf8Lossy(text);
}

std::string shownHostName(std::string_view hostName) {
    std::string shown;
    shown.reserve(hostName.size());
    for (std::size_t pos = 0; pos < hostName.size();) {
        const auto c = dos::nextUtf8(hostName, pos);
        dos::appendUtf8(shown, c && *c >= 0x20 && *c != 0x7F && !(*c >= 0x80 && *c < 0xA0) ? *c : U'?');
    }
    return shown;
}

// The caller's pointer keeps the listing alive while it reads the entries.
std::shared_ptr<const DosListing> dosListingOf(const std::filesystem::path& hostDir) {
    return dos::dosDirectory(hostDir);
}

std::size_t entryCount(const DosListing& listing) {
    return listing.entries().size();
}

DosEntryView entryAt(const DosListing& listing, std::size_t index) {
    const dos::DosDirEntry& e = listing.entries().at(index);
    return {e.dosName, e.hostName, e.longName, e.isDirectory, e.aliased, isHiddenHostName(e.hostName)};
}

bool isHiddenHostName(std::string_view hostName) {
    return hostName.starts_with('.');
}

std::string systemTextOf(std::string_view hostText) {
    return dos::utf8To1252Lossy(hostText);
}

bool watchDirectories(HWND hwnd, UINT message, const std::vector<std::filesystem::path>& directories) {
    return Runtime::instance().watchForChanges(hwnd, message, directories);
}

bool startsSystemModule(std::string_view commandLine) {
    return Runtime::instance().startsModule(commandLine);
}

std::string lastModuleLoadError() {
    return Runtime::instance().lastLoadError();
}

}  // namespace tz
