#include "kernel/global_heap.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>

#if defined(__SANITIZE_ADDRESS__)
#define TAZLE_TEST_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
// Asked in a nested condition because a preprocessor without __has_feature could not parse the
// call, even behind a defined test on the same line.
#define TAZLE_TEST_ASAN 1
#endif
#endif

namespace {

using tz::GlobalHeap;

TEST(GlobalHeap, ZeroInitFillsTheBlock) {
    GlobalHeap heap;
    HGLOBAL h = heap.alloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 128);
    ASSERT_NE(h, 0);
    auto* p = static_cast<unsigned char*>(heap.lock(h));
    ASSERT_NE(p, nullptr);
    for (int i = 0; i < 128; ++i) EXPECT_EQ(p[i], 0) << "byte " << i;
    EXPECT_EQ(heap.size(h), 128u);
}

TEST(GlobalHeap, RefusesEmptyAndOversizedBlocks) {
    GlobalHeap heap;
    EXPECT_EQ(heap.alloc(GHND, 0), 0);
    // One byte over the limit fails and the limit itself works; the block count of 1 shows that
    // the refused calls left nothing behind.
    EXPECT_EQ(heap.alloc(GHND, GlobalHeap::kMaxBlockBytes + 1), 0);
    EXPECT_NE(heap.alloc(GHND, GlobalHeap::kMaxBlockBytes), 0);
    EXPECT_EQ(heap.blockCount(), 1u);
}

TEST(GlobalHeap, LocksNestOnMoveableBlocks) {
    GlobalHeap heap;
    HGLOBAL h = heap.alloc(GHND, 32);
    void* first = heap.lock(h);
    void* second = heap.lock(h);
    EXPECT_EQ(first, second);
    EXPECT_EQ(heap.lockCount(h), 2u);
    EXPECT_TRUE(heap.unlock(h));   // still locked once
    EXPECT_FALSE(heap.unlock(h));  // now unlocked
    EXPECT_FALSE(heap.unlock(h));  // an extra unlock does not go below zero
    EXPECT_EQ(heap.lockCount(h), 0u);
}

TEST(GlobalHeap, FixedBlocksKeepNoLockCount) {
    GlobalHeap heap;
    HGLOBAL h = heap.alloc(GMEM_FIXED, 16);
    ASSERT_NE(h, 0);
    void* p = heap.lock(h);
    EXPECT_NE(p, nullptr);
    EXPECT_EQ(heap.lockCount(h), 0u);
    // FALSE means no lock remains, which for a fixed block is so from the start.
    EXPECT_FALSE(heap.unlock(h));
}

TEST(GlobalHeap, BadAndFreedHandlesGiveNothing) {
    GlobalHeap heap;
    HGLOBAL h = heap.alloc(GHND, 16);
    EXPECT_EQ(heap.lock(0), nullptr);
    EXPECT_EQ(heap.lock(static_cast<HGLOBAL>(h + 100)), nullptr);
    EXPECT_EQ(heap.free(h), 0);
    EXPECT_EQ(heap.lock(h), nullptr);
    EXPECT_EQ(heap.size(h), 0u);
    EXPECT_FALSE(heap.unlock(h));
    EXPECT_EQ(heap.free(h), h);  // a second free fails and gives the handle back
    EXPECT_EQ(heap.free(0), 0);  // 0 names no block: "failure" is the handle itself, 0
}

TEST(GlobalHeap, LockedBlockMayBeFreed) {
    GlobalHeap heap;
    HGLOBAL h = heap.alloc(GHND, 16);
    ASSERT_NE(heap.lock(h), nullptr);
    // Freeing does not wait for the lock count to reach zero, and the handle turns invalid at
    // once.
    EXPECT_EQ(heap.free(h), 0);
    EXPECT_FALSE(heap.isValid(h));
}

TEST(GlobalHeap, FreedHandleIsNotReusedAtOnce) {
    GlobalHeap heap;
    HGLOBAL h = heap.alloc(GHND, 16);
    heap.free(h);
    std::set<HGLOBAL> seen;
    for (int i = 0; i < 1000; ++i) {
        HGLOBAL next = heap.alloc(GHND, 8);
        ASSERT_NE(next, 0);
        EXPECT_NE(next, h) << "after " << i << " allocations";
        seen.insert(next);
        heap.free(next);
    }
    // Only one block is alive at a time, yet all 1000 handles differ, so a stale handle does not
    // soon name a new block.
    EXPECT_EQ(seen.size(), 1000u);
}

TEST(GlobalHeap, HandlesWrapAroundAndSkipLiveBlocks) {
    GlobalHeap heap;
    HGLOBAL keep = heap.alloc(GHND, 8);  // the first handle stays live all the way round
    for (int i = 0; i < 70000; ++i) {
        HGLOBAL h = heap.alloc(GHND, 8);
        ASSERT_NE(h, 0);
        ASSERT_NE(h, keep);
        heap.free(h);
    }
    EXPECT_TRUE(heap.isValid(keep));
}

TEST(GlobalHeap, CheckingModeMovesBlockAtLastUnlockAndKeepsContent) {
    GlobalHeap heap;
    heap.setMoveOnUnlock(true);
    HGLOBAL h = heap.alloc(GHND, 64);
    auto* before = static_cast<char*>(heap.lock(h));
    std::strcpy(before, "kept across the move");
    heap.lock(h);
    EXPECT_TRUE(heap.unlock(h));  // not the last unlock: no move
    EXPECT_EQ(heap.lock(h), before);
    heap.unlock(h);
    heap.unlock(h);  // the last unlock moves it
    auto* after = static_cast<char*>(heap.lock(h));
    EXPECT_NE(after, before);
    EXPECT_STREQ(after, "kept across the move");
}

TEST(GlobalHeap, WithoutCheckingModeBlockStays) {
    GlobalHeap heap;
    HGLOBAL h = heap.alloc(GHND, 64);
    void* before = heap.lock(h);
    heap.unlock(h);
    EXPECT_EQ(heap.lock(h), before);
}

TEST(GlobalHeap, CheckingModeLeavesFixedBlocksInPlace) {
    GlobalHeap heap;
    heap.setMoveOnUnlock(true);
    HGLOBAL h = heap.alloc(GMEM_FIXED, 64);
    void* before = heap.lock(h);
    heap.unlock(h);
    EXPECT_EQ(heap.lock(h), before);
}

TEST(GlobalHeapDeathTest, StalePointerPastUnlockIsCaught) {
#ifndef TAZLE_TEST_ASAN
    GTEST_SKIP() << "only an AddressSanitizer build can catch the stale pointer";
#else
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            GlobalHeap heap;
            heap.setMoveOnUnlock(true);
            HGLOBAL h = heap.alloc(GHND, 32);
            auto* p = static_cast<volatile char*>(heap.lock(h));
            heap.unlock(h);
            p[0] = 'x';  // the block has moved: this storage is freed
        },
        "heap-use-after-free");
#endif
}

}  // namespace
