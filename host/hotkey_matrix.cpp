#include "host/hotkey_matrix.h"

namespace tz::host {

namespace {

// A word of the matrix, low byte first.
void putWord(BYTE* entry, int word, WORD value) {
    // Key 118 is stored as the bytes 0x76, 0x00, whatever the machine's own byte order.
    entry[2 * word] = LOBYTE(value);
    entry[2 * word + 1] = static_cast<BYTE>(value >> 8);
}

WORD getWord(const BYTE* entry, int word) {
    return static_cast<WORD>(entry[2 * word] | (entry[2 * word + 1] << 8));
}

}  // namespace

HotKeyMatrix::~HotKeyMatrix() {
    if (block_)
        GlobalFree(block_);
}

void HotKeyMatrix::write(const HostSettings& settings) {
    // The size is fixed here, so settings passed later must not have more rows than these.
    if (!block_)
        block_ = GlobalAlloc(GHND, static_cast<DWORD>(settings.rows.size() * HK_ROWBYTES));
    auto* p = static_cast<BYTE*>(GlobalLock(block_));
    if (!p)
        return;
    for (std::size_t r = 0; r < settings.rows.size(); ++r)
        for (std::size_t j = 0; j < HK_ENTRIES; ++j) {
            const ButtonEntry& e = settings.rows[r][j];
            BYTE* at = p + r * HK_ROWBYTES + j * HK_ENTRYBYTES;
            putWord(at, HK_INUSE, e.inUse ? 1 : 0);
            putWord(at, HK_KEY, e.key);
            putWord(at, HK_FLAGS, e.flags);
        }
    GlobalUnlock(block_);
}

void HotKeyMatrix::read(HostSettings& settings) const {
    auto* p = static_cast<const BYTE*>(GlobalLock(block_));
    // Without a lock the settings keep the keys they had.
    if (!p)
        return;
    for (std::size_t r = 0; r < settings.rows.size(); ++r)
        for (std::size_t j = 0; j < HK_ENTRIES; ++j) {
            const BYTE* at = p + r * HK_ROWBYTES + j * HK_ENTRYBYTES;
            ButtonEntry& e = settings.rows[r][j];
            e.key = getWord(at, HK_KEY);
            e.flags = getWord(at, HK_FLAGS);
        }
    GlobalUnlock(block_);
}

}  // namespace tz::host
