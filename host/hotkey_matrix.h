// The host's hot key matrix block: the global memory block the hot key library copies, in its
// layout (tzhotkey.h), written from the settings' entries and read back after the library's
// dialog programmed one.
#pragma once

#include "host/settings.h"
#include "tzhotkey.h"

namespace tz::host {

class HotKeyMatrix {
public:
    HotKeyMatrix() = default;
    ~HotKeyMatrix();
    HotKeyMatrix(const HotKeyMatrix&) = delete;
    HotKeyMatrix& operator=(const HotKeyMatrix&) = delete;

    // Every row's entries into the block, made at its first write for as many rows.
    void write(const HostSettings& settings);
    // The key and modifier words of every entry back into the settings; the in-use flags are the
    // host's and stay.
    void read(HostSettings& settings) const;

    HGLOBAL handle() const { return block_; }

private:
    HGLOBAL block_ = 0;
};

}  // namespace tz::host
