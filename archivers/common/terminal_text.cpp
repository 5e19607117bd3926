#include "common/terminal_text.h"

#include <algorithm>

namespace tz::arc {
namespace {

// The length of the well-formed UTF-8 sequence at the start of `text` (no overlong form, no
// surrogate, nothing past U+10FFFF), 0 when there is none; `code` its code point.
std::size_t utf8Sequence(std::string_view text, char32_t& code) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(0);
    std::size_t length = 0;
    char32_t low = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        low = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        low = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        low = 0x10000;
    } else {
        return 0;
    }
    if (text.size() < length)
        return 0;
    code = lead & (0x7F >> length);
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xC0) != 0x80)
            return 0;
        code = (code << 6) | (byte(i) & 0x3F);
    }
    if (code < low || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return 0;
    return length;
}

// The first byte of every C1 control in UTF-8.
constexpr char kC1Lead = '\xC2';

bool isC0(unsigned char c) {
    return c < 0x20 || c == 0x7F;
}
bool isC1(char32_t c) {
    return c >= 0x80 && c <= 0x9F;
}

// Calls `plain(run)` for each run of bytes that holds no control and `control(code, bytes)` for
// each control (a C1 one by its code, whether it came as UTF-8 or as a byte of its own).
template <typename Plain, typename Control>
void split(std::string_view text, Plain plain, Control control) {
    std::size_t start = 0, i = 0;
    while (i < text.size()) {
        const auto c = static_cast<unsigned char>(text[i]);
        std::size_t length = 1;
        char32_t code = c;
        if (c >= 0x80) {
            length = utf8Sequence(text.substr(i), code);
            if (length == 0) {
                length = 1;
                code = c;
            }
        }
        if (isC0(c) || isC1(code)) {
            plain(text.substr(start, i - start));
            control(code, text.substr(i, length));
            start = i + length;
        }
        i += length;
    }
    plain(text.substr(start));
}

}  // namespace

std::string escapeControls(std::string_view text) {
    // Most lines are plain ASCII without a control: nothing to look at closer.
    if (std::all_of(text.begin(), text.end(), [](char c) {
            const auto byte = static_cast<unsigned char>(c);
            return byte >= 0x20 && byte < 0x7f;
        }))
        return std::string(text);
    std::string out;
    out.reserve(text.size());
    split(
        text, [&](std::string_view run) { out += run; },
        [&](char32_t code, std::string_view) {
            if (code >= 0x80) {
                out += "M-";
                code -= 0x80;
            }
            out += '^';
            out += static_cast<char>(code ^ 0x40);
        });
    return out;
}

bool mayHoldControls(std::string_view text) {
    return std::any_of(text.begin(), text.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte < 0x20 || byte == 0x7f || byte == static_cast<unsigned char>(kC1Lead);
    });
}

std::string withoutControls(std::string_view text) {
    if (!mayHoldControls(text))
        return std::string(text);
    std::string out;
    out.reserve(text.size());
    split(
        text, [&](std::string_view run) { out += run; },
        [&](char32_t code, std::string_view bytes) {
            // A byte of another character set stays, unless it would make a C1 control in UTF-8
            // with the byte before it, now that what stood between them is gone.
            if (code >= 0x80 && bytes.size() == 1 && (out.empty() || out.back() != kC1Lead))
                out += bytes;
        });
    return out;
}

std::vector<std::string> partsWithoutControls(std::vector<std::string> parts) {
    if (std::none_of(parts.begin(), parts.end(), [](const std::string& part) {
            return part.empty() || part == "." || part == ".." || mayHoldControls(part);
        }))
        return parts;
    std::vector<std::string> kept;
    for (const auto& part : parts) {
        std::string clean = withoutControls(part);
        if (clean.empty() || clean == "." || clean == "..") {
            if (&part == &parts.back())
                return {};
            continue;
        }
        kept.push_back(std::move(clean));
    }
    return kept;
}

}  // namespace tz::arc
