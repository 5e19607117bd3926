// The driver's own keys for a dialog that captures every key (the hot key dialog does): a prefix
// that no program of the system can be given as a hot key, Ctrl+], and then o for OK or c for
// Cancel. The driver reads them before the runtime sees any key, as a terminal program's escape
// key is read before the program.
#pragma once

#include <string>

#include "drivers/terminal/input_decoder.h"

namespace tz::term {

inline constexpr WORD kVkCloseBracket = 0xDD;

class DialogKeys {
public:
    enum class Outcome { Pass, Swallow, Ok, Cancel };

    // What becomes of a key: on to the runtime, swallowed (the prefix and what belongs to it), or
    // a choice of OK or Cancel. Any other key after the prefix goes on as it came.
    Outcome feed(const KeyInput& key);
    bool prefixed() const { return prefixed_; }

private:
    bool prefixed_ = false;
};

// The line the driver writes in the bottom frame of a dialog that has OK, Cancel or both, or
// nothing when neither is there or the frame is too narrow for it.
std::string dialogKeysHint(bool hasOk, bool hasCancel, int frameWidth);

}  // namespace tz::term
