// Global memory as the old platform handed it out: blocks behind 16-bit handles, locked to get a
// pointer, with nested lock counts for moveable blocks.
#pragma once

#include "tzwin.h"

#include <cstddef>
#include <memory>
#include <mutex>
#include <optional>
#include <unordered_map>

namespace tz {

class GlobalHeap {
public:
    // Larger requests fail as on a machine of the time; it also keeps a wild size from the host.
    static constexpr DWORD kMaxBlockBytes = 16u * 1024u * 1024u;

    GlobalHeap() = default;
    GlobalHeap(const GlobalHeap&) = delete;
    GlobalHeap& operator=(const GlobalHeap&) = delete;

    // A new block of `bytes` (1 up to kMaxBlockBytes); GMEM_MOVEABLE makes it moveable,
    // GMEM_ZEROINIT zero-fills it. Other flag bits are accepted and ignored. 0 on failure.
    HGLOBAL alloc(UINT flags, DWORD bytes);

    // The block's storage; a moveable block's lock count goes up by one. nullptr for 0, an
    // unknown or a freed handle.
    void* lock(HGLOBAL h);

    // Lowers a moveable block's lock count; true while it stays locked. In the checking mode a
    // moveable block whose count falls to zero moves to new storage.
    bool unlock(HGLOBAL h);

    // 0 on success, h when h names no block. A locked block may be freed, as on the old platform.
    HGLOBAL free(HGLOBAL h);

    // The size asked for at allocation; 0 for a bad handle.
    DWORD size(HGLOBAL h) const;

    // The bytes from p to the end of the block whose storage holds p; nothing when p lies in no
    // block. Lets a copy of unknown length into a block stop at its end.
    std::optional<std::size_t> roomAt(const void* p) const;

    // The lock count of a moveable block (always 0 for a fixed one or a bad handle).
    unsigned lockCount(HGLOBAL h) const;
    bool isValid(HGLOBAL h) const;
    std::size_t blockCount() const;

    // Checking mode: move every moveable block when its lock count falls to zero, so that a
    // pointer kept past its unlock points at freed storage (caught by AddressSanitizer).
    void setMoveOnUnlock(bool on);
    bool moveOnUnlock() const;

private:
    struct Block {
        std::unique_ptr<std::byte[]> data;
        DWORD bytes = 0;
        bool moveable = false;
        unsigned locks = 0;
    };

    HGLOBAL nextFreeHandle();

    mutable std::mutex mutex_;
    std::unordered_map<HGLOBAL, Block> blocks_;
    HGLOBAL lastHandle_ = 0;
    bool moveOnUnlock_ = false;
};

}  // namespace tz
