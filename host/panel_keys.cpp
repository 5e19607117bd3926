#include "host/panel_keys.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "tzhost.h"

namespace tz::host {

namespace {

namespace fs = std::filesystem;

constexpr WORD kPeriodKey = 0xBE;  // the '.' key of a US keyboard
constexpr WORD kGoToKey = 'G';     // with Ctrl

std::string upper(std::string_view text) {
    std::string s(text);
    AnsiUpper(s.data());
    return s;
}

bool startsNoCase(std::string_view name, const std::string& upperPrefix) {
    return name.size() >= upperPrefix.size() && upper(name.substr(0, upperPrefix.size())) == upperPrefix;
}

std::string trimmed(std::string_view s) {
    const auto first = s.find_first_not_of(' ');
    if (first == std::string_view::npos)
        return {};
    return std::string(s.substr(first, s.find_last_not_of(' ') - first + 1));
}

// A typed host path, "~" standing for the home directory.
fs::path hostPathOf(const std::string& typed) {
    const std::string name = hostNameOfText(typed);
    if (name == "~" || name.starts_with("~/")) {
        const char* home = std::getenv("HOME");
        return fs::path(home ? home : "/") / name.substr(name.size() > 1 ? 2 : 1);
    }
    return name;
}

GoToPlace hostPlace(const std::string& typed) {
    std::error_code ec;
    const fs::path real = fs::canonical(hostPathOf(typed), ec);
    if (ec)
        return {{}, {}, "There is no " + typed + ": " + ec.message() + "."};
    const bool isDirectory = fs::is_directory(real, ec);
    const fs::path dir = isDirectory ? real : real.parent_path();
    const auto dosPath = dosPathOf(dir);
    if (!dosPath)
        return {{},
                {},
                typed + " is on no drive of tazle's (--drive), or its DOS path would be longer than 127 characters."};
    return {*dosPath, isDirectory ? std::string() : real.filename().string(), {}};
}

// The typed DOS path made absolute against the panel's path.
std::string absoluteOf(std::string typed, std::string_view panelPath) {
    for (char& c : typed)
        if (c == '/')
            c = '\\';
    if (typed.size() >= 2 && typed[1] == ':')
        return typed.size() == 2 ? typed + "\\" : typed;
    const std::string drive(panelPath.substr(0, 2));
    if (typed.starts_with('\\'))
        return drive + typed;
    std::string base(panelPath);
    if (!base.ends_with('\\'))
        base += '\\';
    return base + typed;
}

GoToPlace dosPlace(const std::string& typed, std::string_view panelPath) {
    const std::string absolute = absoluteOf(typed, panelPath);
    if (absolute.size() > kMaxDosPathLength)
        return {{}, {}, typed + " is longer than 127 characters."};
    const auto host = hostDirectoryOf(absolute);
    std::error_code ec;
    if (!host || !fs::exists(fs::symlink_status(*host, ec)))
        return {{}, {}, "There is no " + absolute + "."};
    const bool isDirectory = fs::is_directory(*host, ec);
    const fs::path dir = isDirectory ? *host : host->parent_path();
    const auto dosPath = dosPathOf(dir, static_cast<char>(absolute[0]));
    if (!dosPath)
        return {{}, {}, "The DOS path of " + absolute + " would be longer than 127 characters."};
    return {*dosPath, isDirectory ? std::string() : host->filename().string(), {}};
}

}  // namespace

bool isHotKey(const HostSettings& settings, WORD key, bool alt, bool shift, bool ctrl) {
    const WORD held = static_cast<WORD>((alt ? HK_ALT : 0) | (shift ? HK_SHIFT : 0) | (ctrl ? HK_CTRL : 0));
    for (const auto& row : settings.rows)
        for (const ButtonEntry& e : row)
            if (e.inUse && e.key == key && (e.flags & (HK_ALT | HK_SHIFT | HK_CTRL) & ~held) == 0)
                return true;
    return false;
}

std::string keyBarText(int width) {
    static constexpr std::string_view kTexts[] = {
        "F3 View  F4 Edit  F5 Copy  F6 Move  F7 MkDir  F8 Delete  Alt+. Hidden  Ctrl+G Go to  Alt+T Test",
        "F3 View F4 Edit F5 Copy F6 Move F7 MkDir F8 Delete Alt+. Hidden Ctrl+G Go to Alt+T Test",
        "F3 View F4 Edit F5 Copy F6 Move F7 MkDir F8 Delete Alt+. Hidden Ctrl+G Go to",
        "F3 View F5 Copy F6 Move F7 MkDir F8 Delete Alt+. Hidden Ctrl+G Go to",
        "F3 View F5 Copy F6 Move F7 MkDir F8 Delete Ctrl+G Go to",
        "F3 View F5 Copy F6 Move F7 MkDir F8 Delete",
        "F5 Copy F6 Move F7 MkDir F8 Delete",
        "F5 Copy F6 Move F7 MkDir F8 Del",
        "F5 F6 F7 F8: files",
    };
    for (std::string_view text : kTexts)
        if (static_cast<int>(text.size()) <= width)
            return std::string(text);
    return {};
}

bool isShowHiddenKey(const MSG& msg) {
    return msg.message == WM_SYSKEYDOWN && msg.wParam == kPeriodKey && GetKeyState(VK_CONTROL) >= 0 &&
           GetKeyState(VK_SHIFT) >= 0;
}

bool isGoToKey(const MSG& msg) {
    return msg.message == WM_KEYDOWN && msg.wParam == kGoToKey && GetKeyState(VK_CONTROL) < 0 &&
           GetKeyState(VK_MENU) >= 0;
}

bool endsTypeAhead(const MSG& msg) {
    if (msg.message != WM_KEYDOWN)
        return msg.message == WM_LBUTTONDOWN;
    switch (msg.wParam) {
        case VK_UP:
        case VK_DOWN:
        case VK_PRIOR:
        case VK_NEXT:
        case VK_HOME:
        case VK_END:
        case VK_TAB:
        case VK_RETURN:
        case VK_ESCAPE:
        case VK_SPACE:
            return true;
        default:
            return false;
    }
}

char typeAheadCharacter(const MSG& msg) {
    if (msg.message != WM_CHAR)
        return 0;
    const auto c = static_cast<unsigned char>(msg.wParam);
    return c > ' ' && c != 0x7F ? static_cast<char>(c) : 0;
}

const std::string& TypeAhead::type(char c, Clock::time_point now) {
    if (prefix_.empty() || now - last_ > kPause)
        prefix_.clear();
    prefix_ += c;
    last_ = now;
    return prefix_;
}

int findByPrefix(const std::vector<ItemNames>& items, int from, std::string_view prefix) {
    const int count = static_cast<int>(items.size());
    if (count == 0 || prefix.empty())
        return -1;
    const std::string wanted = upper(prefix);
    const int start = ((from % count) + count) % count;
    for (int k = 0; k < count; ++k) {
        const int i = (start + k) % count;
        const ItemNames& item = items[static_cast<std::size_t>(i)];
        if (startsNoCase(item.dosName, wanted) || startsNoCase(item.realName, wanted))
            return i;
    }
    return -1;
}

GoToPlace goToPlace(std::string_view typed, std::string_view panelPath) {
    const std::string text = trimmed(typed);
    if (text.empty())
        return {{}, {}, "No path was typed."};
    if (text.starts_with('/') || text.starts_with('~'))
        return hostPlace(text);
    return dosPlace(text, panelPath);
}

}  // namespace tz::host
