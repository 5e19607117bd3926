#include "kernel/global_heap.h"

#include <cstring>
#include <limits>
#include <new>

namespace tz {

namespace {

constexpr HGLOBAL kLastHandleValue = std::numeric_limits<HGLOBAL>::max();

std::unique_ptr<std::byte[]> newStorage(DWORD bytes, bool zero) {
    // Plain new[] (not make_unique) so that a block that is not zero-filled stays uninitialised,
    // as on the old platform, and AddressSanitizer can still see reads of freed storage.
    std::unique_ptr<std::byte[]> data(new (std::nothrow) std::byte[bytes]);
    if (data && zero)
        std::memset(data.get(), 0, bytes);
    return data;
}

}  // namespace

HGLOBAL GlobalHeap::nextFreeHandle() {
    // Handles go round the whole 16-bit range before one comes back, so a stale handle of a
    // freed block does not name a new block right away.
    HGLOBAL candidate = lastHandle_;
    for (std::size_t tries = 0; tries < kLastHandleValue; ++tries) {
        candidate = candidate == kLastHandleValue ? 1 : static_cast<HGLOBAL>(candidate + 1);
        if (!blocks_.contains(candidate)) {
            lastHandle_ = candidate;
            return candidate;
        }
    }
    return 0;
}

HGLOBAL GlobalHeap::alloc(UINT flags, DWORD bytes) {
    if (bytes == 0 || bytes > kMaxBlockBytes)
        return 0;
    std::lock_guard guard(mutex_);
    HGLOBAL h = nextFreeHandle();
    if (h == 0)
        return 0;
    Block block;
    block.data = newStorage(bytes, (flags & GMEM_ZEROINIT) != 0);
    if (!block.data)
        return 0;
    block.bytes = bytes;
    block.moveable = (flags & GMEM_MOVEABLE) != 0;
    blocks_.emplace(h, std::move(block));
    return h;
}

void* GlobalHeap::lock(HGLOBAL h) {
    std::lock_guard guard(mutex_);
    auto it = blocks_.find(h);
    if (it == blocks_.end())
        return nullptr;
    Block& block = it->second;
    if (block.moveable && block.locks < std::numeric_limits<unsigned>::max())
        ++block.locks;
    return block.data.get();
}

bool GlobalHeap::unlock(HGLOBAL h) {
    std::lock_guard guard(mutex_);
    auto it = blocks_.find(h);
    if (it == blocks_.end())
        return false;
    Block& block = it->second;
    if (!block.moveable || block.locks == 0)
        return false;
    if (--block.locks > 0)
        return true;
    if (moveOnUnlock_) {
        // New storage first, so the block surely lands at another address; when it cannot be
        // had, the block stays where it is.
        auto moved = newStorage(block.bytes, false);
        if (moved) {
            std::memcpy(moved.get(), block.data.get(), block.bytes);
            block.data = std::move(moved);
        }
    }
    return false;
}

HGLOBAL GlobalHeap::free(HGLOBAL h) {
    std::lock_guard guard(mutex_);
    return blocks_.erase(h) != 0 ? 0 : h;
}

DWORD GlobalHeap::size(HGLOBAL h) const {
    std::lock_guard guard(mutex_);
    auto it = blocks_.find(h);
    return it == blocks_.end() ? 0 : it->second.bytes;
}

std::optional<std::size_t> GlobalHeap::roomAt(const void* p) const {
    std::lock_guard guard(mutex_);
    const auto* at = static_cast<const std::byte*>(p);
    for (const auto& [h, block] : blocks_) {
        const std::byte* start = block.data.get();
        if (start && at >= start && at < start + block.bytes)
            return static_cast<std::size_t>(start + block.bytes - at);
    }
    return std::nullopt;
}

unsigned GlobalHeap::lockCount(HGLOBAL h) const {
    std::lock_guard guard(mutex_);
    auto it = blocks_.find(h);
    return it == blocks_.end() ? 0 : it->second.locks;
}

bool GlobalHeap::isValid(HGLOBAL h) const {
    std::lock_guard guard(mutex_);
    return blocks_.contains(h);
}

std::size_t GlobalHeap::blockCount() const {
    std::lock_guard guard(mutex_);
    return blocks_.size();
}

void GlobalHeap::setMoveOnUnlock(bool on) {
    std::lock_guard guard(mutex_);
    moveOnUnlock_ = on;
}

bool GlobalHeap::moveOnUnlock() const {
    std::lock_guard guard(mutex_);
    return moveOnUnlock_;
}

}  // namespace tz
