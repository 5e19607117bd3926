// The host's matrix block in the hot key library's layout: rows of twelve entries, three words
// each, low byte first; the in-use word is the host's own.
#include "host/hotkey_matrix.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "runtime/runtime.h"
#include "support/test_program.h"

namespace {

using tz::host::HostSettings;
using tz::host::HotKeyMatrix;

// Each test's matrix is a local of the test body, so it is destroyed before TearDown resets the
// runtime.
class HostMatrix : public ::testing::Test {
protected:
    void SetUp() override { runtime = std::make_unique<tz::Runtime>(tz::test::defaultOptions()); }
    void TearDown() override { runtime.reset(); }

    // Copies the bytes out while the block is locked, so the result stays valid after the unlock.
    // The caller keeps at + count within the block, because the range is not checked here.
    static std::vector<BYTE> bytes(HGLOBAL block, std::size_t at, std::size_t count) {
        const auto* p = static_cast<const BYTE*>(GlobalLock(block));
        std::vector<BYTE> out(p + at, p + at + count);
        GlobalUnlock(block);
        return out;
    }

    std::unique_ptr<tz::Runtime> runtime;
};

TEST_F(HostMatrix, EveryEntryIsWrittenInTheLibrarysLayout) {
    HostSettings settings;
    settings.rows.resize(2);
    settings.rows[1][5] = {true, 0x74, HK_CTRL | HK_SHIFT, "F5", "TZLPKZ"};
    // The last column of the first row, with a key above 0xFF to show the byte order: 0x141 is
    // stored as 0x41, 1.
    settings.rows[0][11] = {false, 0x141, HK_ALT, "", ""};
    HotKeyMatrix matrix;
    matrix.write(settings);
    ASSERT_NE(matrix.handle(), 0);
    EXPECT_EQ(GlobalSize(matrix.handle()), 2u * HK_ROWBYTES);
    EXPECT_EQ(bytes(matrix.handle(), HK_ROWBYTES + 5 * HK_ENTRYBYTES, HK_ENTRYBYTES),
              (std::vector<BYTE>{1, 0, 0x74, 0, 6, 0}));
    EXPECT_EQ(bytes(matrix.handle(), 11 * HK_ENTRYBYTES, HK_ENTRYBYTES), (std::vector<BYTE>{0, 0, 0x41, 1, 1, 0}));
    // An entry left at its defaults is written as zeros.
    EXPECT_EQ(bytes(matrix.handle(), 0, HK_ENTRYBYTES), std::vector<BYTE>(HK_ENTRYBYTES, 0));
}

TEST_F(HostMatrix, AReadTakesKeysAndModifiersAndLeavesTheHostsInUseFlags) {
    HostSettings settings;
    settings.rows.resize(1);
    settings.rows[0][3].inUse = true;
    HotKeyMatrix matrix;
    matrix.write(settings);
    auto* p = static_cast<BYTE*>(GlobalLock(matrix.handle()));
    ASSERT_NE(p, nullptr);
    // The in-use word is 0 here, against the true set above. The key bytes 0x34, 0x12 read back as
    // 0x1234, and the flags word 4 as HK_CTRL.
    const BYTE programmed[HK_ENTRYBYTES] = {0, 0, 0x34, 0x12, 4, 0};
    std::copy(std::begin(programmed), std::end(programmed), p + 3 * HK_ENTRYBYTES);
    GlobalUnlock(matrix.handle());
    matrix.read(settings);
    EXPECT_EQ(settings.rows[0][3].key, 0x1234);
    EXPECT_EQ(settings.rows[0][3].flags, HK_CTRL);
    EXPECT_TRUE(settings.rows[0][3].inUse);
}

// The handle is kept beyond the matrix's scope. Locking it once inside shows that it was valid, so
// the null pointer afterwards comes from the matrix's destruction.
TEST_F(HostMatrix, TheBlockGoesWithTheMatrix) {
    HGLOBAL block = 0;
    {
        HostSettings settings;
        settings.rows.resize(1);
        HotKeyMatrix matrix;
        matrix.write(settings);
        block = matrix.handle();
        ASSERT_NE(GlobalLock(block), nullptr);
        GlobalUnlock(block);
    }
    EXPECT_EQ(GlobalLock(block), nullptr) << "a freed handle gives no pointer";
}

}  // namespace
