// The trap's index follows the library's copy of the matrix: taken from the host's block, written
// back after the setup dialog's OK, and matched only over the rows in force.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>

#include "runtime/runtime.h"
#include "tzhk.h"

namespace {

constexpr DWORD kRelease = KF_RELEASE_BIT | KF_PREVDOWN_BIT;
constexpr WORD kF5 = 116;
constexpr WORD kF6 = 117;

class IndexedCopy : public testing::Test {
protected:
    void SetUp() override
    {
        tz::RuntimeOptions opts;
        opts.moduleDir = std::filesystem::temp_directory_path();
        opts.moveOnUnlock = true;
        runtime = std::make_unique<tz::Runtime>(opts);
        hblock = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, HK_MAXROWS * HK_ROWBYTES);
        ASSERT_NE(hblock, 0);
        bDoHotKey = 1;
    }
    void TearDown() override
    {
        GlobalFree(hblock);
        std::memset(hotmatrix, 0, sizeof(hotmatrix));
        IndexHotKeys(hotmatrix, &hotindex);
        bDoHotKey = 0;
        hspeed = 0;
        wCNum = 0;
        wUser = 0;
        wCustom = 0;
        runtime.reset();
    }

    void SetEntry(int row, int entry, WORD inUse, WORD key, WORD flags)
    {
        auto* lpMatrix = static_cast<WORD(*)[HK_ENTRIES][HK_WORDS]>(GlobalLock(hblock));
        lpMatrix[row][entry][HK_INUSE] = inUse;
        lpMatrix[row][entry][HK_KEY] = key;
        lpMatrix[row][entry][HK_FLAGS] = flags;
        GlobalUnlock(hblock);
    }

    // The place that a release of key fires, or -1.
    int Fired(WORD key)
    {
        wUser = 0xBEEF;
        wVButton = 0xBEEF;
        if (!ProgrammedHotKey(key, static_cast<LPARAM>(kRelease)))
            return -1;
        return wUser * HK_ENTRIES + wVButton;
    }

    std::unique_ptr<tz::Runtime> runtime;
    HGLOBAL hblock = 0;
};

TEST_F(IndexedCopy, EachCopyFromTheBlockReplacesTheIndex)
{
    SetEntry(0, 3, 1, kF5, 0);
    SetEntry(7, 0, 1, kF5, 0);
    ASSERT_EQ(HKCopyFromBlock(hblock, 10), 1);
    wCNum = 10;
    EXPECT_EQ(Fired(kF5), 3);
    EXPECT_EQ(Fired(kF6), -1);

    // The host takes F5 out of use at (0, 3) and moves another entry to F6: the copy taken again
    // holds only that.
    SetEntry(0, 3, 0, kF5, 0);
    SetEntry(2, 11, 1, kF6, 0);
    EXPECT_EQ(Fired(kF6), -1) << "the block is not read before it is copied";
    ASSERT_EQ(HKCopyFromBlock(hblock, 10), 1);
    EXPECT_EQ(Fired(kF5), 7 * HK_ENTRIES);
    EXPECT_EQ(Fired(kF6), 2 * HK_ENTRIES + 11);

    // Fewer rows copied: rows beyond them keep their old words but are not in force.
    ASSERT_EQ(HKCopyFromBlock(hblock, 5), 1);
    wCNum = 5;
    EXPECT_EQ(Fired(kF5), -1);
    EXPECT_EQ(Fired(kF6), 2 * HK_ENTRIES + 11);
}

TEST_F(IndexedCopy, RefusedCopyKeepsTheIndex)
{
    SetEntry(1, 1, 1, kF5, 0);
    ASSERT_EQ(HKCopyFromBlock(hblock, 2), 1);
    wCNum = 2;
    SetEntry(1, 1, 1, kF6, 0);
    EXPECT_EQ(HKCopyFromBlock(hblock, HK_MAXROWS + 1), 0);
    EXPECT_EQ(Fired(kF5), HK_ENTRIES + 1);
    EXPECT_EQ(Fired(kF6), -1);
}

TEST_F(IndexedCopy, DialogOkPutsTheEditInForce)
{
    SetEntry(1, 11, 1, kF5, 0);
    ASSERT_EQ(HKCopyFromBlock(hblock, 2), 1);
    hspeed = hblock;
    wCNum = 2;
    ASSERT_EQ(Fired(kF5), HK_ENTRIES + 11);

    wUser = 2;
    wCustom = 11;
    wTmpHotKey = kF6;
    wTmpOtherReqd = 0;
    EXPECT_EQ(SetHKDlg(0, WM_COMMAND, IDOK, 0), TRUE);
    EXPECT_EQ(Fired(kF5), -1);
    EXPECT_EQ(Fired(kF6), HK_ENTRIES + 11);
}

}  // namespace
