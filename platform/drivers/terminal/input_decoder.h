// What a terminal sends, turned into keys, mouse events and answers to the driver's queries. Plain
// code over bytes: legacy xterm sequences (CSI and SS3 keys with their modifier parameter, ESC in
// front for Alt, control bytes for Ctrl), the kitty keyboard protocol (CSI ... u with event types,
// modifier keys of their own), xterm's modifyOtherKeys form, SGR and X10 mouse reports, focus
// reports, and the replies to CSI ? u and to the device attributes request.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "tzwin.h"

namespace tz::term {

// Modifier bits as terminals number them (the parameter is one more than these).
inline constexpr unsigned kModShift = 1;
inline constexpr unsigned kModAlt = 2;
inline constexpr unsigned kModCtrl = 4;
inline constexpr unsigned kModsKnown = kModShift | kModAlt | kModCtrl;

// Virtual keys that tzwin.h does not name.
inline constexpr WORD kVkSnapshot = 0x2C;
inline constexpr WORD kVkScroll = 0x91;

enum class KeyAction : std::uint8_t { Press, Repeat, Release };

struct KeyInput {
    WORD vk = 0;
    char32_t text = 0;  // the character the key types (before Ctrl), 0 for none
    unsigned mods = 0;  // kModShift | kModAlt | kModCtrl
    KeyAction action = KeyAction::Press;
    bool modifierKey = false;     // the key is Shift, Ctrl or Alt itself
    bool releaseFollows = false;  // the terminal will report this key's release

    friend bool operator==(const KeyInput&, const KeyInput&) = default;
};

struct MouseInput {
    int button = 0;  // 0 left, 1 middle, 2 right, 64 wheel up, 65 wheel down
    int col = 0;     // zero-based cell
    int row = 0;
    bool press = true;
    bool motion = false;
    unsigned mods = 0;

    friend bool operator==(const MouseInput&, const MouseInput&) = default;
};

struct TerminalReply {
    enum class Kind : std::uint8_t { KeyboardFlags, DeviceAttributes, FocusIn, FocusOut };
    Kind kind = Kind::DeviceAttributes;
    int value = 0;  // KeyboardFlags: the flags in force

    friend bool operator==(const TerminalReply&, const TerminalReply&) = default;
};

using TerminalEvent = std::variant<KeyInput, MouseInput, TerminalReply>;

// The key a character is typed with on a US keyboard, and whether Shift is part of it.
struct TypedKey {
    WORD vk = 0;
    bool shift = false;
};
TypedKey keyOfCharacter(char32_t c);

class InputDecoder {
public:
    // Bytes as they come; a sequence cut short waits for the rest.
    void feed(std::string_view bytes) { buffer_.append(bytes); }
    // Everything complete so far, up to and with the first reply to a query (which may change how
    // what follows reads): call again until it gives nothing.
    std::vector<TerminalEvent> take() { return decode(false); }
    // Bytes wait for the rest of a sequence (a lone ESC, say).
    bool pending() const { return !buffer_.empty(); }
    // No more bytes are coming soon: what waits is taken as it stands (ESC alone is the Esc key).
    std::vector<TerminalEvent> flush() { return decode(true); }

    // While the terminal reports releases (kitty's event types), keys from escape sequences say
    // that their release follows; plain text bytes never do.
    void setReleasesReported(bool on) { releases_ = on; }
    bool releasesReported() const { return releases_; }

    // One step over the front of `bytes`: how many bytes it took (0: needs more) and the events.
    struct Step {
        std::size_t used = 0;
        std::vector<TerminalEvent> events;
    };
    Step decodeOne(std::string_view bytes, bool final) const;

private:
    std::vector<TerminalEvent> decode(bool final);
    // ESC ESC and what follows.
    Step decodeAltSequence(std::string_view bytes, bool final) const;

    std::string buffer_;
    bool releases_ = false;
};

}  // namespace tz::term
