// What a file manager host asks of the runtime beyond the old API: the DOS view of the disk for
// its panels, notices when what they show changes, whether a command names a module of the
// system, and why the last start of one failed. Only a host uses these; the modules of the
// system see tzwin.h alone.
#pragma once

#include <cstddef>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tzwin.h"

namespace tz {

// The longest DOS path, in characters.
inline constexpr std::size_t kMaxDosPathLength = 127;

// The host directory that an absolute DOS path ("C:\WORK") names through the drive table;
// nothing when no drive holds it.
std::optional<std::filesystem::path> hostDirectoryOf(std::string_view dosPath);

// The absolute DOS path of a host directory on the drive `drive` ('C'), through the names the
// directories on the way have now; nothing when the drive does not hold it or the path would be
// too long.
std::optional<std::string> dosPathOf(const std::filesystem::path& hostDir, char drive);

// The same on the drive that covers it most closely; a file's path as well as a directory's.
std::optional<std::string> dosPathOf(const std::filesystem::path& hostPath);

// The host name a name typed in the system's character set stands for (its characters in UTF-8).
std::string hostNameOfText(std::string_view text);

// A host name as it may be shown in UTF-8: itself where it is UTF-8, a byte that is not (or a
// control character) as '?'.
std::string shownHostName(std::string_view hostName);

// One entry of a directory as DOS sees it; its texts live as long as the listing it came from.
struct DosEntryView {
    std::string_view dosName;   // the 8.3 name in the system's character set
    std::string_view hostName;  // the host's own name
    std::string_view longName;  // the host name in the character set
    bool isDirectory = false;
    bool aliased = false;  // the DOS name is an alias of a longer or unfit name
    bool hidden = false;   // the DOS hidden attribute: see isHiddenHostName
};

// Whether a host name carries the DOS hidden attribute: a name that begins with a dot (among them
// the work directories of the archivers and the temporary files of a copy).
bool isHiddenHostName(std::string_view hostName);

namespace dos {
class DosDirectory;
}
// The runtime's kept listing of a directory: two panels on one directory share one.
using DosListing = dos::DosDirectory;

// The listing of a host directory ("." and ".." left out), its entries in the byte order of their
// host names; without entries when the directory cannot be read.
std::shared_ptr<const DosListing> dosListingOf(const std::filesystem::path& hostDir);
std::size_t entryCount(const DosListing& listing);
DosEntryView entryAt(const DosListing& listing, std::size_t index);

// To a list box: item wParam shown as the host names it, lParam its text in UTF-8 (the same
// columns, none cut short) in place of its text where the driver can show it; "" shows the text
// again. LB_GETTEXT still gives the text in the character set.
inline constexpr UINT kListSetShownText = 0x01B0;

// Posts `message` to hwnd when one of the directories changes or an outside program ends; an
// empty list (or message 0) ends the watch. A directory replaced at its path is followed there.
// False when the system tells of no changes in one of them (no inotify, or its limit of
// watches reached): that one is looked at every kDirectoryPollSeconds instead, its inode and
// times compared.
inline constexpr int kDirectoryPollSeconds = 2;
bool watchDirectories(HWND hwnd, UINT message, const std::vector<std::filesystem::path>& directories);

// Whether WinExec starts this command line as a module of the system (its first word names one,
// in any case, with or without a path or an extension) rather than as an outside program: the
// runtime's own rule.
bool startsSystemModule(std::string_view commandLine);

// A host name or text (UTF-8, or any bytes) in the system's character set, '?' for what it has no
// place for, as the DOS view gives a long name.
std::string systemTextOf(std::string_view hostText);

// Why the last start of a module failed ("" when none did, or nothing is known).
std::string lastModuleLoadError();

}  // namespace tz
