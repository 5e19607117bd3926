// The dialog procedure's OK on its own: the edited place is checked against the rows in force,
// since the row it keeps is shared with the trap, which stores its matches there.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>

#include "runtime/runtime.h"
#include "tzhk.h"

namespace {

class DialogOk : public testing::Test {
protected:
    void SetUp() override
    {
        tz::RuntimeOptions opts;
        opts.moduleDir = std::filesystem::temp_directory_path();
        opts.moveOnUnlock = true;
        runtime = std::make_unique<tz::Runtime>(opts);
        hspeed = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 2 * HK_ROWBYTES);
        ASSERT_NE(hspeed, 0);
        for (int i = 0; i < HK_MAXROWS; ++i)
            for (int j = 0; j < HK_ENTRIES; ++j)
                for (int k = 0; k < HK_WORDS; ++k)
                    hotmatrix[i][j][k] = static_cast<WORD>(i * 100 + j * 3 + k);
        wCNum = 2;
        wTmpHotKey = 65;
        wTmpOtherReqd = 1;
    }
    void TearDown() override
    {
        GlobalFree(hspeed);
        hspeed = 0;
        wCNum = 0;
        wUser = 0;
        wCustom = 0;
        runtime.reset();
    }
    std::unique_ptr<tz::Runtime> runtime;
};

TEST_F(DialogOk, WritesTheEditedEntryAndTheRowsInForce)
{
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

TEST_F(DialogOk, PlaceOutsideTheRowsInForceWritesNothing)
{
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

}  // namespace
