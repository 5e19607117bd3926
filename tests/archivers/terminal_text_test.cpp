#include "common/terminal_text.h"

#include <gtest/gtest.h>

namespace tz::arc {
namespace {

// NBSP, "é", "€", a CJK character and an emoji: printable, also where their UTF-8 holds bytes
// from 0x80 to 0x9F after the first.
const std::string kPrintable =
    "\xc2\xa0"
    "caf\xc3\xa9 \xe2\x82\xac \xe4\xb8\xad \xf0\x9f\x98\x80";

struct TextCase {
    std::string text;
    std::string escaped;
    std::string without;
};

TEST(TerminalText, ControlsAreEscapedOrLeftOut) {
    const TextCase cases[] = {
        {"plain name.txt", "plain name.txt", "plain name.txt"},
        {"a\x1b[2Jb", "a^[[2Jb", "a[2Jb"},
        {"bel\a", "bel^G", "bel"},
        {"cr\rlf\n", "cr^Mlf^J", "crlf"},
        {"bs\b tab\t", "bs^H tab^I", "bs tab"},
        {std::string("nul\0x", 5), "nul^@x", "nulx"},
        {"\x1f", "^_", ""},
        {"del\x7f", "del^?", "del"},
        // C1 controls in UTF-8: CSI, NEL, the first and the last.
        {"csi\xc2\x9b"
         "2J",
         "csiM-^[2J", "csi2J"},
        {"\xc2\x85\xc2\x80\xc2\x9f", "M-^EM-^@M-^_", ""},
        // Bytes 0x80-0x9F that are no UTF-8 are C1 controls to an eight-bit terminal; on disk they
        // stay, as the letters of another character set (CP437 "ü", "¢").
        {"\x81\x9b", "M-^AM-^[", "\x81\x9b"},
        // Leaving a control out makes no C1 control of the bytes around it.
        {"\xc2\x1b\x9b", "\xc2^[M-^[", "\xc2"},
        {"c1\xc2\x9b.\xc2\xc2\x9b\x9b.", "c1M-^[.\xc2M-^[M-^[.", "c1.\xc2."},
        // A sequence cut short or overlong is no UTF-8: its bytes are taken one by one.
        {"\xe2\x9b", "\xe2M-^[", "\xe2\x9b"},
        {"\xc0\x9b", "\xc0M-^[", "\xc0\x9b"},
        {"\xe0\x80\x9b", "\xe0M-^@M-^[", "\xe0\x80\x9b"},
        {"\xf4\x90\x80\x80", "\xf4M-^PM-^@M-^@", "\xf4\x90\x80\x80"},  // past U+10FFFF
        // Characters past the C1 controls stay as they are.
        {kPrintable, kPrintable, kPrintable},
        {"^[ stays", "^[ stays", "^[ stays"},
        {"\xff\xfe", "\xff\xfe", "\xff\xfe"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(escapeControls(c.text), c.escaped) << c.text;
        EXPECT_EQ(withoutControls(c.text), c.without) << c.text;
        EXPECT_EQ(escapeControls(c.escaped), c.escaped) << "escaped twice: " << c.text;
    }
}

TEST(TerminalText, PartsKeepingNothingAreDroppedAndALastOneLeavesNoName) {
    using Parts = std::vector<std::string>;
    const std::pair<Parts, Parts> cases[] = {
        {{"d\x1bir", "f\a.txt"}, {"dir", "f.txt"}},
        {{"z", "\x1b", "y.txt"}, {"z", "y.txt"}},
        {{".\a.", "x.txt"}, {"x.txt"}},
        {{"\xc2\x85.", "x.txt"}, {"x.txt"}},
        {{"d", "\a"}, {}},
        {{"d", ".\a."}, {}},
        {{"\a\x1b"}, {}},
        {{}, {}},
    };
    for (const auto& [parts, kept] : cases)
        EXPECT_EQ(partsWithoutControls(parts), kept) << ::testing::PrintToString(parts);
}

}  // namespace
}  // namespace tz::arc
