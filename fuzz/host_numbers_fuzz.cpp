// The host's two numbers on a front-end's command line, over any text: the frame's reading must
// agree with the rule written out plainly here, and never read past the text's zero (the text
// lies in a block of its exact size).
#include "fuzz_support.h"
#include "frame.h"

#include <cstdint>
#include <string>

namespace {

// One number: blanks and tabs, one sign, decimal digits; the low 16 bits with the sign applied.
WORD ExpectedNumber(const std::string& s) {
    std::size_t i = 0;
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) i++;
    bool negative = false;
    if (i < s.size() && (s[i] == '-' || s[i] == '+')) {
        negative = s[i] == '-';
        i++;
    }
    std::uint32_t value = 0;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9')
        value = (value * 10 + static_cast<std::uint32_t>(s[i++] - '0')) & 0xFFFF;
    return static_cast<WORD>(negative ? (0x10000 - value) & 0xFFFF : value);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    text = text.substr(0, text.find('\0'));

    // One number over the whole text.
    tzfuzz::ExactText whole(text);
    WORD wOne = ReadHostNumber(whole.c_str());
    FUZZ_CHECK(wOne == ExpectedNumber(text), tzfuzz::shown(text) + " gave " + std::to_string(wOne));

    // Both numbers: a copy of at most 127 characters, split at its first blank.
    std::string copy = text.substr(0, BUFSIZE - 1);
    std::size_t blank = copy.find(' ');
    WORD wInst = ExpectedNumber(copy.substr(0, blank));
    // Without a blank there is no second number: it reads as 0.
    WORD wDlg = blank == std::string::npos ? 0 : ExpectedNumber(copy.substr(blank + 1));

    hInstTazle = 0xDEAD;
    hDlgTazle = 0xBEEF;
    tzfuzz::ExactText line(text);
    ReadHostNumbers(line.get());
    FUZZ_CHECK(hInstTazle == wInst && hDlgTazle == wDlg, tzfuzz::shown(text) + " gave " + std::to_string(hInstTazle) +
                                                             " " + std::to_string(hDlgTazle) + ", expected " +
                                                             std::to_string(wInst) + " " + std::to_string(wDlg));
    // The command line is the host's: it is read, never changed.
    FUZZ_CHECK(std::string(line.c_str()) == text, "the command line was changed: " + tzfuzz::shown(line.c_str()));
    return 0;
}
