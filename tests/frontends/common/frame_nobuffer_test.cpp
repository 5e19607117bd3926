// A front-end whose working buffer cannot be had: no buffer is used that does not exist, every
// one taken is given back, no dialog runs and nothing is shown.
#include <gtest/gtest.h>

#include <memory>

#include "frontend_env.h"
#include "kernel/global_heap.h"
#include "test_frontend.h"
#include "tzlapp.h"

namespace {

TEST(FrameWithoutBuffer, EndsWithoutADialogAndGivesEverythingBack) {
    tzfe::TempTree tree;
    auto rt = std::make_unique<tz::Runtime>(tree.options(tree.buildModules()));
    rt->registerBuiltinModule(TestFrontendDescriptor());
    SETTAZLEPATHS("\\DOCS", "\\ARC", "C:", "D:");
    std::size_t blocksBefore = rt->heap().blockCount();

    ASSERT_GE(WinExec("TZLTEST 620 516", SW_SHOW), 32u);
    rt->runUntilIdle();

    EXPECT_EQ(GetActiveWindow(), 0);
    EXPECT_FALSE(rt->anyTaskAlive());
    EXPECT_TRUE(rt->messageBoxes().empty());
    EXPECT_TRUE(rt->startedPrograms().empty());
    EXPECT_EQ(gDoAppRuns, 0);
    EXPECT_EQ(rt->heap().blockCount(), blocksBefore);
    EXPECT_EQ(lpfnDlg, nullptr);
    for (int i = 0; i < nWorkBufs; i++) {
        EXPECT_EQ(*aWorkBufs[i].phBuf, 0) << i;
        EXPECT_EQ(*aWorkBufs[i].plpBuf, nullptr) << i;
    }
    EXPECT_EQ(hWndTazleApp, 0);
    rt.reset();
    SETTAZLEPATHS(nullptr, nullptr, nullptr, nullptr);
}

}  // namespace
