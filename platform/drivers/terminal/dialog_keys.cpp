#include "drivers/terminal/dialog_keys.h"

namespace tz::term {

namespace {

bool isPrefix(const KeyInput& k) {
    return k.vk == kVkCloseBracket && (k.mods & kModCtrl) && !(k.mods & kModAlt);
}

}  // namespace

DialogKeys::Outcome DialogKeys::feed(const KeyInput& k) {
    if (!prefixed_) {
        if (!isPrefix(k))
            return Outcome::Pass;
        if (k.action == KeyAction::Press)
            prefixed_ = true;
        return Outcome::Swallow;  // its repeats and release too
    }
    // Waiting for the letter: releases of the prefix and of Ctrl, and modifier keys, belong to it.
    if (k.action != KeyAction::Press || k.modifierKey || isPrefix(k))
        return Outcome::Swallow;
    prefixed_ = false;
    if (k.mods & kModAlt)
        return Outcome::Pass;  // Ctrl may still be held from the prefix
    if (k.vk == 'O')
        return Outcome::Ok;
    if (k.vk == 'C')
        return Outcome::Cancel;
    return Outcome::Pass;
}

std::string dialogKeysHint(bool hasOk, bool hasCancel, int frameWidth) {
    if (!hasOk && !hasCancel)
        return {};
    std::string what = hasOk && hasCancel ? "o OK, c Cancel" : hasOk ? "o OK" : "c Cancel";
    const std::string forms[] = {" Ctrl+] then " + what + " ", " ^] " + what + " "};
    for (const std::string& f : forms)
        if (static_cast<int>(f.size()) <= frameWidth - 4)
            return f;
    return {};
}

}  // namespace tz::term
