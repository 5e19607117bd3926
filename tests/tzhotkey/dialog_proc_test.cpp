// The dialog procedure's OK on its own: the edited place is checked against the rows in force,
// since the row it keeps is shared with the trap, which stores its matches there; and the trap's
// index of the copy, which follows every copy and the edit.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>

#include "runtime/runtime.h"
#include "tzhk.h"

namespace {

class DialogOk : public testing::Test {
protected:
    void SetUp() override {
        tz::RuntimeOptions opts;
        opts.moduleDir = std::filesystem::temp_directory_path();
        opts.moveOnUnlock = true;
        runtime = std::make_unique<tz::Runtime>(opts);
        hspeed = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 2 * HK_ROWBYTES);
        ASSERT_NE(hspeed, 0);
        for (int i = 0; i < HK_MAXROWS; ++i)
            for (int j = 0; j < HK_ENTRIES; ++j)
                for (int k = 0; k < HK_WORDS; ++k) hotmatrix[i][j][k] = static_cast<WORD>(i * 100 + j * 3 + k);
        wCNum = 2;
        wTmpHotKey = 65;
        wTmpOtherReqd = 1;
    }
    void TearDown() override {
        GlobalFree(hspeed);
        hspeed = 0;
        wCNum = 0;
        wUser = 0;
        wCustom = 0;
        runtime.reset();
    }
    std::unique_ptr<tz::Runtime> runtime;
};

TEST_F(DialogOk, WritesTheEditedEntryAndTheRowsInForce) {
    wUser = 2;
    wCustom = 11;
    EXPECT_EQ(SetHKDlg(0, WM_COMMAND, IDOK, 0), TRUE);
    EXPECT_EQ(hotmatrix[1][11][HK_KEY], 65);
    EXPECT_EQ(hotmatrix[1][11][HK_FLAGS], 1);
    EXPECT_EQ(hotmatrix[1][11][HK_INUSE], 1 * 100 + 11 * 3);
    const auto* block = static_cast<const WORD*>(GlobalLock(hspeed));
    EXPECT_EQ(std::memcmp(block, hotmatrix, 2 * HK_ROWBYTES), 0);
    GlobalUnlock(hspeed);
}

TEST_F(DialogOk, PlaceOutsideTheRowsInForceWritesNothing) {
    struct Place {
        WORD user, custom;
    };
    WORD before[HK_MAXROWS][HK_ENTRIES][HK_WORDS];
    std::memcpy(before, hotmatrix, sizeof(before));
    for (Place p : {Place{0, 0}, Place{3, 0}, Place{0xFFFF, 0}, Place{1, 12}, Place{1, 0xFFFF}}) {
        wUser = p.user;
        wCustom = p.custom;
        EXPECT_EQ(SetHKDlg(0, WM_COMMAND, IDOK, 0), TRUE);
        EXPECT_EQ(std::memcmp(before, hotmatrix, sizeof(before)), 0) << p.user << " " << p.custom;
        const auto* block = static_cast<const unsigned char*>(GlobalLock(hspeed));
        for (int i = 0; i < 2 * HK_ROWBYTES; ++i)
            ASSERT_EQ(block[i], 0) << "byte " << i << " of the host's block, place " << p.user << " " << p.custom;
        GlobalUnlock(hspeed);
    }
}

constexpr DWORD kRelease = KF_RELEASE_BIT | KF_PREVDOWN_BIT;
constexpr WORD kF5 = 116;
constexpr WORD kF6 = 117;

// The trap's index follows the library's copy: taken from a host's block of 100 rows, written back
// after the dialog's OK, and matched only over the rows in force.
class IndexedCopy : public DialogOk {
protected:
    void SetUp() override {
        DialogOk::SetUp();
        std::memset(hotmatrix, 0, sizeof(hotmatrix));
        hblock = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, HK_MAXROWS * HK_ROWBYTES);
        ASSERT_NE(hblock, 0);
        bDoHotKey = 1;
    }
    void TearDown() override {
        GlobalFree(hblock);
        std::memset(hotmatrix, 0, sizeof(hotmatrix));
        IndexHotKeys(hotmatrix, &hotindex);
        bDoHotKey = 0;
        DialogOk::TearDown();
    }

    void SetEntry(int row, int entry, WORD inUse, WORD key, WORD flags) {
        auto* lpMatrix = static_cast<WORD(*)[HK_ENTRIES][HK_WORDS]>(GlobalLock(hblock));
        lpMatrix[row][entry][HK_INUSE] = inUse;
        lpMatrix[row][entry][HK_KEY] = key;
        lpMatrix[row][entry][HK_FLAGS] = flags;
        GlobalUnlock(hblock);
    }

    // The place that a release of key fires, or -1.
    int Fired(WORD key) {
        wUser = 0xBEEF;
        wVButton = 0xBEEF;
        if (!ProgrammedHotKey(key, static_cast<LPARAM>(kRelease)))
            return -1;
        return wUser * HK_ENTRIES + wVButton;
    }

    HGLOBAL hblock = 0;
};

TEST_F(IndexedCopy, EachCopyFromTheBlockReplacesTheIndex) {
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

TEST_F(IndexedCopy, RefusedCopyKeepsTheIndex) {
    SetEntry(1, 1, 1, kF5, 0);
    ASSERT_EQ(HKCopyFromBlock(hblock, 2), 1);
    wCNum = 2;
    SetEntry(1, 1, 1, kF6, 0);
    EXPECT_EQ(HKCopyFromBlock(hblock, HK_MAXROWS + 1), 0);
    EXPECT_EQ(Fired(kF5), HK_ENTRIES + 1);
    EXPECT_EQ(Fired(kF6), -1);
}

TEST_F(IndexedCopy, DialogOkPutsTheEditInForce) {
    SetEntry(1, 11, 1, kF5, 0);
    ASSERT_EQ(HKCopyFromBlock(hblock, 2), 1);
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
