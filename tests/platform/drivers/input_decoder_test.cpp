// The terminal's bytes as keys, mouse reports and replies: legacy sequences, ESC for Alt, control
// bytes for Ctrl, the kitty keyboard protocol, modifyOtherKeys, SGR and X10 mouse reports.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "drivers/terminal/input_decoder.h"

namespace {

using namespace tz::term;

KeyInput K(WORD vk, unsigned mods = 0, char32_t text = 0, KeyAction action = KeyAction::Press,
           bool releaseFollows = false) {
    KeyInput k;
    k.vk = vk;
    k.mods = mods;
    k.text = text;
    k.action = action;
    k.releaseFollows = releaseFollows;
    return k;
}

// A modifier key's own event. It says that a release follows, since terminals send such events
// only in the mode that also reports releases; the rows that use it set releases to true.
KeyInput Mod(WORD vk, KeyAction action, unsigned mods) {
    KeyInput k = K(vk, mods, 0, action, true);
    k.modifierKey = true;
    return k;
}

std::string describe(const TerminalEvent& e) {
    if (const auto* k = std::get_if<KeyInput>(&e))
        return "key vk=" + std::to_string(k->vk) + " mods=" + std::to_string(k->mods) +
               " text=" + std::to_string(static_cast<unsigned>(k->text)) +
               " action=" + std::to_string(static_cast<int>(k->action)) +
               (k->releaseFollows ? " release-follows" : "") + (k->modifierKey ? " modifier" : "");
    if (const auto* m = std::get_if<MouseInput>(&e))
        return "mouse b=" + std::to_string(m->button) + " " + std::to_string(m->col) + "," + std::to_string(m->row) +
               (m->press ? " press" : " release") + (m->motion ? " motion" : "") + " mods=" + std::to_string(m->mods);
    const auto& r = std::get<TerminalReply>(e);
    return "reply " + std::to_string(static_cast<int>(r.kind)) + " " + std::to_string(r.value);
}

std::string describeAll(const std::vector<TerminalEvent>& events) {
    std::string out;
    for (const auto& e : events) out += describe(e) + "; ";
    return out;
}

// Makes the failing input legible. The loop variable is unsigned so that bytes from 0x80 up stay
// positive; a signed char would print them as negative numbers.
std::string printable(const std::string& bytes) {
    std::string out;
    for (unsigned char c : bytes) {
        if (c == 0x1B)
            out += "ESC";
        else if (c < 0x20 || c >= 0x7F)
            out += "\\x" + std::to_string(c);
        else
            out += static_cast<char>(c);
    }
    return out;
}

struct Case {
    std::string bytes;
    std::vector<TerminalEvent> expected;
    bool releases = false;  // the terminal reports releases (kitty's event types)
};

void check(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        InputDecoder d;
        d.setReleasesReported(c.releases);
        d.feed(c.bytes);
        std::vector<TerminalEvent> got;
        for (auto events = d.take(); !events.empty(); events = d.take())
            got.insert(got.end(), events.begin(), events.end());
        for (auto& e : d.flush()) got.push_back(e);
        EXPECT_EQ(describeAll(got), describeAll(c.expected)) << "bytes: " << printable(c.bytes);
        EXPECT_FALSE(d.pending()) << printable(c.bytes);
    }
}

// The key and Shift are those that type the character on a US keyboard, while text keeps the
// character itself: "%" is the 5 key with Shift and the text '%'. Characters that this keyboard
// lacks share the key 0xDF without Shift.
TEST(InputDecoder, PlainBytesAreCharactersWithTheirUsKeys) {
    check({
        {"a", {K('A', 0, 'a')}},
        {"A", {K('A', kModShift, 'A')}},
        {"5", {K('5', 0, '5')}},
        {"%", {K('5', kModShift, '%')}},
        {" ", {K(VK_SPACE, 0, ' ')}},
        {"?", {K(0xBF, kModShift, '?')}},
        {"\\", {K(0xDC, 0, '\\')}},
        {"ab", {K('A', 0, 'a'), K('B', 0, 'b')}},
        // UTF-8: a character of the old set keeps its code point; the key is the headless one.
        {"\xC3\xA9", {K(0xDF, 0, U'\u00E9')}},
        {"\xE2\x82\xAC", {K(0xDF, 0, U'\u20AC')}},
    });
}

// A control byte plus 0x40 is the character held with Ctrl: 0x01 gives A, 0x1A gives Z and 0x1C
// the backslash. Return, Tab and both Backspace bytes are the exceptions, reported as their own
// keys without Ctrl. 0x0A is not among them and stays Ctrl+J. The text is the lower-case letter.
TEST(InputDecoder, ControlBytesAreCtrlWithALetterOrTheirOwnKeys) {
    check({
        {"\r", {K(VK_RETURN)}},
        {"\t", {K(VK_TAB)}},
        {"\x7F", {K(VK_BACK)}},
        {"\x08", {K(VK_BACK)}},
        {"\x01", {K('A', kModCtrl, 'a')}},
        {"\x1A", {K('Z', kModCtrl, 'z')}},
        {"\x0A", {K('J', kModCtrl, 'j')}},
        {std::string(1, '\0'), {K(VK_SPACE, kModCtrl, ' ')}},
        {"\x1C", {K(0xDC, kModCtrl, '\\')}},
    });
}

// ESC adds Alt to whatever follows, even to a whole sequence such as Up or to a control byte,
// which keeps its Ctrl. ESC [ and ESC O are also the beginnings of longer sequences, so they turn
// into Alt keys only when nothing follows; the capital O brings Shift with it.
TEST(InputDecoder, EscPrefixIsAltAndALoneEscIsTheEscKey) {
    check({
        {"\x1B", {K(VK_ESCAPE)}},
        {"\x1Bx", {K('X', kModAlt, 'x')}},
        {"\x1BX", {K('X', kModAlt | kModShift, 'X')}},
        {"\x1B\r", {K(VK_RETURN, kModAlt)}},
        {"\x1B\x7F", {K(VK_BACK, kModAlt)}},
        {"\x1B\x01", {K('A', kModAlt | kModCtrl, 'a')}},
        {"\x1B\x1B", {K(VK_ESCAPE, kModAlt)}},
        {"\x1B\x1B[A", {K(VK_UP, kModAlt)}},
        {"\x1B[", {K(0xDB, kModAlt, '[')}},
        {"\x1BO", {K('O', kModAlt | kModShift, 'O')}},
    });
}

// The modifier parameter is one more than a sum of bits: Shift 1, Alt 2, Ctrl 4, super 8, caps
// lock 64. So 5 is Ctrl, 8 is all of the first three, and 69 is 1 + 64 + 4, of which Ctrl remains.
// Without the parameter there are no modifiers. The same key can arrive in several forms, as Home
// does with H and with 1~.
TEST(InputDecoder, CursorAndFunctionKeysWithTheirModifiers) {
    check({
        {"\x1B[A", {K(VK_UP)}},
        {"\x1BOB", {K(VK_DOWN)}},
        {"\x1B[1;5C", {K(VK_RIGHT, kModCtrl)}},
        {"\x1B[1;2D", {K(VK_LEFT, kModShift)}},
        {"\x1B[H", {K(VK_HOME)}},
        {"\x1B[F", {K(VK_END)}},
        {"\x1B[1~", {K(VK_HOME)}},
        {"\x1B[4~", {K(VK_END)}},
        {"\x1B[2~", {K(VK_INSERT)}},
        {"\x1B[3;3~", {K(VK_DELETE, kModAlt)}},
        {"\x1B[5~", {K(VK_PRIOR)}},
        {"\x1B[6;5~", {K(VK_NEXT, kModCtrl)}},
        {"\x1BOP", {K(VK_F1)}},
        {"\x1B[1;2P", {K(VK_F1, kModShift)}},
        {"\x1BOS", {K(VK_F1 + 3)}},
        {"\x1B[15~", {K(VK_F1 + 4)}},
        {"\x1B[18;5~", {K(VK_F1 + 6, kModCtrl)}},
        {"\x1B[21;8~", {K(VK_F1 + 9, kModShift | kModAlt | kModCtrl)}},
        {"\x1B[24~", {K(VK_F1 + 11)}},
        {"\x1B[34~", {K(VK_F1 + 19)}},
        {"\x1B[Z", {K(VK_TAB, kModShift)}},
        {"\x1BOp", {K(VK_NUMPAD0, 0, '0')}},
        {"\x1BOM", {K(VK_RETURN)}},
        {"\x1BO5Q", {K(VK_F1 + 1, kModCtrl)}},
        // Modifier bits the runtime has no key for (super, caps lock) are left out.
        {"\x1B[1;9A", {K(VK_UP)}},
        {"\x1B[1;69A", {K(VK_UP, kModCtrl)}},
    });
}

// The fields are key code, modifiers with the event type after a colon, and text. In 97;5:3 the
// key is a, 5 - 1 = 4 is Ctrl, and 3 is a release; 2 is a repeat, and 1 or nothing a press. Keys
// such as Enter and Tab carry no text. A modifier key's press already counts its own bit, as in
// 57441;2, and its release no longer does, as in 57448;1:3.
TEST(InputDecoder, KittySequencesWithEventTypesAndModifierKeys) {
    const KeyAction P = KeyAction::Press, R = KeyAction::Release, Rep = KeyAction::Repeat;
    check({
        {"\x1B[97u", {K('A', 0, 'a', P, true)}, true},
        {"\x1B[97;5u", {K('A', kModCtrl, 'a', P, true)}, true},
        {"\x1B[97;5:3u", {K('A', kModCtrl, 'a', R, true)}, true},
        {"\x1B[97;1:2u", {K('A', 0, 'a', Rep, true)}, true},
        // Shift: the shifted key or the text field says what is typed; else the US keyboard does.
        {"\x1B[97:65;2u", {K('A', kModShift, 'A', P, true)}, true},
        {"\x1B[49;2;33u", {K('1', kModShift, '!', P, true)}, true},
        {"\x1B[49;2u", {K('1', kModShift, '!', P, true)}, true},
        {"\x1B[27u", {K(VK_ESCAPE, 0, 0, P, true)}, true},
        {"\x1B[13;1:3u", {K(VK_RETURN, 0, 0, R, true)}, true},
        {"\x1B[9;2u", {K(VK_TAB, kModShift, 0, P, true)}, true},
        {"\x1B[127u", {K(VK_BACK, 0, 0, P, true)}, true},
        {"\x1B[1;5:3A", {K(VK_UP, kModCtrl, 0, R, true)}, true},
        {"\x1B[18;3:1~", {K(VK_F1 + 6, kModAlt, 0, P, true)}, true},
        {"\x1B[57399u", {K(VK_NUMPAD0, 0, '0', P, true)}, true},
        {"\x1B[57413u", {K(VK_ADD, 0, '+', P, true)}, true},
        {"\x1B[57414u", {K(VK_RETURN, 0, 0, P, true)}, true},
        {"\x1B[57376u", {K(VK_F1 + 12, 0, 0, P, true)}, true},
        {"\x1B[57441;2u", {Mod(VK_SHIFT, P, kModShift)}, true},
        {"\x1B[57448;1:3u", {Mod(VK_CONTROL, R, 0)}, true},
        {"\x1B[57443;3u", {Mod(VK_MENU, P, kModAlt)}, true},
        // Keys the old keyboard had not: super, media keys.
        {"\x1B[57444u\x1B[57428u", {}, true},
        // Without release reports the same sequences say nothing of a release.
        {"\x1B[97;5u", {K('A', kModCtrl, 'a')}},
    });
}

// The leading 27 sets this form apart from numbered keys that also end in ~. Modifiers come next,
// then the character: 6 - 1 = 5 is Shift and Ctrl, and 97 with Shift becomes 'A'. Ctrl alone
// leaves the text as it is.
TEST(InputDecoder, ModifyOtherKeysForm) {
    check({
        {"\x1B[27;6;97~", {K('A', kModCtrl | kModShift, 'A')}},
        {"\x1B[27;5;49~", {K('1', kModCtrl, '1')}},
        {"\x1B[27;3;13~", {K(VK_RETURN, kModAlt)}},
    });
}

// Reports count columns and rows from 1, events from 0, so 6;21 is column 5, row 20. In the button
// number 16 stands for Ctrl and 32 for motion, and both are taken out: 18 becomes button 2 with
// Ctrl. The final letter, M or m, tells press from release. The X10 form adds 32 to each value,
// hence 33 + 5 for column 5.
TEST(InputDecoder, MouseReportsInSgrAndX10Form) {
    MouseInput press;
    press.col = 5;
    press.row = 20;
    MouseInput release = press;
    release.press = false;
    MouseInput wheel;
    // The wheel's bit, 64, stays in the button number, unlike those for Ctrl and motion.
    wheel.button = 65;
    wheel.col = 0;
    wheel.row = 0;
    MouseInput ctrlRight;
    ctrlRight.button = 2;
    ctrlRight.col = 9;
    ctrlRight.row = 9;
    ctrlRight.mods = kModCtrl;
    MouseInput drag;
    drag.motion = true;
    drag.col = 1;
    drag.row = 2;
    MouseInput x10 = press;
    // An X10 release has the code 3, which names no button; the event expected is that of the
    // press with only press changed.
    MouseInput x10up = press;
    x10up.press = false;
    check({
        {"\x1B[<0;6;21M", {press}},
        {"\x1B[<0;6;21m", {release}},
        {"\x1B[<65;1;1M", {wheel}},
        {"\x1B[<18;10;10M", {ctrlRight}},
        {"\x1B[<32;2;3M", {drag}},
        {std::string("\x1B[M") + char(32) + char(33 + 5) + char(33 + 20), {x10}},
        {std::string("\x1B[M") + char(32 + 3) + char(33 + 5) + char(33 + 20), {x10up}},
    });
}

TEST(InputDecoder, RepliesToTheDriversQueries) {
    check({
        {"\x1B[?0u", {TerminalReply{TerminalReply::Kind::KeyboardFlags, 0}}},
        {"\x1B[?31u", {TerminalReply{TerminalReply::Kind::KeyboardFlags, 31}}},
        {"\x1B[?62;22c", {TerminalReply{TerminalReply::Kind::DeviceAttributes, 0}}},
        {"\x1B[I\x1B[O",
         {TerminalReply{TerminalReply::Kind::FocusIn, 0}, TerminalReply{TerminalReply::Kind::FocusOut, 0}}},
    });
}

TEST(InputDecoder, AReplyStopsTheTakeSoThatItsFlagsApplyToTheBytesAfterIt) {
    InputDecoder d;
    d.feed("a\x1B[?31u\x1B[97u");
    // The take ends with the reply and leaves the last sequence undecoded. Had it gone on, the
    // second a would have been decoded with releases off and would lack its mark.
    EXPECT_EQ(describeAll(d.take()),
              describeAll({K('A', 0, 'a'), TerminalReply{TerminalReply::Kind::KeyboardFlags, 31}}));
    d.setReleasesReported(true);
    EXPECT_EQ(describeAll(d.take()), describeAll({K('A', 0, 'a', KeyAction::Press, true)}));
    EXPECT_TRUE(d.take().empty());
}

TEST(InputDecoder, NoiseIsDroppedAndWhatFollowsStillCounts) {
    check({
        {"\x1B[99x"
         "a",
         {K('A', 0, 'a')}},  // an unknown final byte
        {"\x1B[>1;2c"
         "b",
         {K('B', 0, 'b')}},  // secondary device attributes
        {"\xFF"
         "c",
         {K('C', 0, 'c')}},  // not UTF-8
        {"\xC3("
         "d",
         {K('9', kModShift, '('), K('D', 0, 'd')}},  // a lead byte without its follower
        {"\x1B[200~x\x1B[201~", {K('X', 0, 'x')}},   // bracketed paste marks
        {"\x1B[57344u"
         "e",
         {K('E', 0, 'e')}},  // an unassigned private key
        {"\x1B[" + std::string(200, '1') +
             "u"
             "f",
         {K('F', 0, 'f')}},  // an absurd parameter
    });
}

TEST(InputDecoder, ASequenceSplitAcrossReadsWaitsForItsRest) {
    InputDecoder d;
    d.feed("\x1B[1");
    EXPECT_TRUE(d.take().empty());
    EXPECT_TRUE(d.pending());
    d.feed(";5");
    EXPECT_TRUE(d.take().empty());
    d.feed("A\x1B");
    auto events = d.take();
    EXPECT_EQ(describeAll(events), describeAll({K(VK_UP, kModCtrl)}));
    EXPECT_TRUE(d.pending());  // the ESC may begin another sequence
    d.feed("[B");
    EXPECT_EQ(describeAll(d.take()), describeAll({K(VK_DOWN)}));
    EXPECT_FALSE(d.pending());

    // A UTF-8 character split in two.
    d.feed("\xC3");
    EXPECT_TRUE(d.take().empty());
    d.feed("\xA9");
    EXPECT_EQ(describeAll(d.take()), describeAll({K(0xDF, 0, U'\u00E9')}));

    // An ESC on its own stays pending until the driver's delay says it was the Esc key.
    d.feed("\x1B");
    EXPECT_TRUE(d.take().empty());
    EXPECT_EQ(describeAll(d.flush()), describeAll({K(VK_ESCAPE)}));
}

// Semicolons never end a sequence, so without a limit the decoder would wait for ever and swallow
// later typing. The whole run is discarded, and q then counts as a key instead of ending the old
// sequence.
TEST(InputDecoder, AnUnendingSequenceIsDroppedOnceItIsTooLong) {
    InputDecoder d;
    d.feed("\x1B[" + std::string(500, ';'));
    EXPECT_TRUE(d.take().empty());
    EXPECT_FALSE(d.pending());
    d.feed("q");
    EXPECT_EQ(describeAll(d.take()), describeAll({K('Q', 0, 'q')}));
}

TEST(InputDecoder, CharactersKnowTheirKeys) {
    struct {
        char32_t c;
        WORD vk;
        bool shift;
    } cases[] = {{'a', 'A', false}, {'Z', 'Z', true},  {'0', '0', false}, {')', '0', true},        {'-', 0xBD, false},
                 {'_', 0xBD, true}, {'"', 0xDE, true}, {'~', 0xC0, true}, {U'\u00E9', 0xDF, false}};
    for (const auto& c : cases) {
        TypedKey t = keyOfCharacter(c.c);
        EXPECT_EQ(t.vk, c.vk) << static_cast<unsigned>(c.c);
        EXPECT_EQ(t.shift, c.shift) << static_cast<unsigned>(c.c);
    }
}

}  // namespace
