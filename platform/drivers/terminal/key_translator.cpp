#include "drivers/terminal/key_translator.h"

#include <algorithm>

#include "dos/cp1252.h"

namespace tz::term {

namespace {

constexpr std::array<WORD, 3> kModifierKeys = {VK_CONTROL, VK_SHIFT, VK_MENU};
constexpr std::array<unsigned, 3> kModifierBits = {kModCtrl, kModShift, kModAlt};

InputEvent keyEvent(WORD vk, bool down, char ch = 0) {
    InputEvent e;
    e.kind = InputEvent::Kind::Key;
    e.vk = vk;
    e.down = down;
    e.ch = ch;
    return e;
}

std::size_t indexOf(WORD vk) {
    for (std::size_t i = 0; i < kModifierKeys.size(); ++i)
        if (kModifierKeys[i] == vk)
            return i;
    return kModifierKeys.size();
}

}  // namespace

char KeyTranslator::characterFor(const KeyInput& key) {
    // Ctrl with a key types nothing; the runtime makes the characters of Enter, Tab, Esc and
    // Backspace itself.
    if (!key.text || (key.mods & kModCtrl) || key.action == KeyAction::Release)
        return 0;
    if (key.text < 0x20 || key.text == 0x7F)
        return 0;
    if (auto b = dos::byteFor1252(key.text))
        return *b;
    return 0;
}

void KeyTranslator::press(std::size_t which, bool madeUp, std::vector<InputEvent>& out) {
    Held& h = held_[which];
    if (h.down)
        return;
    out.push_back(keyEvent(kModifierKeys[which], true));
    h.down = true;
    h.madeUp = madeUp;
}

void KeyTranslator::release(std::size_t which, std::vector<InputEvent>& out) {
    Held& h = held_[which];
    if (h.down)
        out.push_back(keyEvent(kModifierKeys[which], false));
    h = Held{};
}

void KeyTranslator::releaseMadeUp(std::vector<InputEvent>& out) {
    for (std::size_t i = held_.size(); i-- > 0;)
        if (held_[i].down && held_[i].madeUp)
            release(i, out);
}

std::vector<InputEvent> KeyTranslator::translate(const KeyInput& key) {
    std::vector<InputEvent> out;
    if (key.vk == 0)
        return out;
    if (key.modifierKey) {
        const std::size_t i = indexOf(key.vk);
        if (i >= held_.size())
            return out;
        if (key.action == KeyAction::Release) {
            release(i, out);
        } else if (!held_[i].down) {
            press(i, false, out);
        } else {
            held_[i].madeUp = false;  // the terminal now reports it: it is a real key
        }
        return out;
    }
    if (key.action == KeyAction::Release) {
        // A release of a key the runtime does not hold down (it went up in releaseAll, or its
        // press went to a program's window) is dropped.
        auto it = std::find(down_.begin(), down_.end(), key.vk);
        if (it == down_.end())
            return out;
        down_.erase(it);
        out.push_back(keyEvent(key.vk, false));
        releaseMadeUp(out);
        return out;
    }
    // The modifiers held are the ones the terminal reports with the key.
    for (std::size_t i = held_.size(); i-- > 0;)
        if (held_[i].down && !(key.mods & kModifierBits[i]))
            release(i, out);
    for (std::size_t i = 0; i < held_.size(); ++i)
        if ((key.mods & kModifierBits[i]) && !held_[i].down)
            press(i, true, out);
    out.push_back(keyEvent(key.vk, true, characterFor(key)));
    if (key.releaseFollows) {
        if (std::find(down_.begin(), down_.end(), key.vk) == down_.end())
            down_.push_back(key.vk);
    } else {
        out.push_back(keyEvent(key.vk, false));
        releaseMadeUp(out);
    }
    return out;
}

std::vector<InputEvent> KeyTranslator::releaseAll() {
    std::vector<InputEvent> out;
    for (auto it = down_.rbegin(); it != down_.rend(); ++it) out.push_back(keyEvent(*it, false));
    down_.clear();
    for (std::size_t i = held_.size(); i-- > 0;) release(i, out);
    return out;
}

}  // namespace tz::term
