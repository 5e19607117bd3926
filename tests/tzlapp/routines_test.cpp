// The path link library's routines, compiled into the test, over the runtime's global memory.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "kernel/global_heap.h"
#include "runtime/runtime.h"
#include "support/module_dir.h"
#include "tzlapp.h"

namespace {

class PathLink : public ::testing::Test {
protected:
    void SetUp() override {
        tz::RuntimeOptions opts;
        opts.moduleDir = modules.path();
        opts.moveOnUnlock = true;  // a pointer kept past its unlock is caught
        runtime = std::make_unique<tz::Runtime>(opts);
        SETTAZLEPATHS(nullptr, nullptr, nullptr, nullptr);  // as the library is at its load
        hSrc = NewBlock(128);
        hDst = NewBlock(128);
    }
    void TearDown() override {
        SETTAZLEPATHS(nullptr, nullptr, nullptr, nullptr);
        runtime.reset();
    }

    // A block that holds something already, to show it is replaced.
    static HGLOBAL NewBlock(DWORD bytes) {
        HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, bytes);
        auto* p = static_cast<char*>(GlobalLock(h));
        std::memset(p, 'Q', bytes);
        p[bytes - 1] = 0;
        GlobalUnlock(h);
        return h;
    }
    static std::string Text(HGLOBAL h) {
        auto* p = static_cast<const char*>(GlobalLock(h));
        std::string s(p, strnlen(p, GlobalSize(h)));
        GlobalUnlock(h);
        return s;
    }

    // Declared before runtime, so it is destroyed after it.
    tz::test::ModuleDir modules{TAZLE_MODULE_DIR};
    std::unique_ptr<tz::Runtime> runtime;
    HGLOBAL hSrc = 0;
    HGLOBAL hDst = 0;
};

TEST_F(PathLink, TailsAndHeadsInTheArgumentOrder) {
    EXPECT_EQ(SETTAZLEPATHS("\\DOCS", "\\ARC", "C:", "D:"), 0);
    EXPECT_EQ(GETTAZLEPATHS(hSrc, hDst), 0);
    EXPECT_EQ(Text(hSrc), "C:\\DOCS");
    EXPECT_EQ(Text(hDst), "D:\\ARC");
}

struct JoinCase {
    const char* srcTail;
    const char* dstTail;
    const char* srcHead;
    const char* dstHead;
    const char* src;
    const char* dst;
};

class PathLinkJoin : public PathLink, public ::testing::WithParamInterface<JoinCase> {};

TEST_P(PathLinkJoin, JoinsHeadThenTail) {
    const JoinCase& c = GetParam();
    SETTAZLEPATHS(c.srcTail, c.dstTail, c.srcHead, c.dstHead);
    GETTAZLEPATHS(hSrc, hDst);
    EXPECT_EQ(Text(hSrc), c.src);
    EXPECT_EQ(Text(hDst), c.dst);
}

INSTANTIATE_TEST_SUITE_P(Table, PathLinkJoin,
                         ::testing::Values(JoinCase{"\\DOCS", "\\ARC", "", "", "\\DOCS", "\\ARC"},    // empty heads
                                           JoinCase{"", "", "C:\\WORK", "D:\\", "C:\\WORK", "D:\\"},  // empty tails
                                           JoinCase{"", "", "", "", "", ""},                          // all empty
                                           JoinCase{"\\", "\\X\\Y", "A:", "Z:", "A:\\", "Z:\\X\\Y"},
                                           JoinCase{nullptr, "\\ARC", "C:", nullptr, "C:", "\\ARC"}));  // null pieces

TEST_F(PathLink, BeforeAnySetBothBlocksGetTheEmptyText) {
    ASSERT_EQ(Text(hSrc).size(), 127u);  // they held something
    EXPECT_EQ(GETTAZLEPATHS(hSrc, hDst), 0);
    EXPECT_EQ(Text(hSrc), "");
    EXPECT_EQ(Text(hDst), "");
}

TEST_F(PathLink, ASecondSetReplacesAllFour) {
    SETTAZLEPATHS("\\DOCS", "\\ARC", "C:", "D:");
    HGLOBAL hOldSrc = NewBlock(128), hOldDst = NewBlock(128);
    GETTAZLEPATHS(hOldSrc, hOldDst);
    SETTAZLEPATHS("\\NEW", "\\OUT", "E:", "F:");
    GETTAZLEPATHS(hSrc, hDst);
    EXPECT_EQ(Text(hSrc), "E:\\NEW");
    EXPECT_EQ(Text(hDst), "F:\\OUT");
    EXPECT_EQ(Text(hOldSrc), "C:\\DOCS");  // fetched earlier, kept
    EXPECT_EQ(Text(hOldDst), "D:\\ARC");
}

TEST_F(PathLink, ATextChangedInPlaceIsSeenNextTime) {
    char srcTail[16] = "\\DOCS";
    SETTAZLEPATHS(srcTail, "\\ARC", "C:", "D:");
    std::strcpy(srcTail, "\\LETTERS");
    GETTAZLEPATHS(hSrc, hDst);
    EXPECT_EQ(Text(hSrc), "C:\\LETTERS");
}

TEST_F(PathLink, APathIsCutAtItsBlocksSize) {
    std::string head(100, 'h'), tail(100, 't');
    SETTAZLEPATHS(tail.c_str(), "\\ARC", head.c_str(), "D:");
    GETTAZLEPATHS(hSrc, hDst);
    EXPECT_EQ(Text(hSrc), head + std::string(27, 't'));  // 127 characters and the zero
    EXPECT_EQ(Text(hDst), "D:\\ARC");

    // A head alone longer than a small block; blocks of one byte get the empty text.
    HGLOBAL hSmall = NewBlock(8), hOne = NewBlock(1);
    GETTAZLEPATHS(hSmall, hOne);
    EXPECT_EQ(Text(hSmall), head.substr(0, 7));
    EXPECT_EQ(Text(hOne), "");
}

TEST_F(PathLink, AHandleThatCannotBeLockedIsNotWrittenThrough) {
    SETTAZLEPATHS("\\DOCS", "\\ARC", "C:", "D:");
    HGLOBAL hFreed = NewBlock(128);
    GlobalFree(hFreed);
    EXPECT_EQ(GETTAZLEPATHS(0, hDst), 0);
    EXPECT_EQ(Text(hDst), "D:\\ARC");
    EXPECT_EQ(GETTAZLEPATHS(hSrc, hFreed), 0);
    EXPECT_EQ(Text(hSrc), "C:\\DOCS");
    EXPECT_EQ(GETTAZLEPATHS(0x7777, 0), 0);
    EXPECT_EQ(runtime->heap().blockCount(), 2u);  // nothing made, nothing lost
}

TEST_F(PathLink, ABlockItsOwnerHoldsLockedStaysLocked) {
    SETTAZLEPATHS("\\DOCS", "\\ARC", "C:", "D:");
    auto* lpSrc = static_cast<char*>(GlobalLock(hSrc));
    auto* lpDst = static_cast<char*>(GlobalLock(hDst));
    GETTAZLEPATHS(hSrc, hDst);
    EXPECT_EQ(runtime->heap().lockCount(hSrc), 1u);
    EXPECT_EQ(runtime->heap().lockCount(hDst), 1u);
    // The owner's pointers are still good (the checking mode moves a block only when unlocked).
    EXPECT_STREQ(lpSrc, "C:\\DOCS");
    EXPECT_STREQ(lpDst, "D:\\ARC");
    GlobalUnlock(hSrc);
    GlobalUnlock(hDst);
    EXPECT_EQ(runtime->heap().lockCount(hSrc), 0u);
}

}  // namespace
