// F3: a window that shows a file, text with line numbers or anything else as hex, with a search;
// and the bytes of an archive's member, taken out by the stand-ins' own readers.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/archive_folder.h"
#include "tzmodule.h"

namespace tz::host {

// The most the viewer reads of a file or a member.
inline constexpr std::size_t kViewedBytes = 32u << 20;

// Whether the bytes read as text: no NUL, and few controls besides line ends, tabs and form feeds.
bool looksLikeText(std::string_view bytes);

// The lines the viewer shows: text numbered from 1, its tabs spread to blanks and its controls
// escaped, in the character set; anything else as 16 bytes a line in hex, beside the printable ones.
std::vector<std::string> viewLines(std::string_view bytes);

// The index of the first line from `from` on (wrapping round) that holds `text`, without regard to
// case; nothing when none does.
std::optional<std::size_t> findLine(const std::vector<std::string>& lines, std::size_t from, std::string_view text);

// The file's first kViewedBytes; nothing, and why, when it cannot be read.
std::optional<std::string> fileContents(const std::filesystem::path& file, std::string& why);
// A member's bytes (its stored path), taken out in memory by the stand-ins' readers (zlib's inflate
// for a ZIP, never past the size its directory gives); nothing, and why, for one that cannot be
// (scrambled, damaged, too large).
std::optional<std::string> memberContents(const ArchiveFolder& archive, const std::string& storedPath,
                                          std::string& why);

// Shows the lines in a window over `owner` until Esc or F3: the arrows, PgUp, PgDn, Home and End
// move in it, / or F7 asks for a text and goes to the next line that holds it.
void showViewer(HINSTANCE instance, HWND owner, const std::string& title, const std::vector<std::string>& lines);

const DialogTemplate& viewerTemplate();
const DialogTemplate& viewerSearchTemplate();

inline constexpr int kViewerList = 2200;
inline constexpr int kViewerStatus = 2201;
inline constexpr int kViewerSearchField = 2210;

}  // namespace tz::host
