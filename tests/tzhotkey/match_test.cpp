// The trap's matching rule over plain values: a matrix, one key event and the state of Shift and
// Ctrl, with the key state queries counted.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "tzhk.h"

namespace {

constexpr DWORD kPress = 0;
constexpr DWORD kRepeat = KF_PREVDOWN_BIT;
constexpr DWORD kRelease = KF_RELEASE_BIT | KF_PREVDOWN_BIT;
constexpr DWORD kAltRelease = kRelease | KF_ALTDOWN_BIT;
constexpr DWORD kAltPress = KF_ALTDOWN_BIT;

constexpr WORD kF5 = 116;
constexpr WORD kA = 'A';

struct FakeKeys {
    bool shift = false;
    bool ctrl = false;
    int shiftAsks = 0;
    int ctrlAsks = 0;
    int otherAsks = 0;
};
FakeKeys g_keys;

SHORT FakeKeyState(int vk) {
    bool down = false;
    if (vk == VK_SHIFT) {
        ++g_keys.shiftAsks;
        down = g_keys.shift;
    } else if (vk == VK_CONTROL) {
        ++g_keys.ctrlAsks;
        down = g_keys.ctrl;
    } else {
        ++g_keys.otherAsks;
    }
    return down ? static_cast<SHORT>(-128) : 0;
}

// The rule as the trap runs it: over the index of the matrix.
int Match(const WORD (*lpMatrix)[HK_ENTRIES][HK_WORDS], WORD wRows, WPARAM wKey, DWORD dwKeyData, WORD* lpwRow,
          WORD* lpwEntry) {
    static HKINDEX index;
    IndexHotKeys(lpMatrix, &index);
    return MatchHotKey(&index, wRows, wKey, dwKeyData, FakeKeyState, lpwRow, lpwEntry);
}

struct Entry {
    int row, entry;
    WORD key, flags;
    WORD inUse = 1;
};

enum class Held { None, Shift, Ctrl, ShiftCtrl };

struct Case {
    const char* name;
    std::vector<Entry> entries;
    WORD rows;
    WORD key;
    DWORD keyData;
    Held held;
    bool match;
    int row = 0, entry = 0;
    // Whether some in-use entry of the matrix needs Shift or Ctrl; if not, it must not be asked.
    bool mayAskShift = true, mayAskCtrl = true;
};

std::ostream& operator<<(std::ostream& os, const Case& c) {
    return os << c.name;
}

const Case kCases[] = {
    // The F5 example: only the release fires, and it gives the place of the entry.
    {"F5Press", {{2, 5, kF5, 0}}, 3, kF5, kPress, Held::None, false, 0, 0, false, false},
    {"F5Repeat", {{2, 5, kF5, 0}}, 3, kF5, kRepeat, Held::None, false, 0, 0, false, false},
    {"F5Release", {{2, 5, kF5, 0}}, 3, kF5, kRelease, Held::None, true, 2, 5, false, false},
    {"F5ReleaseOtherKey", {{2, 5, kF5, 0}}, 3, kF5 + 1, kRelease, Held::None, false, 0, 0, false, false},
    // Modifiers an entry does not require are not examined.
    {"NoFlagsFiresWithEverythingHeld",
     {{0, 0, kF5, 0}},
     1,
     kF5,
     kAltRelease,
     Held::ShiftCtrl,
     true,
     0,
     0,
     false,
     false},
    {"HigherFlagBitsIgnored", {{0, 1, kF5, 0xFFF8}}, 1, kF5, kRelease, Held::None, true, 0, 1, false, false},
    // First match, row-major: A at entry 2 beats A with Ctrl at entry 5.
    {"FirstEntryWinsWithCtrl", {{0, 2, kA, 0}, {0, 5, kA, HK_CTRL}}, 1, kA, kRelease, Held::Ctrl, true, 0, 2},
    {"FirstEntryWinsWithoutCtrl", {{0, 2, kA, 0}, {0, 5, kA, HK_CTRL}}, 1, kA, kRelease, Held::None, true, 0, 2},
    {"SecondFiresWhenFirstUnused",
     {{0, 2, kA, 0, 0}, {0, 5, kA, HK_CTRL}},
     1,
     kA,
     kRelease,
     Held::Ctrl,
     true,
     0,
     5,
     false,
     true},
    {"SecondNeedsItsCtrl",
     {{0, 2, kA, 0, 0}, {0, 5, kA, HK_CTRL}},
     1,
     kA,
     kRelease,
     Held::None,
     false,
     0,
     0,
     false,
     true},
    {"RowBeforeLaterRow", {{1, 0, kA, 0}, {0, 11, kA, 0}}, 2, kA, kRelease, Held::None, true, 0, 11, false, false},
    {"LaterEntryWhenEarlierFails",
     {{0, 3, kA, HK_SHIFT}, {4, 7, kA, 0}},
     5,
     kA,
     kRelease,
     Held::None,
     true,
     4,
     7,
     true,
     false},
    // Alt comes from bit 29 of the key data alone.
    {"AltWithBit29", {{1, 1, kA, HK_ALT}}, 2, kA, kAltRelease, Held::None, true, 1, 1, false, false},
    {"AltWithoutBit29", {{1, 1, kA, HK_ALT}}, 2, kA, kRelease, Held::ShiftCtrl, false, 0, 0, false, false},
    {"AltPressDoesNotFire", {{1, 1, kA, HK_ALT}}, 2, kA, kAltPress, Held::None, false, 0, 0, false, false},
    {"AltShiftNeedsShift", {{0, 0, kA, HK_ALT | HK_SHIFT}}, 1, kA, kAltRelease, Held::None, false, 0, 0, true, false},
    {"AltShiftWithShift", {{0, 0, kA, HK_ALT | HK_SHIFT}}, 1, kA, kAltRelease, Held::Shift, true, 0, 0, true, false},
    // Shift and Ctrl come from the key state.
    {"ShiftWithShiftAndCtrl", {{0, 4, kF5, HK_SHIFT}}, 1, kF5, kRelease, Held::ShiftCtrl, true, 0, 4, true, false},
    {"ShiftWithoutShift", {{0, 4, kF5, HK_SHIFT}}, 1, kF5, kRelease, Held::Ctrl, false, 0, 0, true, false},
    {"CtrlWithCtrlAndShift", {{0, 4, kF5, HK_CTRL}}, 1, kF5, kRelease, Held::ShiftCtrl, true, 0, 4, false, true},
    {"ShiftCtrlWithShiftAlone", {{0, 4, kF5, HK_SHIFT | HK_CTRL}}, 1, kF5, kRelease, Held::Shift, false, 0, 0},
    {"ShiftCtrlWithCtrlAlone", {{0, 4, kF5, HK_SHIFT | HK_CTRL}}, 1, kF5, kRelease, Held::Ctrl, false, 0, 0},
    {"ShiftCtrlWithBoth", {{0, 4, kF5, HK_SHIFT | HK_CTRL}}, 1, kF5, kRelease, Held::ShiftCtrl, true, 0, 4},
    {"AllThreeHeld", {{0, 6, kF5, HK_ALT | HK_SHIFT | HK_CTRL}}, 1, kF5, kAltRelease, Held::ShiftCtrl, true, 0, 6},
    // The in-use flag: 0 never fires; any other value does.
    {"UnusedNeverFires", {{0, 0, kF5, HK_SHIFT, 0}}, 1, kF5, kRelease, Held::Shift, false, 0, 0, false, false},
    {"AnyNonzeroFlagIsInUse", {{0, 0, kF5, 0, 0xFFFF}}, 1, kF5, kRelease, Held::None, true, 0, 0, false, false},
    // Rows at or beyond the row count never fire.
    {"NoRows", {{0, 0, kF5, 0}}, 0, kF5, kRelease, Held::None, false, 0, 0, false, false},
    {"RowAtCount", {{3, 0, kF5, 0}}, 3, kF5, kRelease, Held::None, false, 0, 0, false, false},
    {"RowBelowCount", {{3, 0, kF5, 0}}, 4, kF5, kRelease, Held::None, true, 3, 0, false, false},
    {"LastPlace", {{99, 11, kF5, 0}}, 100, kF5, kRelease, Held::None, true, 99, 11, false, false},
    {"LastPlaceBeyondCount", {{99, 11, kF5, HK_CTRL}}, 99, kF5, kRelease, Held::Ctrl, false, 0, 0, false, false},
};

class MatchRule : public testing::TestWithParam<Case> {};

TEST_P(MatchRule, GivesThePlaceOfTheFirstPassingEntry) {
    const Case& c = GetParam();
    static WORD matrix[HK_MAXROWS][HK_ENTRIES][HK_WORDS];
    std::memset(matrix, 0, sizeof(matrix));
    for (const Entry& e : c.entries) {
        matrix[e.row][e.entry][HK_INUSE] = e.inUse;
        matrix[e.row][e.entry][HK_KEY] = e.key;
        matrix[e.row][e.entry][HK_FLAGS] = e.flags;
    }
    g_keys = FakeKeys{};
    g_keys.shift = c.held == Held::Shift || c.held == Held::ShiftCtrl;
    g_keys.ctrl = c.held == Held::Ctrl || c.held == Held::ShiftCtrl;

    WORD wRow = 0xBEEF, wEntry = 0xBEEF;
    int result = Match(matrix, c.rows, c.key, c.keyData, &wRow, &wEntry);

    EXPECT_EQ(result, c.match ? 1 : 0);
    if (c.match) {
        EXPECT_EQ(wRow, c.row);
        EXPECT_EQ(wEntry, c.entry);
    } else {
        EXPECT_EQ(wRow, 0xBEEF) << "no match leaves the row alone";
        EXPECT_EQ(wEntry, 0xBEEF) << "no match leaves the entry alone";
    }
    if (!c.mayAskShift) {
        EXPECT_EQ(g_keys.shiftAsks, 0);
    }
    if (!c.mayAskCtrl) {
        EXPECT_EQ(g_keys.ctrlAsks, 0);
    }
    EXPECT_EQ(g_keys.otherAsks, 0) << "Alt comes from the key data";
}

INSTANTIATE_TEST_SUITE_P(Table, MatchRule, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

// A full matrix of entries that each need Shift and Ctrl: the state is asked at most once an event.
TEST(MatchRuleQueries, AsksEachModifierAtMostOnceAnEvent) {
    static WORD matrix[HK_MAXROWS][HK_ENTRIES][HK_WORDS];
    for (auto& row : matrix)
        for (auto& entry : row) {
            entry[HK_INUSE] = 1;
            entry[HK_KEY] = kF5;
            entry[HK_FLAGS] = HK_SHIFT | HK_CTRL;
        }
    g_keys = FakeKeys{};
    g_keys.shift = true;
    WORD wRow = 0, wEntry = 0;
    EXPECT_EQ(Match(matrix, HK_MAXROWS, kF5, kRelease, &wRow, &wEntry), 0);
    EXPECT_EQ(g_keys.shiftAsks, 1);
    EXPECT_EQ(g_keys.ctrlAsks, 1);
}

// Each of the twelve places of a row, in the first, a middle and the last row, is found alone.
TEST(MatchRulePlaces, EveryPlaceFires) {
    static WORD matrix[HK_MAXROWS][HK_ENTRIES][HK_WORDS];
    for (int row : {0, 57, HK_MAXROWS - 1}) {
        for (int entry = 0; entry < HK_ENTRIES; ++entry) {
            std::memset(matrix, 0, sizeof(matrix));
            matrix[row][entry][HK_INUSE] = 1;
            matrix[row][entry][HK_KEY] = kF5;
            // The words around the key hold the key code too, so that only word 1 may count.
            matrix[row][entry][HK_FLAGS] = HK_ALT;
            if (entry > 0)
                matrix[row][entry - 1][HK_FLAGS] = kF5;
            WORD wRow = 0xBEEF, wEntry = 0xBEEF;
            g_keys = FakeKeys{};
            ASSERT_EQ(Match(matrix, HK_MAXROWS, kF5, kAltRelease, &wRow, &wEntry), 1)
                << "row " << row << " entry " << entry;
            EXPECT_EQ(wRow, row);
            EXPECT_EQ(wEntry, entry);
            EXPECT_EQ(Match(matrix, HK_MAXROWS, kF5, kRelease, &wRow, &wEntry), 0)
                << "row " << row << " entry " << entry;
        }
    }
}

// A key code that stands only in the in-use flags and the modifier words is no key of an entry.
TEST(MatchRulePlaces, OnlyTheKeyWordCounts) {
    static WORD matrix[HK_MAXROWS][HK_ENTRIES][HK_WORDS];
    std::memset(matrix, 0, sizeof(matrix));
    for (auto& row : matrix)
        for (auto& entry : row) {
            entry[HK_INUSE] = kF5;
            entry[HK_KEY] = kA;
            entry[HK_FLAGS] = kF5;
        }
    WORD wRow = 0, wEntry = 0;
    g_keys = FakeKeys{};
    EXPECT_EQ(Match(matrix, HK_MAXROWS, kF5, kAltRelease, &wRow, &wEntry), 0);
    EXPECT_EQ(g_keys.shiftAsks + g_keys.ctrlAsks, 0);
}

// A row count beyond the copy's 100 rows scans only those: row 100 of a larger table is never seen.
TEST(MatchRuleBounds, NeverScansBeyondTheHundredRows) {
    static WORD matrix[HK_MAXROWS + 1][HK_ENTRIES][HK_WORDS];
    std::memset(matrix, 0, sizeof(matrix));
    matrix[HK_MAXROWS][0][HK_INUSE] = 1;
    matrix[HK_MAXROWS][0][HK_KEY] = kF5;
    WORD wRow = 0, wEntry = 0;
    g_keys = FakeKeys{};
    EXPECT_EQ(Match(matrix, HK_MAXROWS + 1, kF5, kRelease, &wRow, &wEntry), 0);
    EXPECT_EQ(Match(matrix, 0xFFFF, kF5, kRelease, &wRow, &wEntry), 0);

    matrix[HK_MAXROWS - 1][11][HK_INUSE] = 1;
    matrix[HK_MAXROWS - 1][11][HK_KEY] = kF5;
    EXPECT_EQ(Match(matrix, 0xFFFF, kF5, kRelease, &wRow, &wEntry), 1);
    EXPECT_EQ(wRow, HK_MAXROWS - 1);
    EXPECT_EQ(wEntry, 11);
}

// The rule as written: rows, then entries, each entry's six tests in their order.
int PlainRule(const WORD (*lpMatrix)[HK_ENTRIES][HK_WORDS], WORD wRows, WPARAM wKey, DWORD dwKeyData, bool bShift,
              bool bCtrl, WORD* lpwRow, WORD* lpwEntry) {
    for (WORD i = 0; i < wRows && i < HK_MAXROWS; i++)
        for (WORD j = 0; j < HK_ENTRIES; j++) {
            const WORD* e = lpMatrix[i][j];
            if (e[HK_INUSE] == 0)
                continue;
            if ((e[HK_FLAGS] & HK_ALT) && !(dwKeyData & KF_ALTDOWN_BIT))
                continue;
            if ((e[HK_FLAGS] & HK_SHIFT) && !bShift)
                continue;
            if ((e[HK_FLAGS] & HK_CTRL) && !bCtrl)
                continue;
            if (e[HK_KEY] != wKey || !(dwKeyData & KF_RELEASE_BIT))
                continue;
            *lpwRow = i;
            *lpwEntry = j;
            return 1;
        }
    return 0;
}

// Matrices of few keys (some of them above 255), any flags, unused entries among them, and events
// of every kind: the index finds what the rule as written finds, asking each modifier at most once.
TEST(MatchIndex, AgreesWithTheRuleAsWritten) {
    static WORD matrix[HK_MAXROWS][HK_ENTRIES][HK_WORDS];
    const WORD keys[] = {kA, kF5, 0, 255, 256, 0x1234, 0xFFFF};
    std::uint32_t seed = 12345;
    auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return seed >> 8;
    };
    for (int round = 0; round < 300; ++round) {
        const unsigned nKinds = 1 + next() % std::size(keys);
        for (auto& row : matrix)
            for (auto& entry : row) {
                entry[HK_INUSE] = static_cast<WORD>(next() % 4 == 0 ? 0 : next() % 3);
                entry[HK_KEY] = keys[next() % nKinds];
                entry[HK_FLAGS] = static_cast<WORD>(next() % 8 == 0 ? next() : next() % 8);
            }
        static HKINDEX index;
        IndexHotKeys(matrix, &index);
        for (int event = 0; event < 40; ++event) {
            const WORD wRows = static_cast<WORD>(next() % 8 == 0 ? next() % 0x10000 : next() % (HK_MAXROWS + 1));
            const WPARAM wKey = next() % 16 == 0 ? static_cast<WPARAM>(next()) : keys[next() % std::size(keys)];
            const DWORD dwKeyData = (next() % 2 ? KF_ALTDOWN_BIT : 0) | (next() % 5 ? KF_RELEASE_BIT : 0);
            g_keys = FakeKeys{};
            g_keys.shift = next() % 2;
            g_keys.ctrl = next() % 2;
            WORD wRow = 0xBEEF, wEntry = 0xBEEF, wPlainRow = 0xBEEF, wPlainEntry = 0xBEEF;
            const int bPlain =
                PlainRule(matrix, wRows, wKey, dwKeyData, g_keys.shift, g_keys.ctrl, &wPlainRow, &wPlainEntry);
            ASSERT_EQ(MatchHotKey(&index, wRows, wKey, dwKeyData, FakeKeyState, &wRow, &wEntry), bPlain)
                << "round " << round << " event " << event;
            EXPECT_EQ(wRow, wPlainRow) << "round " << round << " event " << event;
            EXPECT_EQ(wEntry, wPlainEntry) << "round " << round << " event " << event;
            EXPECT_LE(g_keys.shiftAsks, 1);
            EXPECT_LE(g_keys.ctrlAsks, 1);
            // Only an in-use entry of the key in the rows in force that needs a modifier asks it.
            WORD wNeeded = 0;
            for (int i = 0; i < wRows && i < HK_MAXROWS; i++)
                for (const auto& entry : matrix[i])
                    if (entry[HK_INUSE] != 0 && entry[HK_KEY] == wKey)
                        wNeeded |= entry[HK_FLAGS];
            if (!(wNeeded & HK_SHIFT) || !(dwKeyData & KF_RELEASE_BIT)) {
                EXPECT_EQ(g_keys.shiftAsks, 0);
            }
            if (!(wNeeded & HK_CTRL) || !(dwKeyData & KF_RELEASE_BIT)) {
                EXPECT_EQ(g_keys.ctrlAsks, 0);
            }
        }
    }
}

// The same key in several rows under different modifiers: each event fires the first place whose
// modifiers are held, and an unused entry or a row out of force hands the match on.
TEST(MatchIndex, SameKeyInSeveralRows) {
    static WORD matrix[HK_MAXROWS][HK_ENTRIES][HK_WORDS];
    std::memset(matrix, 0, sizeof(matrix));
    auto put = [](int row, int entry, WORD inUse, WORD flags) {
        matrix[row][entry][HK_INUSE] = inUse;
        matrix[row][entry][HK_KEY] = kF5;
        matrix[row][entry][HK_FLAGS] = flags;
    };
    put(3, 7, 0, 0);  // not in use
    put(5, 0, 1, HK_SHIFT | HK_CTRL);
    put(5, 11, 1, HK_CTRL);
    put(9, 2, 1, HK_SHIFT | HK_CTRL);  // behind (5, 0): never fires
    put(20, 4, 1, 0);
    put(60, 1, 1, HK_ALT);
    struct Event {
        WORD rows;
        DWORD keyData;
        Held held;
        int row, entry;  // -1: no match
    };
    const Event events[] = {
        {HK_MAXROWS, kRelease, Held::ShiftCtrl, 5, 0},
        {HK_MAXROWS, kRelease, Held::Ctrl, 5, 11},
        {HK_MAXROWS, kRelease, Held::Shift, 20, 4},
        {HK_MAXROWS, kAltRelease, Held::None, 20, 4},
        {21, kRelease, Held::None, 20, 4},
        {20, kRelease, Held::None, -1, -1},
        {20, kRelease, Held::Ctrl, 5, 11},
        {5, kRelease, Held::ShiftCtrl, -1, -1},
        {HK_MAXROWS, kAltPress, Held::ShiftCtrl, -1, -1},
    };
    for (const Event& e : events) {
        g_keys = FakeKeys{};
        g_keys.shift = e.held == Held::Shift || e.held == Held::ShiftCtrl;
        g_keys.ctrl = e.held == Held::Ctrl || e.held == Held::ShiftCtrl;
        WORD wRow = 0xBEEF, wEntry = 0xBEEF;
        const int bMatch = Match(matrix, e.rows, kF5, e.keyData, &wRow, &wEntry);
        EXPECT_EQ(bMatch, e.row >= 0 ? 1 : 0) << e.rows << " " << static_cast<int>(e.held);
        if (e.row >= 0) {
            EXPECT_EQ(wRow, e.row);
            EXPECT_EQ(wEntry, e.entry);
        }
    }

    // Moving the match to the unused entry's place and back.
    put(3, 7, 1, 0);
    WORD wRow = 0, wEntry = 0;
    g_keys = FakeKeys{};
    ASSERT_EQ(Match(matrix, HK_MAXROWS, kF5, kRelease, &wRow, &wEntry), 1);
    EXPECT_EQ(wRow, 3);
    EXPECT_EQ(wEntry, 7);
    EXPECT_EQ(g_keys.shiftAsks + g_keys.ctrlAsks, 0) << "no entry before it needs a modifier";

    // An entry needing Shift behind the match is not asked about; one before it is.
    put(2, 0, 1, HK_SHIFT);
    g_keys = FakeKeys{};
    ASSERT_EQ(Match(matrix, HK_MAXROWS, kF5, kRelease, &wRow, &wEntry), 1);
    EXPECT_EQ(wRow, 3);
    EXPECT_EQ(g_keys.shiftAsks, 1);
    EXPECT_EQ(g_keys.ctrlAsks, 0);
}

// ProgrammedHotKey runs the rule over the library's copy and stores the place of a match.
class ProgrammedHotKeyTest : public testing::Test {
protected:
    void SetUp() override {
        std::memset(hotmatrix, 0, sizeof(hotmatrix));
        hotmatrix[2][5][HK_INUSE] = 1;
        hotmatrix[2][5][HK_KEY] = kF5;
        IndexHotKeys(hotmatrix, &hotindex);
        wCNum = 3;
        wUser = 7;
        wVButton = 9;
    }
    void TearDown() override {
        bDoHotKey = 0;
        wCNum = 0;
    }
};

TEST_F(ProgrammedHotKeyTest, MatchesOnlyWhileMatchingIsOn) {
    bDoHotKey = 0;
    EXPECT_EQ(ProgrammedHotKey(kF5, static_cast<LPARAM>(kRelease)), 0);
    EXPECT_EQ(wUser, 7);
    EXPECT_EQ(wVButton, 9);

    bDoHotKey = 1;
    EXPECT_EQ(ProgrammedHotKey(kF5, static_cast<LPARAM>(kPress)), 0);
    EXPECT_EQ(ProgrammedHotKey(kF5, static_cast<LPARAM>(kRelease)), 1);
    EXPECT_EQ(wUser, 2);
    EXPECT_EQ(wVButton, 5);
}

TEST_F(ProgrammedHotKeyTest, ReadsOnlyTheRowsInForce) {
    bDoHotKey = 1;
    wCNum = 2;
    EXPECT_EQ(ProgrammedHotKey(kF5, static_cast<LPARAM>(kRelease)), 0);
    EXPECT_EQ(wUser, 7);
}

}  // namespace
