#include "drivers/terminal/input_decoder.h"

#include <array>
#include <optional>

namespace tz::term {

namespace {

constexpr char kEsc = 0x1B;
constexpr std::size_t kMaxSequence = 96;  // longer CSI runs are noise, not keys

// Printable ASCII on a US keyboard: the key and whether Shift is part of it.
struct CharKey {
    char c;
    WORD vk;
    bool shift;
};

constexpr std::array kPunctuation = {
    CharKey{' ', VK_SPACE, false}, CharKey{')', '0', true},   CharKey{'!', '1', true},  CharKey{'@', '2', true},
    CharKey{'#', '3', true},       CharKey{'$', '4', true},   CharKey{'%', '5', true},  CharKey{'^', '6', true},
    CharKey{'&', '7', true},       CharKey{'*', '8', true},   CharKey{'(', '9', true},  CharKey{';', 0xBA, false},
    CharKey{':', 0xBA, true},      CharKey{'=', 0xBB, false}, CharKey{'+', 0xBB, true}, CharKey{',', 0xBC, false},
    CharKey{'<', 0xBC, true},      CharKey{'-', 0xBD, false}, CharKey{'_', 0xBD, true}, CharKey{'.', 0xBE, false},
    CharKey{'>', 0xBE, true},      CharKey{'/', 0xBF, false}, CharKey{'?', 0xBF, true}, CharKey{'`', 0xC0, false},
    CharKey{'~', 0xC0, true},      CharKey{'[', 0xDB, false}, CharKey{'{', 0xDB, true}, CharKey{'\\', 0xDC, false},
    CharKey{'|', 0xDC, true},      CharKey{']', 0xDD, false}, CharKey{'}', 0xDD, true}, CharKey{'\'', 0xDE, false},
    CharKey{'"', 0xDE, true},
};

// The shifted character of an unshifted one on a US keyboard ('a' -> 'A', '1' -> '!'), or 0.
char32_t shiftedOf(char32_t c) {
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 'A';
    const TypedKey base = keyOfCharacter(c);
    if (base.shift || base.vk == 0 || base.vk == VK_SPACE)
        return 0;
    for (const auto& k : kPunctuation)
        if (k.vk == base.vk && k.shift)
            return static_cast<char32_t>(k.c);
    return 0;
}

KeyInput key(WORD vk, unsigned mods = 0, char32_t text = 0) {
    KeyInput k;
    k.vk = vk;
    k.mods = mods & kModsKnown;
    k.text = text;
    return k;
}

// A key typed as a plain byte or character (also after an ESC for Alt).
std::optional<KeyInput> keyOfChar(char32_t c) {
    switch (c) {
        case 0x0D:
            return key(VK_RETURN);
        case 0x09:
            return key(VK_TAB);
        case 0x7F:
        case 0x08:
            return key(VK_BACK);
        case 0x1B:
            return key(VK_ESCAPE);
        case 0x00:
            return key(VK_SPACE, kModCtrl, ' ');
        case 0x1C:
            return key(0xDC, kModCtrl, '\\');
        case 0x1D:
            return key(0xDD, kModCtrl, ']');
        case 0x1E:
            return key('6', kModCtrl, '6');
        case 0x1F:
            return key(0xBF, kModCtrl, '/');
        default:
            break;
    }
    if (c >= 0x01 && c <= 0x1A)
        return key(static_cast<WORD>('A' + c - 1), kModCtrl, c - 1 + 'a');
    if (c < 0x20 || (c >= 0x80 && c < 0xA0))
        return std::nullopt;
    const TypedKey t = keyOfCharacter(c);
    return key(t.vk, t.shift ? kModShift : 0, c);
}

// One UTF-8 character at the front: bytes used (0: cut short) and the code point (nothing: bad).
struct Utf8 {
    std::size_t used = 0;
    std::optional<char32_t> cp;
};

Utf8 utf8At(std::string_view s) {
    const auto b0 = static_cast<unsigned char>(s[0]);
    if (b0 < 0x80)
        return {1, b0};
    std::size_t n = 0;
    char32_t cp = 0;
    if ((b0 & 0xE0) == 0xC0) {
        n = 2;
        cp = b0 & 0x1F;
    } else if ((b0 & 0xF0) == 0xE0) {
        n = 3;
        cp = b0 & 0x0F;
    } else if ((b0 & 0xF8) == 0xF0) {
        n = 4;
        cp = b0 & 0x07;
    } else {
        return {1, std::nullopt};
    }
    for (std::size_t i = 1; i < n; ++i) {
        if (i >= s.size())
            return {0, std::nullopt};
        const auto b = static_cast<unsigned char>(s[i]);
        if ((b & 0xC0) != 0x80)
            return {i, std::nullopt};
        cp = (cp << 6) | (b & 0x3F);
    }
    static constexpr char32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < kLeast[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return {n, std::nullopt};
    return {n, cp};
}

// Parameters of a CSI sequence: fields split at ';', sub-fields at ':'; -1 where one is empty.
using Params = std::vector<std::vector<long>>;

Params parseParams(std::string_view text) {
    Params out(1, std::vector<long>(1, -1));
    for (char c : text) {
        if (c == ';') {
            out.emplace_back(1, -1);
        } else if (c == ':') {
            out.back().push_back(-1);
        } else if (c >= '0' && c <= '9') {
            long& v = out.back().back();
            v = (v < 0 ? 0 : v) * 10 + (c - '0');
            if (v > 0x10FFFF)
                v = 0x10FFFF + 1;  // nonsense stays nonsense without overflowing
        }
    }
    return out;
}

long param(const Params& p, std::size_t field, std::size_t sub, long fallback) {
    if (field >= p.size() || sub >= p[field].size() || p[field][sub] < 0)
        return fallback;
    return p[field][sub];
}

// The modifier field of a key sequence: modifier bits and the event type.
void applyModifiers(KeyInput& k, const Params& p, std::size_t field) {
    const long value = param(p, field, 0, 1);
    if (value >= 1)
        k.mods |= static_cast<unsigned>(value - 1) & kModsKnown;
    switch (param(p, field, 1, 1)) {
        case 2:
            k.action = KeyAction::Repeat;
            break;
        case 3:
            k.action = KeyAction::Release;
            break;
        default:
            k.action = KeyAction::Press;
            break;
    }
}

// A key numbered by a code point or by one of kitty's private-use numbers.
std::optional<KeyInput> keyOfCode(long code) {
    switch (code) {
        case 27:
            return key(VK_ESCAPE);
        case 13:
            return key(VK_RETURN);
        case 9:
            return key(VK_TAB);
        case 127:
        case 8:
            return key(VK_BACK);
        case 57358:
            return key(VK_CAPITAL);
        case 57359:
            return key(kVkScroll);
        case 57360:
            return key(VK_NUMLOCK);
        case 57361:
            return key(kVkSnapshot);
        case 57362:
            return key(VK_PAUSE);
        case 57409:
            return key(VK_DECIMAL, 0, '.');
        case 57410:
            return key(VK_DIVIDE, 0, '/');
        case 57411:
            return key(VK_MULTIPLY, 0, '*');
        case 57412:
            return key(VK_SUBTRACT, 0, '-');
        case 57413:
            return key(VK_ADD, 0, '+');
        case 57414:
            return key(VK_RETURN);
        case 57415:
            return key(0xBB, 0, '=');
        case 57416:
            return key(VK_SEPARATOR, 0, ',');
        case 57417:
            return key(VK_LEFT);
        case 57418:
            return key(VK_RIGHT);
        case 57419:
            return key(VK_UP);
        case 57420:
            return key(VK_DOWN);
        case 57421:
            return key(VK_PRIOR);
        case 57422:
            return key(VK_NEXT);
        case 57423:
            return key(VK_HOME);
        case 57424:
            return key(VK_END);
        case 57425:
            return key(VK_INSERT);
        case 57426:
            return key(VK_DELETE);
        case 57427:
            return key(VK_CLEAR);
        default:
            break;
    }
    if (code >= 57376 && code <= 57387)  // F13..F24; the old keyboard had no more
        return key(static_cast<WORD>(VK_F1 + 12 + (code - 57376)));
    if (code >= 57399 && code <= 57408)
        return key(static_cast<WORD>(VK_NUMPAD0 + (code - 57399)), 0, static_cast<char32_t>('0' + (code - 57399)));
    if (code == 57441 || code == 57447 || code == 57442 || code == 57448 || code == 57443 || code == 57449) {
        const WORD vk = (code == 57441 || code == 57447)   ? VK_SHIFT
                        : (code == 57442 || code == 57448) ? VK_CONTROL
                                                           : VK_MENU;
        KeyInput k = key(vk);
        k.modifierKey = true;
        return k;
    }
    if (code >= 57344 && code <= 63743)
        return std::nullopt;  // other private-use keys: media, super, hyper...
    if (code < 0x20 || code > 0x10FFFF)
        return std::nullopt;
    const auto c = static_cast<char32_t>(code);
    const TypedKey t = keyOfCharacter(c);
    return key(t.vk, t.shift ? kModShift : 0, c);
}

// Keys of the functional form CSI [1;mods] X and SS3 X.
std::optional<KeyInput> keyOfFinal(char final) {
    switch (final) {
        case 'A':
            return key(VK_UP);
        case 'B':
            return key(VK_DOWN);
        case 'C':
            return key(VK_RIGHT);
        case 'D':
            return key(VK_LEFT);
        case 'H':
            return key(VK_HOME);
        case 'F':
            return key(VK_END);
        case 'E':
            return key(VK_CLEAR);
        case 'P':
            return key(VK_F1);
        case 'Q':
            return key(static_cast<WORD>(VK_F1 + 1));
        case 'R':
            return key(static_cast<WORD>(VK_F1 + 2));
        case 'S':
            return key(static_cast<WORD>(VK_F1 + 3));
        case 'Z':
            return key(VK_TAB, kModShift);
        default:
            return std::nullopt;
    }
}

// Keys of the form CSI number [;mods] ~.
std::optional<KeyInput> keyOfTilde(long number) {
    switch (number) {
        case 1:
        case 7:
            return key(VK_HOME);
        case 2:
            return key(VK_INSERT);
        case 3:
            return key(VK_DELETE);
        case 4:
        case 8:
            return key(VK_END);
        case 5:
            return key(VK_PRIOR);
        case 6:
            return key(VK_NEXT);
        case 57427:
            return key(VK_CLEAR);
        default:
            break;
    }
    // F1..F20 in the VT220 numbering, which skips 16, 22, 27 and 30.
    static constexpr std::array<int, 20> kFunction = {11, 12, 13, 14, 15, 17, 18, 19, 20, 21,
                                                      23, 24, 25, 26, 28, 29, 31, 32, 33, 34};
    for (std::size_t i = 0; i < kFunction.size(); ++i)
        if (number == kFunction[i])
            return key(static_cast<WORD>(VK_F1 + i));
    return std::nullopt;
}

// SS3 keys: the cursor keys and F1..F4, and the keypad in application mode.
std::optional<KeyInput> keyOfSs3(char c) {
    if (auto k = keyOfFinal(c); k && c != 'Z')
        return k;
    if (c >= 'p' && c <= 'y')
        return key(static_cast<WORD>(VK_NUMPAD0 + (c - 'p')), 0, static_cast<char32_t>('0' + (c - 'p')));
    switch (c) {
        case 'M':
            return key(VK_RETURN);
        case 'X':
            return key(0xBB, 0, '=');
        case 'j':
            return key(VK_MULTIPLY, 0, '*');
        case 'k':
            return key(VK_ADD, 0, '+');
        case 'l':
            return key(VK_SEPARATOR, 0, ',');
        case 'm':
            return key(VK_SUBTRACT, 0, '-');
        case 'n':
            return key(VK_DECIMAL, 0, '.');
        case 'o':
            return key(VK_DIVIDE, 0, '/');
        default:
            return std::nullopt;
    }
}

MouseInput mouseOf(int b, int col, int row, bool press) {
    MouseInput m;
    m.button = (b & 0x03) | (b & 0xC0);
    m.motion = (b & 0x20) != 0;
    m.mods = ((b & 0x04) ? kModShift : 0) | ((b & 0x08) ? kModAlt : 0) | ((b & 0x10) ? kModCtrl : 0);
    m.col = col;
    m.row = row;
    m.press = press;
    return m;
}

}  // namespace

TypedKey keyOfCharacter(char32_t c) {
    if (c >= 'a' && c <= 'z')
        return {static_cast<WORD>(c - 'a' + 'A'), false};
    if (c >= 'A' && c <= 'Z')
        return {static_cast<WORD>(c), true};
    if (c >= '0' && c <= '9')
        return {static_cast<WORD>(c), false};
    for (const auto& k : kPunctuation)
        if (static_cast<char32_t>(k.c) == c)
            return {k.vk, k.shift};
    return {0xDF, false};  // a character of no key of its own: the key the headless driver types it with
}

namespace {

using Step = InputDecoder::Step;

// How a step reads: whether more bytes may still come, whether the terminal reports releases.
struct Reading {
    bool final = false;
    bool releases = false;
};

Step needMore() {
    return Step{};
}
Step dropped(std::size_t used) {
    return Step{used, {}};
}

Step withEvent(std::size_t used, TerminalEvent event) {
    Step step{used, {}};
    step.events.push_back(std::move(event));
    return step;
}

// A key (or nothing, for bytes that name none) after `used` bytes; only keys from escape
// sequences say that their release follows.
Step keyStep(std::optional<KeyInput> k, std::size_t used, bool fromSequence, const Reading& r) {
    if (!k)
        return dropped(used);
    k->releaseFollows = fromSequence && r.releases;
    return withEvent(used, *k);
}

// Plain text: one UTF-8 character.
Step decodeText(std::string_view s, const Reading& r) {
    const Utf8 u = utf8At(s);
    if (u.used == 0)
        return r.final ? dropped(s.size()) : needMore();
    return keyStep(u.cp ? keyOfChar(*u.cp) : std::nullopt, u.used, false, r);
}

// The answers and reports a CSI sequence with a leader byte carries.
struct LeaderReply {
    char leader;
    char final;
    TerminalReply::Kind kind;
    bool valueFromFirst;  // the reply's value is the first parameter
};
constexpr std::array kLeaderReplies = {
    LeaderReply{'?', 'u', TerminalReply::Kind::KeyboardFlags, true},
    LeaderReply{'?', 'c', TerminalReply::Kind::DeviceAttributes, false},
};

// X10 mouse: ESC [ M and three bytes.
Step decodeX10Mouse(std::string_view s, std::size_t used, const Reading& r) {
    if (s.size() < used + 3)
        return r.final ? dropped(s.size()) : needMore();
    const int b = static_cast<unsigned char>(s[used]) - 32;
    const int x = static_cast<unsigned char>(s[used + 1]) - 33;
    const int y = static_cast<unsigned char>(s[used + 2]) - 33;
    MouseInput m = mouseOf(b, x, y, (b & 0x03) != 3 || (b & 0x40));
    if (!m.press)
        m.button = 0;
    return withEvent(used + 3, m);
}

// kitty's CSI code ; mods ; text u.
std::optional<KeyInput> kittyKey(const Params& p) {
    auto k = keyOfCode(param(p, 0, 0, 0));
    if (!k)
        return k;
    applyModifiers(*k, p, 1);
    if (k->modifierKey || !k->text)
        return k;
    // The text typed: kitty's text field, else its shifted key, else ours.
    if (long t = param(p, 2, 0, -1); t >= 0x20 && t <= 0x10FFFF)
        k->text = static_cast<char32_t>(t);
    else if (long sh = param(p, 0, 1, -1); (k->mods & kModShift) && sh >= 0x20 && sh <= 0x10FFFF)
        k->text = static_cast<char32_t>(sh);
    else if (k->mods & kModShift)
        if (char32_t up = shiftedOf(k->text))
            k->text = up;
    return k;
}

// xterm's modifyOtherKeys: CSI 27 ; mods ; code ~
std::optional<KeyInput> otherKeysKey(const Params& p) {
    auto k = keyOfCode(param(p, 2, 0, 0));
    if (!k)
        return k;
    applyModifiers(*k, p, 1);
    if ((k->mods & kModShift) && k->text)
        if (char32_t up = shiftedOf(k->text))
            k->text = up;
    return k;
}

constexpr long kOtherKeysNumber = 27;
constexpr long kPasteStart = 200, kPasteEnd = 201;

// A key from a complete CSI sequence without a leader.
Step decodeCsiKey(char fin, const Params& p, std::size_t used, const Reading& r) {
    std::optional<KeyInput> k;
    if (fin == 'u') {
        k = kittyKey(p);
    } else if (fin == '~') {
        const long number = param(p, 0, 0, 0);
        if (number == kPasteStart || number == kPasteEnd)
            return dropped(used);  // bracketed paste marks: the text between is typed
        if (number == kOtherKeysNumber) {
            k = otherKeysKey(p);
        } else if ((k = keyOfTilde(number))) {
            applyModifiers(*k, p, 1);
        }
    } else if ((k = keyOfFinal(fin))) {
        applyModifiers(*k, p, 1);
    }
    return keyStep(k, used, true, r);
}

// ESC [ ...: keys, mouse reports and the terminal's answers.
Step decodeCsi(std::string_view s, const Reading& r) {
    std::size_t i = 2;
    char leader = 0;
    if (i < s.size() && (s[i] == '<' || s[i] == '=' || s[i] == '>' || s[i] == '?'))
        leader = s[i++];
    const std::size_t paramsStart = i;
    while (i < s.size() && static_cast<unsigned char>(s[i]) >= 0x20 && static_cast<unsigned char>(s[i]) <= 0x3F) ++i;
    if (i >= s.size()) {
        if (i > kMaxSequence)
            return dropped(i);
        if (!r.final)
            return needMore();
        // Cut short for good: ESC [ alone was Alt with '['; anything longer is noise.
        if (s.size() == 2)
            return keyStep(KeyInput{0xDB, '[', kModAlt}, 2, false, r);
        return dropped(s.size());
    }
    const auto finalByte = static_cast<unsigned char>(s[i]);
    if (finalByte < 0x40 || finalByte > 0x7E)
        return dropped(i);  // a control byte inside a sequence: drop what came before it
    const std::string_view paramText = s.substr(paramsStart, i - paramsStart);
    const char fin = static_cast<char>(finalByte);
    const std::size_t used = i + 1;

    if (fin == 'M' && !leader && paramText.empty())
        return decodeX10Mouse(s, used, r);
    const Params p = parseParams(paramText);
    if (leader == '<' && (fin == 'M' || fin == 'm'))
        return withEvent(used, mouseOf(static_cast<int>(param(p, 0, 0, 0)), static_cast<int>(param(p, 1, 0, 1)) - 1,
                                       static_cast<int>(param(p, 2, 0, 1)) - 1, fin == 'M'));
    for (const LeaderReply& reply : kLeaderReplies)
        if (leader == reply.leader && fin == reply.final)
            return withEvent(used,
                             TerminalReply{reply.kind, reply.valueFromFirst ? static_cast<int>(param(p, 0, 0, 0)) : 0});
    if (leader)
        return dropped(used);
    if ((fin == 'I' || fin == 'O') && paramText.empty())
        return withEvent(used,
                         TerminalReply{fin == 'I' ? TerminalReply::Kind::FocusIn : TerminalReply::Kind::FocusOut, 0});
    return decodeCsiKey(fin, p, used, r);
}

// ESC O ...: the keys of the application keypad and cursor modes.
Step decodeSs3(std::string_view s, const Reading& r) {
    if (s.size() == 2)
        return r.final ? keyStep(KeyInput{'O', 'O', kModAlt | kModShift}, 2, false, r) : needMore();
    std::size_t i = 2;
    unsigned mods = 0;
    if (s[i] >= '1' && s[i] <= '9') {
        // Old xterms put the modifier parameter right after SS3.
        mods = static_cast<unsigned>(s[i] - '1') & kModsKnown;
        if (++i >= s.size())
            return r.final ? dropped(s.size()) : needMore();
    }
    auto k = keyOfSs3(s[i]);
    if (k)
        k->mods |= mods;
    return keyStep(k, i + 1, true, r);
}

// ESC and a character: Alt with that key.
Step decodeAltCharacter(std::string_view s, const Reading& r) {
    const Utf8 u = utf8At(s.substr(1));
    if (u.used == 0)
        return r.final ? keyStep(key(VK_ESCAPE), 1, false, r) : needMore();
    auto k = u.cp ? keyOfChar(*u.cp) : std::nullopt;
    if (k)
        k->mods |= kModAlt;
    return keyStep(k, 1 + u.used, false, r);
}

}  // namespace

InputDecoder::Step InputDecoder::decodeOne(std::string_view s, bool final) const {
    const Reading r{final, releases_};
    if (s.empty())
        return needMore();
    if (s[0] != kEsc)
        return decodeText(s, r);
    if (s.size() == 1)
        return final ? keyStep(key(VK_ESCAPE), 1, false, r) : needMore();
    switch (s[1]) {
        case '[':
            return decodeCsi(s, r);
        case 'O':
            return decodeSs3(s, r);
        case kEsc:
            return decodeAltSequence(s, final);
        default:
            return decodeAltCharacter(s, r);
    }
}

InputDecoder::Step InputDecoder::decodeAltSequence(std::string_view s, bool final) const {
    // ESC ESC [ A and the like: Alt with a key sequence (rxvt).
    if (s.size() == 2)
        return final ? keyStep(key(VK_ESCAPE, kModAlt), 2, false, Reading{final, releases_}) : needMore();
    if (s[2] != '[' && s[2] != 'O')
        return keyStep(key(VK_ESCAPE), 1, false, Reading{final, releases_});
    Step inner = decodeOne(s.substr(1), final);
    if (inner.used == 0)
        return needMore();
    for (auto& e : inner.events)
        if (auto* k = std::get_if<KeyInput>(&e))
            k->mods |= kModAlt;
    inner.used += 1;
    return inner;
}

std::vector<TerminalEvent> InputDecoder::decode(bool final) {
    std::vector<TerminalEvent> out;
    std::size_t at = 0;
    while (at < buffer_.size()) {
        Step step = decodeOne(std::string_view(buffer_).substr(at), final);
        if (step.used == 0)
            break;
        at += step.used;
        bool reply = false;
        for (auto& e : step.events) {
            reply = reply || std::holds_alternative<TerminalReply>(e);
            out.push_back(std::move(e));
        }
        // A reply may change how the bytes after it read (kitty's flags): the driver acts on it first.
        if (reply)
            break;
    }
    buffer_.erase(0, at);
    return out;
}

}  // namespace tz::term
