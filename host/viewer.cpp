#include "host/viewer.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <system_error>

#include "common/exit_status.h"
#include "common/terminal_text.h"
#include "tzhost.h"
#include "lha/lha_reader.h"
#include <zlib.h>
#include "zip/zip_directory.h"

namespace tz::host {

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kTextSample = 64 * 1024;
constexpr int kTabWidth = 8;
constexpr int kSearchLimit = 63;
constexpr WORD kCloseKey = VK_F1 + 2;   // F3, as it opened the window
constexpr WORD kSearchKey = VK_F1 + 6;  // F7
constexpr std::uint16_t kStored = 0;
constexpr std::uint16_t kDeflated = 8;

// A stored or deflated member's bytes, never more than the directory gives, its CRC checked.
std::optional<std::string> unpackZipMember(const fs::path& file, const arc::zip::ZipEntry& entry) {
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    std::optional<std::string> result;
    if (const auto local = arc::zip::readLocalHeader(fd, entry.localHeaderAt)) {
        std::string packed(static_cast<std::size_t>(entry.compressedSize), '\0');
        const ssize_t n = ::pread(fd, packed.data(), packed.size(), static_cast<off_t>(local->dataAt));
        std::string out;
        bool whole = n == static_cast<ssize_t>(packed.size());
        if (whole && entry.method == kStored) {
            out = std::move(packed);
        } else if (whole) {
            out.resize(static_cast<std::size_t>(entry.size));
            z_stream z{};
            whole = ::inflateInit2(&z, -MAX_WBITS) == Z_OK;
            if (whole) {
                z.next_in = reinterpret_cast<Bytef*>(packed.data());
                z.avail_in = static_cast<uInt>(packed.size());
                z.next_out = reinterpret_cast<Bytef*>(out.data());
                z.avail_out = static_cast<uInt>(out.size());
                // Room for exactly the size given: a member that would inflate past it fails here.
                whole = ::inflate(&z, Z_FINISH) == Z_STREAM_END && z.avail_out == 0;
                ::inflateEnd(&z);
            }
        }
        if (whole && out.size() == entry.size &&
            ::crc32(0, reinterpret_cast<const Bytef*>(out.data()), static_cast<uInt>(out.size())) == entry.crc)
            result = std::move(out);
    }
    ::close(fd);
    return result;
}

std::string readAll(int fd, std::size_t limit, std::string& why) {
    std::string bytes;
    char buffer[1 << 16];
    while (bytes.size() < limit) {
        const ssize_t n = ::read(fd, buffer, std::min(sizeof buffer, limit - bytes.size()));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            why = std::strerror(errno);
            return {};
        }
        if (n == 0)
            break;
        bytes.append(buffer, static_cast<std::size_t>(n));
    }
    return bytes;
}

std::string textLine(std::string_view raw) {
    std::string spread;
    for (const char c : raw) {
        if (c == '\t')
            spread.append(static_cast<std::size_t>(kTabWidth - static_cast<int>(spread.size()) % kTabWidth), ' ');
        else
            spread += c;
    }
    return systemTextOf(arc::mayHoldControls(spread) ? arc::escapeControls(spread) : spread);
}

}  // namespace

bool looksLikeText(std::string_view bytes) {
    const std::string_view sample = bytes.substr(0, kTextSample);
    std::size_t controls = 0;
    for (const char c : sample) {
        const auto b = static_cast<unsigned char>(c);
        if (b == 0)
            return false;
        if ((b < 0x20 && c != '\n' && c != '\r' && c != '\t' && c != '\f') || b == 0x7F)
            ++controls;
    }
    return controls * 10 <= sample.size();
}

std::vector<std::string> viewLines(std::string_view bytes) {
    std::vector<std::string> lines;
    if (looksLikeText(bytes)) {
        std::size_t number = 0;
        for (std::size_t start = 0; start < bytes.size();) {
            std::size_t end = bytes.find('\n', start);
            const bool last = end == std::string_view::npos;
            if (last)
                end = bytes.size();
            std::string_view raw = bytes.substr(start, end - start);
            if (!raw.empty() && raw.back() == '\r')
                raw.remove_suffix(1);
            char head[32];
            std::snprintf(head, sizeof head, "%6zu  ", ++number);
            lines.push_back(head + textLine(raw));
            start = end + 1;
        }
        return lines;
    }
    static const char kHex[] = "0123456789ABCDEF";
    for (std::size_t at = 0; at < bytes.size(); at += 16) {
        char head[32];
        std::snprintf(head, sizeof head, "%08zX  ", at);
        std::string line = head, shown;
        for (std::size_t i = 0; i < 16; ++i) {
            if (at + i < bytes.size()) {
                const auto b = static_cast<unsigned char>(bytes[at + i]);
                line += kHex[b >> 4];
                line += kHex[b & 15];
                line += ' ';
                shown += b >= 0x20 && b < 0x7F ? static_cast<char>(b) : '.';
            } else {
                line += "   ";
            }
            if (i == 7)
                line += ' ';
        }
        lines.push_back(line + " |" + shown + "|");
    }
    return lines;
}

std::optional<std::size_t> findLine(const std::vector<std::string>& lines, std::size_t from, std::string_view text) {
    if (lines.empty() || text.empty())
        return std::nullopt;
    const auto upper = [](std::string s) {
        AnsiUpper(s.data());
        return s;
    };
    const std::string wanted = upper(std::string(text));
    for (std::size_t k = 0; k < lines.size(); ++k) {
        const std::size_t i = (from + k) % lines.size();
        if (upper(lines[i]).find(wanted) != std::string::npos)
            return i;
    }
    return std::nullopt;
}

std::optional<std::string> fileContents(const fs::path& file, std::string& why) {
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        why = std::strerror(errno);
        return std::nullopt;
    }
    std::string bytes = readAll(fd, kViewedBytes, why);
    ::close(fd);
    if (!why.empty())
        return std::nullopt;
    return bytes;
}

std::optional<std::string> memberContents(const ArchiveFolder& archive, const std::string& storedPath,
                                          std::string& why) {
    const std::string shown = archive.file().filename().string();
    try {
        if (archive.kind() == ArchiveKind::Lha) {
            arc::lha::ArchiveReader reader(archive.file());
            while (const auto m = reader.next()) {
                if (m->isDirectory || m->path != storedPath)
                    continue;
                if (m->originalSize > kViewedBytes) {
                    why = "too large to view";
                    return std::nullopt;
                }
                std::string contents;
                reader.extractTo(contents);
                return contents;
            }
            why = "it is not in the archive";
            return std::nullopt;
        }
        const arc::zip::ZipArchive zip = arc::zip::readZipArchive(archive.file(), shown);
        const auto entry = std::find_if(zip.entries.begin(), zip.entries.end(),
                                        [&](const auto& e) { return e.name == storedPath && !e.isDirectory; });
        if (entry == zip.entries.end()) {
            why = "it is not in the archive";
            return std::nullopt;
        }
        if (entry->encrypted) {
            why = "it is scrambled (F5 takes it out with the password)";
            return std::nullopt;
        }
        if (entry->size > kViewedBytes || entry->compressedSize > kViewedBytes + kViewedBytes / 8) {
            why = "too large to view";
            return std::nullopt;
        }
        if (entry->method != kStored && entry->method != kDeflated) {
            why = "only pkunzip with unzip takes it out (F5)";
            return std::nullopt;
        }
        arc::zip::memberRooms(zip);  // members that overlap are refused
        if (auto bytes = unpackZipMember(archive.file(), *entry))
            return bytes;
        why = "it cannot be decoded";
    } catch (const arc::Failure& e) {
        why = e.what();
    } catch (const arc::lha::DamagedArchive& e) {
        why = std::string("the archive is damaged: ") + e.what();
    } catch (const std::system_error& e) {
        why = e.code().message();
    }
    why = arc::escapeControls(why);
    return std::nullopt;
}

namespace {

constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;

const DialogItemTemplate kViewerItems[] = {
    {kViewerList, "LISTBOX", "", 0, 0, 312, 176, kChild | WS_VSCROLL | WS_TABSTOP},
    {kViewerStatus, "STATIC", "", 0, 176, 312, 8, kChild | SS_LEFT},
};
const DialogTemplate kViewerTemplate{"VIEWER",
                                     "View",
                                     0,
                                     0,
                                     312,
                                     184,
                                     WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_MAXIMIZE,
                                     nullptr,
                                     0,
                                     kViewerItems,
                                     std::size(kViewerItems)};

const DialogItemTemplate kSearchItems[] = {
    {kNoControlId, "STATIC", "Find:", 8, 8, 24, 8, kChild | SS_LEFT},
    {kViewerSearchField, "EDIT", "", 36, 8, 148, 8, kChild | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL},
    {IDOK, "BUTTON", "OK", 48, 24, 40, 8, kChild | BS_DEFPUSHBUTTON | WS_TABSTOP},
    {IDCANCEL, "BUTTON", "Cancel", 104, 24, 40, 8, kChild | BS_PUSHBUTTON | WS_TABSTOP},
};
const DialogTemplate kSearchTemplate{
    "VIEWSEARCH",           "Find", 40, 24, 192, 40, WS_POPUP | WS_VISIBLE | WS_CAPTION, nullptr, 0, kSearchItems,
    std::size(kSearchItems)};

// The one viewer open: the host runs one at a time.
struct Viewing {
    const std::vector<std::string>* lines = nullptr;
    std::string title;
    std::string search;  // the last text looked for
    bool open = false;
};
Viewing* gViewing = nullptr;

void showStatus(HWND dlg, const std::string& note) {
    const auto& v = *gViewing;
    // A note comes first, where a narrow screen still shows it.
    std::string status = v.title + "   " + (note.empty() ? "" : note + "   ") + std::to_string(v.lines->size()) +
                         (v.lines->size() == 1 ? " line" : " lines") + "   / or F7 finds, Esc or F3 closes";
    SetDlgItemText(dlg, kViewerStatus, status.c_str());
}

BOOL ViewerProc(HWND hDlg, UINT message, WPARAM wParam, LPARAM lParam) {
    if (!gViewing)
        return FALSE;
    switch (message) {
        case WM_SIZE: {
            const int width = LOWORD(static_cast<std::uintptr_t>(lParam)),
                      height = HIWORD(static_cast<std::uintptr_t>(lParam));
            MoveWindow(GetDlgItem(hDlg, kViewerList), 0, 0, width, std::max(1, height - 1), TRUE);
            MoveWindow(GetDlgItem(hDlg, kViewerStatus), 0, std::max(1, height - 1), width, 1, TRUE);
            return TRUE;
        }
        case WM_INITDIALOG:
            for (const auto& line : *gViewing->lines)
                SendDlgItemMessage(hDlg, kViewerList, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line.c_str()));
            SendDlgItemMessage(hDlg, kViewerList, LB_SETCURSEL, 0, 0);
            SetFocus(GetDlgItem(hDlg, kViewerList));
            showStatus(hDlg, "");
            return FALSE;
        case WM_COMMAND:
            if (wParam == IDCANCEL || wParam == IDOK) {
                gViewing->open = false;
                return TRUE;
            }
            return FALSE;
        default:
            return FALSE;
    }
}

BOOL SearchProc(HWND hDlg, UINT message, WPARAM wParam, LPARAM) {
    if (!gViewing)
        return FALSE;
    switch (message) {
        case WM_INITDIALOG:
            SendDlgItemMessage(hDlg, kViewerSearchField, EM_LIMITTEXT, kSearchLimit, 0);
            SetDlgItemText(hDlg, kViewerSearchField, gViewing->search.c_str());
            SetFocus(GetDlgItem(hDlg, kViewerSearchField));
            return FALSE;
        case WM_COMMAND:
            if (wParam == IDOK) {
                char text[kSearchLimit + 1] = {0};
                GetDlgItemText(hDlg, kViewerSearchField, text, sizeof text);
                gViewing->search = text;
                EndDialog(hDlg, 1);
                return TRUE;
            }
            if (wParam == IDCANCEL) {
                EndDialog(hDlg, 0);
                return TRUE;
            }
            return FALSE;
        default:
            return FALSE;
    }
}

void search(HINSTANCE instance, HWND dlg) {
    if (DialogBox(instance, kSearchTemplate.name, dlg, AsFarProc(SearchProc)) != 1 || gViewing->search.empty())
        return;
    const LRESULT caret = SendDlgItemMessage(dlg, kViewerList, LB_GETCURSEL, 0, 0);
    const std::size_t from = caret < 0 ? 0 : static_cast<std::size_t>(caret) + 1;
    if (const auto found = findLine(*gViewing->lines, from, gViewing->search)) {
        SendDlgItemMessage(dlg, kViewerList, LB_SETCURSEL, static_cast<WPARAM>(*found), 0);
        showStatus(dlg, "");
    } else {
        showStatus(dlg, "not found: " + systemTextOf(arc::escapeControls(gViewing->search)));
    }
    SetFocus(GetDlgItem(dlg, kViewerList));
}

}  // namespace

const DialogTemplate& viewerTemplate() {
    return kViewerTemplate;
}
const DialogTemplate& viewerSearchTemplate() {
    return kSearchTemplate;
}

void showViewer(HINSTANCE instance, HWND owner, const std::string& title, const std::vector<std::string>& lines) {
    if (gViewing)
        return;
    Viewing viewing{&lines, title, {}, true};
    gViewing = &viewing;
    HWND dlg = CreateDialog(instance, kViewerTemplate.name, owner, AsFarProc(ViewerProc));
    if (!dlg) {
        gViewing = nullptr;
        return;
    }
    SetWindowText(dlg, title.c_str());
    EnableWindow(owner, FALSE);
    MSG msg;
    bool quit = false;
    while (viewing.open) {
        if (!GetMessage(&msg, 0, 0, 0)) {
            quit = true;
            break;
        }
        const bool mine = msg.hwnd == dlg || GetParent(msg.hwnd) == dlg;
        if (mine && msg.message == WM_KEYDOWN && msg.wParam == kCloseKey)
            break;
        if (mine && ((msg.message == WM_KEYDOWN && msg.wParam == kSearchKey) ||
                     (msg.message == WM_CHAR && msg.wParam == '/'))) {
            search(instance, dlg);
            continue;
        }
        if (!IsDialogMessage(dlg, &msg))
            DispatchMessage(&msg);
    }
    EnableWindow(owner, TRUE);
    DestroyWindow(dlg);
    SetFocus(owner);
    gViewing = nullptr;
    if (quit)
        PostQuitMessage(0);
}

}  // namespace tz::host
