// The keys the setup dialog's capture hook reports: 1 to 15, 19, 21 to 57, 65 to 90, 96 to 144.
#include <gtest/gtest.h>

#include "tzhk.h"

namespace {

struct KeyCase {
    WORD key;
    bool accepted;
};

TEST(AcceptedKey, EdgesOfTheSet) {
    const KeyCase cases[] = {
        {0, false},  {1, true},   {15, true}, {16, false}, {17, false},  {18, false},  {19, true},
        {20, false}, {21, true},  {57, true}, {58, false}, {64, false},  {65, true},   {90, true},
        {91, false}, {95, false}, {96, true}, {144, true}, {145, false}, {255, false}, {256 + 65, false},
    };
    for (const KeyCase& c : cases) EXPECT_EQ(AcceptedKey(c.key), c.accepted ? 1 : 0) << "key " << c.key;
}

// Every code against the ranges as written, so that no code between the edges slips.
TEST(AcceptedKey, EveryCode) {
    for (int key = 0; key <= 0xFFFF; ++key) {
        bool accepted = (key >= 1 && key <= 15) || key == 19 || (key >= 21 && key <= 57) || (key >= 65 && key <= 90) ||
                        (key >= 96 && key <= 144);
        ASSERT_EQ(AcceptedKey(static_cast<WORD>(key)), accepted ? 1 : 0) << "key " << key;
    }
}

}  // namespace
