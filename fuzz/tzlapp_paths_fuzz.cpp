// The path link library over any heads and tails (of any length, or missing) and receiving
// blocks of any size, including bad handles: each block gets head and tail joined and cut at its
// size, zero-terminated; a handle that names no block is not written through; the host's texts
// (blocks of their exact size) are read up to their zero and never changed.
#include "fuzz_support.h"
#include "kernel/global_heap.h"
#include "runtime/runtime.h"
#include "tzlapp.h"

#include <cstdint>
#include <optional>

namespace {

tz::Runtime* gRuntime;

std::optional<std::string> ConsumePiece(FuzzedDataProvider& in) {
    if (in.ConsumeIntegralInRange<int>(0, 9) == 0)
        return std::nullopt;  // a null pointer: before any SETTAZLEPATHS they are all null
    return tzfuzz::ConsumeText(in, in.ConsumeBool() ? 200 : 20);
}

struct Block {
    HGLOBAL h = 0;
    DWORD size = 0;
    bool bad = false;  // a handle that names no block
};

Block MakeBlock(FuzzedDataProvider& in) {
    Block b;
    int kind = in.ConsumeIntegralInRange<int>(0, 9);
    if (kind == 0) {
        b.bad = true;
        b.h = in.ConsumeBool() ? 0 : in.ConsumeIntegral<HGLOBAL>();
        if (gRuntime->heap().isValid(b.h))
            b.h = 0;
        return b;
    }
    b.size = kind <= 6 ? 128 : in.ConsumeIntegralInRange<DWORD>(1, 300);
    b.h = GlobalAlloc(GMEM_MOVEABLE | (in.ConsumeBool() ? GMEM_ZEROINIT : 0), b.size);
    if (!b.h)
        std::abort();
    // Sometimes already locked by its owner, as the front-ends keep theirs.
    if (in.ConsumeBool())
        GlobalLock(b.h);
    LPSTR p = static_cast<LPSTR>(GlobalLock(b.h));
    std::memset(p, 'Z', b.size);
    GlobalUnlock(b.h);
    return b;
}

std::string Joined(const std::optional<std::string>& head, const std::optional<std::string>& tail, DWORD size) {
    std::string s = head.value_or("") + tail.value_or("");
    return s.substr(0, size - 1);
}

void Check(const Block& b, const std::string& want, unsigned locksBefore, const std::string& what) {
    if (b.bad)
        return;
    FUZZ_CHECK(gRuntime->heap().lockCount(b.h) == locksBefore, what + ": the lock count changed");
    LPSTR p = static_cast<LPSTR>(GlobalLock(b.h));
    FUZZ_CHECK(std::memchr(p, 0, b.size) != nullptr, what + ": not zero-terminated within the block");
    FUZZ_CHECK(std::string(p) == want, what + ": got " + tzfuzz::shown(p) + ", wanted " + tzfuzz::shown(want));
    GlobalUnlock(b.h);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    tz::RuntimeOptions opts;
    opts.moduleDir = "/nonexistent-module-dir";
    opts.moveOnUnlock = true;
    gRuntime = new tz::Runtime(opts);  // kept for the whole run
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider in(data, size);
    auto srcTail = ConsumePiece(in), dstTail = ConsumePiece(in), srcHead = ConsumePiece(in), dstHead = ConsumePiece(in);
    Block src = MakeBlock(in), dst = MakeBlock(in);

    std::optional<tzfuzz::ExactText> t[4];
    const std::optional<std::string>* pieces[4] = {&srcTail, &dstTail, &srcHead, &dstHead};
    LPCSTR p[4] = {};
    for (int i = 0; i < 4; i++)
        if (*pieces[i]) {
            t[i].emplace(**pieces[i]);
            p[i] = t[i]->c_str();
        }
    SETTAZLEPATHS(p[0], p[1], p[2], p[3]);
    const unsigned srcLocks = src.bad ? 0 : gRuntime->heap().lockCount(src.h);
    const unsigned dstLocks = dst.bad ? 0 : gRuntime->heap().lockCount(dst.h);
    FUZZ_CHECK(GETTAZLEPATHS(src.h, dst.h) == 0, "the result is 0");

    std::string what = "heads " + tzfuzz::shown(srcHead.value_or("(null)")) + " " +
                       tzfuzz::shown(dstHead.value_or("(null)")) + " tails " +
                       tzfuzz::shown(srcTail.value_or("(null)")) + " " + tzfuzz::shown(dstTail.value_or("(null)"));
    Check(src, Joined(srcHead, srcTail, src.size), srcLocks, what + " source");
    // Source and destination in one block: the destination is written last.
    if (!(dst.h == src.h && !src.bad))
        Check(dst, Joined(dstHead, dstTail, dst.size), dstLocks, what + " destination");
    for (int i = 0; i < 4; i++)
        if (*pieces[i])
            FUZZ_CHECK(std::string(t[i]->c_str()) == **pieces[i], what + ": a host text was changed");

    SETTAZLEPATHS(nullptr, nullptr, nullptr, nullptr);  // the texts go away with this input
    for (Block* b : {&src, &dst})
        if (!b->bad) {
            while (gRuntime->heap().lockCount(b->h) > 0) GlobalUnlock(b->h);
            GlobalFree(b->h);
        }
    FUZZ_CHECK(gRuntime->heap().blockCount() == 0, "a block was left");
    return 0;
}
