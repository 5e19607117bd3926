#include "host/layout.h"

#include <algorithm>
#include <iterator>
#include <vector>

#include "host/host.h"
#include "host/panel_keys.h"

namespace tz::host {

namespace {

constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;

// Client area 78 by 23 cells: a cell is 4 dialog units across and 8 down.
constexpr short cx(int cells) {
    return static_cast<short>(cells * 4);
}
constexpr short cy(int cells) {
    return static_cast<short>(cells * 8);
}

// The button row: two lines of buttons, each with its hot key under it.
constexpr int kButtonsPerLine = HK_ENTRIES / 2;

std::vector<DialogItemTemplate> makeItems() {
    std::vector<DialogItemTemplate> items = {
        {kSourcePath, "STATIC", "", cx(0), cy(0), cx(38), cy(1), kChild | SS_LEFT},
        {kDestinationPath, "STATIC", "", cx(40), cy(0), cx(38), cy(1), kChild | SS_LEFT},
        {kSourceList, "LISTBOX", "", cx(0), cy(1), cx(39), cy(16),
         kChild | WS_BORDER | WS_VSCROLL | WS_TABSTOP | LBS_NOTIFY | LBS_MULTIPLESEL | LBS_USETABSTOPS},
        {kDestinationList, "LISTBOX", "", cx(39), cy(1), cx(39), cy(16),
         kChild | WS_BORDER | WS_VSCROLL | WS_TABSTOP | LBS_NOTIFY | LBS_USETABSTOPS},
        {kStatus, "STATIC", "", cx(0), cy(17), cx(78), cy(1), kChild | SS_LEFT},
        {kPreviousRow, "BUTTON", "&< Row", cx(0), cy(18), cx(10), cy(1), kChild | BS_PUSHBUTTON | WS_TABSTOP},
        {kNextRow, "BUTTON", "Row &>", cx(11), cy(18), cx(10), cy(1), kChild | BS_PUSHBUTTON | WS_TABSTOP},
        {kSetHotKey, "BUTTON", "Set &Hot Key", cx(22), cy(18), cx(15), cy(1), kChild | BS_PUSHBUTTON | WS_TABSTOP},
        {kSwap, "BUTTON", "S&wap", cx(38), cy(18), cx(10), cy(1), kChild | BS_PUSHBUTTON | WS_TABSTOP},
        {kQuit, "BUTTON", "&Quit", cx(68), cy(18), cx(10), cy(1), kChild | BS_PUSHBUTTON | WS_TABSTOP},
        {kKeyBar, "STATIC", "", cx(49), cy(18), cx(18), cy(1), kChild | SS_LEFT},
    };
    for (int j = 0; j < HK_ENTRIES; ++j) {
        int col = (j % kButtonsPerLine) * 13, row = 19 + (j / kButtonsPerLine) * 2;
        items.push_back({static_cast<WORD>(kFirstButton + j), "BUTTON", "", cx(col), cy(row), cx(13), cy(1),
                         kChild | BS_PUSHBUTTON | WS_TABSTOP});
        items.push_back({static_cast<WORD>(kFirstHotKeyText + j), "STATIC", "", cx(col), cy(row + 1), cx(13), cy(1),
                         kChild | SS_CENTER});
    }
    return items;
}

// The smallest client area the host lays out in; a smaller screen shows part of it.
constexpr int kMinClientWidth = 60;
constexpr int kMinClientHeight = 10;
constexpr int kBottomRows = 6;  // the status line, the row of tools, two rows of buttons with their keys

void place(HWND dlg, int id, int x, int y, int w, int h) {
    MoveWindow(GetDlgItem(dlg, id), x, y, w, h, TRUE);
}

// The columns of a panel's items, in cells from the name: the name (8.3, with room for the wider
// letters of a proportional font), the size, the date, and for a name shown under its alias the
// real name, where the panel has room for a useful part of it.
constexpr int kSizeColumn = 15;
constexpr int kDateColumn = 26;
constexpr int kRealNameColumn = 37;
constexpr int kRealNameRoom = 6;
constexpr int kOutOfSight = 1000;

void setColumns(HWND dlg, int list, int width) {
    const int textWidth = width - 2;  // the mark in front, the scroll bar behind
    const int realName = textWidth >= kRealNameColumn + kRealNameRoom ? kRealNameColumn : kOutOfSight;
    const int stops[] = {cx(kSizeColumn), cx(kDateColumn), cx(realName)};
    SendDlgItemMessage(dlg, list, LB_SETTABSTOPS, std::size(stops), reinterpret_cast<LPARAM>(stops));
}

}  // namespace

const DialogTemplate& hostDialogTemplate() {
    static const std::vector<DialogItemTemplate> items = makeItems();
    static const DialogTemplate dialog{"TAZLE",
                                       "Tazle",
                                       0,
                                       0,
                                       cx(78),
                                       cy(23),
                                       WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | WS_MAXIMIZE,
                                       nullptr,
                                       0,
                                       items.data(),
                                       items.size()};
    return dialog;
}

void layOut(HWND dlg, int width, int height) {
    if (width < kMinClientWidth || height < kMinClientHeight) {
        width = std::max(width, kMinClientWidth);
        height = std::max(height, kMinClientHeight);
        MoveWindow(dlg, 0, 0, width + 2, height + 2, TRUE);
    }
    const int half = width / 2;
    const int listHeight = height - 1 - kBottomRows;
    place(dlg, kSourcePath, 0, 0, half - 1, 1);
    place(dlg, kDestinationPath, half + 1, 0, width - half - 1, 1);
    place(dlg, kSourceList, 0, 1, half, listHeight);
    place(dlg, kDestinationList, half, 1, width - half, listHeight);
    const int statusRow = height - kBottomRows;
    place(dlg, kStatus, 0, statusRow, width, 1);
    place(dlg, kPreviousRow, 0, statusRow + 1, 10, 1);
    place(dlg, kNextRow, 11, statusRow + 1, 10, 1);
    place(dlg, kSetHotKey, 22, statusRow + 1, 15, 1);
    place(dlg, kSwap, 38, statusRow + 1, 10, 1);
    place(dlg, kQuit, width - 10, statusRow + 1, 10, 1);
    const int keyBarWidth = std::max(0, width - 10 - 1 - 49);
    place(dlg, kKeyBar, 49, statusRow + 1, keyBarWidth, 1);
    SetDlgItemText(dlg, kKeyBar, keyBarText(keyBarWidth).c_str());
    for (int j = 0; j < HK_ENTRIES; ++j) {
        const int k = j % kButtonsPerLine, row = statusRow + 2 + (j / kButtonsPerLine) * 2;
        const int col = k * width / kButtonsPerLine, next = (k + 1) * width / kButtonsPerLine;
        place(dlg, kFirstButton + j, col, row, next - col, 1);
        place(dlg, kFirstHotKeyText + j, col, row + 1, next - col, 1);
    }
    setColumns(dlg, kSourceList, half);
    setColumns(dlg, kDestinationList, width - half);
}

}  // namespace tz::host
