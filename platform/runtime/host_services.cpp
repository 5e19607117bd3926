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

std::optional<std::filesystem::path> hostDirectoryOf(std::string_view dosPath) {
    return dos::resolve(Runtime::instance().drives(), dosPath);
}

std::optional<std::string> dosPathOf(const std::filesystem::path& hostDir, char drive) {
    const auto index = dos::driveIndex(drive);
    if (!index) return std::nullopt;
    return Runtime::instance().drives().toDosPath(*index, hostDir);
}

std::shared_ptr<const DosListing> dosListingOf(const std::filesystem::path& hostDir) {
    return dos::dosDirectory(hostDir);
}

std::size_t entryCount(const DosListing& listing) { return listing.entries().size(); }

DosEntryView entryAt(const DosListing& listing, std::size_t index) {
    const dos::DosDirEntry& e = listing.entries().at(index);
    return {e.dosName, e.hostName, e.longName, e.isDirectory, e.aliased};
}

std::string systemTextOf(std::string_view hostText) { return dos::utf8To1252Lossy(hostText); }

bool watchDirectories(HWND hwnd, UINT message, const std::vector<std::filesystem::path>& directories) {
    return Runtime::instance().watchForChanges(hwnd, message, directories);
}

bool startsSystemModule(std::string_view commandLine) { return Runtime::instance().startsModule(commandLine); }

std::string lastModuleLoadError() { return Runtime::instance().lastLoadError(); }

}  // namespace tz
