// Names on their way to a terminal or the disk, over any bytes: escaped, they hold nothing a
// terminal takes as a control (glibc's UTF-8 decoder, within RFC 3629, says what a character
// is); without their controls, they hold no C0, DEL or C1 character; text without controls goes
// through as it is.
#include "common/terminal_text.h"
#include "fuzz_support.h"

#include <clocale>
#include <cstdint>
#include <cwchar>

namespace {

enum class Control { None, Character, StrayByte };

// The first control in `text`: a C0 control or DEL, a C1 character in UTF-8, or a byte 0x80-0x9F
// that is part of no UTF-8 character.
Control firstControl(const std::string& text, std::size_t& at) {
    std::mbstate_t state{};
    for (at = 0; at < text.size();) {
        const auto c = static_cast<unsigned char>(text[at]);
        if (c < 0x20 || c == 0x7F)
            return Control::Character;
        if (c < 0x80) {
            ++at;
            continue;
        }
        wchar_t wc = 0;
        const std::size_t n = std::mbrtowc(&wc, text.data() + at, text.size() - at, &state);
        // glibc takes sequences past U+10FFFF too; RFC 3629, as terminals, does not.
        const bool bad = n == static_cast<std::size_t>(-1) || n == static_cast<std::size_t>(-2) || n == 0 ||
                         static_cast<std::uint32_t>(wc) > 0x10FFFF || (wc >= 0xD800 && wc <= 0xDFFF);
        if (bad) {
            state = {};
            if (c <= 0x9F)
                return Control::StrayByte;
            ++at;
            continue;
        }
        if (wc >= 0x80 && wc <= 0x9F)
            return Control::Character;
        at += n;
    }
    return Control::None;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool utf8 = std::setlocale(LC_CTYPE, "C.UTF-8") != nullptr;
    FUZZ_CHECK(utf8, std::string("no C.UTF-8 locale"));
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::size_t at = 0;

    const std::string escaped = tz::arc::escapeControls(text);
    FUZZ_CHECK(firstControl(escaped, at) == Control::None,
               tzfuzz::shown(text) + " escaped as " + tzfuzz::shown(escaped) + ", a control at " + std::to_string(at));
    FUZZ_CHECK(tz::arc::escapeControls(escaped) == escaped, tzfuzz::shown(text));

    const std::string without = tz::arc::withoutControls(text);
    const Control left = firstControl(without, at);
    FUZZ_CHECK(left != Control::Character, tzfuzz::shown(text) + " without controls is " + tzfuzz::shown(without));
    FUZZ_CHECK(without.size() <= text.size(), tzfuzz::shown(text));
    FUZZ_CHECK(tz::arc::withoutControls(without) == without, tzfuzz::shown(text));

    if (firstControl(text, at) == Control::None) {
        FUZZ_CHECK(escaped == text, tzfuzz::shown(text) + " changed to " + tzfuzz::shown(escaped));
        FUZZ_CHECK(without == text, tzfuzz::shown(text) + " changed to " + tzfuzz::shown(without));
    }

    // The same bytes as the parts of a path.
    std::vector<std::string> parts{""};
    for (const char c : text) {
        if (c == '/')
            parts.emplace_back();
        else
            parts.back().push_back(c);
    }
    for (const auto& part : tz::arc::partsWithoutControls(parts)) {
        FUZZ_CHECK(!part.empty() && part != "." && part != "..", tzfuzz::shown(text));
        FUZZ_CHECK(firstControl(part, at) != Control::Character, tzfuzz::shown(text));
    }
    return 0;
}
