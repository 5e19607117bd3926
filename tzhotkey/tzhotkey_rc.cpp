// Resources of TZHOTKEY: the key-name string table and the setup dialog "PROGHOT".
#include <iterator>

#include "tzhk.h"

// A key's name is string key + 536 for codes 1 to 47 and key + 487 for codes 96 to 144; the
// ids between without text give an empty name.
const tz::StringResource HKStrings[] = {
    {539, "Break"},  {544, "BackSpace"},  {545, "Tab"},      {548, "Clear"},       {549, "Return"},
    {563, "ESC"},    {568, "Space Bar"},  {569, "Page Up"},  {570, "Page Down"},   {571, "End"},
    {572, "Home"},   {573, "Left Arrow"}, {574, "Up Arrow"}, {575, "Right Arrow"}, {576, "Down Arrow"},
    {581, "Insert"}, {582, "Delete"},     {583, "Num 0"},    {584, "Num 1"},       {585, "Num 2"},
    {586, "Num 3"},  {587, "Num 4"},      {588, "Num 5"},    {589, "Num 6"},       {590, "Num 7"},
    {591, "Num 8"},  {592, "Num 9"},      {593, "Num *"},    {594, "Num +"},       {596, "Num -"},
    {597, "Num ."},  {598, "Num /"},      {599, "F1"},       {600, "F2"},          {601, "F3"},
    {602, "F4"},     {603, "F5"},         {604, "F6"},       {605, "F7"},          {606, "F8"},
    {607, "F9"},     {608, "F10"},        {609, "F11"},      {610, "F12"},         {611, "F13"},
    {612, "F14"},    {613, "F15"},        {614, "F16"},
};
// Counted from the table, so an added string needs no change here. The value is a compile-time
// constant, set before HKDescriptor in another source file reads it during start-up.
const std::size_t cHKStrings = std::size(HKStrings);

static constexpr DWORD kControl = WS_CHILD | WS_VISIBLE;

// SetHKDlg acts on IDOK and IDCANCEL as WM_COMMAND values and writes to IDC_HOTKEYTEXT, so these
// ids must stay in step with it. "Alt A" is only a placeholder: WM_INITDIALOG replaces it with the
// edited entry's text. That text, 119 wide from 8, ends at 127, inside the group box, which ends
// at 132.
static const tz::DialogItemTemplate ProgHotItems[] = {
    {100, "STATIC", "Program Hot Keys ( ALT, CNTRL, SHIFT ) + Key ", 2, 5, 194, 11, kControl | SS_CENTER},
    {IDOK, "BUTTON", "OK", 152, 20, 39, 11, kControl | BS_DEFPUSHBUTTON | WS_TABSTOP},
    {IDC_HOTKEYTEXT, "STATIC", "Alt A", 8, 28, 119, 10, kControl | SS_CENTER},
    {IDCANCEL, "BUTTON", "Cancel", 152, 32, 39, 11, kControl | BS_DEFPUSHBUTTON | WS_TABSTOP},
    {139, "BUTTON", "Hot Keys Selected ", 4, 16, 128, 27, kControl | BS_GROUPBOX | WS_TABSTOP},
};

const tz::DialogTemplate HKDialogs[] = {
    {"PROGHOT", " Program Hot Keys ", 24, 44, 199, 48, WS_POPUP | WS_VISIBLE | WS_CAPTION, "Helv", 8, ProgHotItems,
     std::size(ProgHotItems)},
};
const std::size_t cHKDialogs = std::size(HKDialogs);
