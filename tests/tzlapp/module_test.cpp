// The real TZLAPP module under the runtime: its exports, its data shared by every task that uses
// it, and fresh data after it has been unloaded.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "runtime/runtime.h"
#include "support/module_dir.h"
#include "support/test_program.h"

namespace {

using GetPaths = WORD (*)(HGLOBAL, HGLOBAL);
using SetPaths = WORD (*)(LPCSTR, LPCSTR, LPCSTR, LPCSTR);

class PathLinkModule : public ::testing::Test {
protected:
    void SetUp() override {
        tz::RuntimeOptions opts;
        opts.moduleDir = modules.path();
        opts.moveOnUnlock = true;
        rt = std::make_unique<tz::Runtime>(opts);
        rt->registerBuiltinModule(tz::test::testProgramDescriptor());
    }
    void TearDown() override {
        tz::test::setProgramBody({});
        rt.reset();
    }

    // Fetches both paths through the library's export into fresh blocks, as a front-end does.
    static std::pair<std::string, std::string> Fetch(HINSTANCE hLib) {
        auto get = reinterpret_cast<GetPaths>(GetProcAddress(hLib, "GETTAZLEPATHS"));
        HGLOBAL hSrc = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 128);
        HGLOBAL hDst = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 128);
        std::memset(GlobalLock(hSrc), 'Q', 127);
        std::memset(GlobalLock(hDst), 'Q', 127);
        GlobalUnlock(hSrc);
        GlobalUnlock(hDst);
        EXPECT_EQ(get(hSrc, hDst), 0);
        std::pair<std::string, std::string> r{static_cast<char*>(GlobalLock(hSrc)),
                                              static_cast<char*>(GlobalLock(hDst))};
        GlobalUnlock(hSrc);
        GlobalUnlock(hDst);
        GlobalFree(hSrc);
        GlobalFree(hDst);
        return r;
    }

    // Declared before the runtime so that it is ready when SetUp takes its path and is destroyed
    // after the runtime.
    tz::test::ModuleDir modules{TAZLE_MODULE_DIR};
    std::unique_ptr<tz::Runtime> rt;
};

TEST_F(PathLinkModule, ExportsByNameWithoutRegardToCaseAndByOrdinal) {
    HINSTANCE hLib = LoadLibrary("TZLAPP");
    ASSERT_GE(hLib, 32);
    FARPROC get = GetProcAddress(hLib, "GETTAZLEPATHS");
    FARPROC set = GetProcAddress(hLib, "SETTAZLEPATHS");
    ASSERT_NE(get, nullptr);
    ASSERT_NE(set, nullptr);
    EXPECT_NE(get, set);
    EXPECT_EQ(GetProcAddress(hLib, MAKEINTRESOURCE(1)), get);
    EXPECT_EQ(GetProcAddress(hLib, MAKEINTRESOURCE(2)), set);
    EXPECT_EQ(GetProcAddress(hLib, "gettazlepaths"), get);
    FreeLibrary(hLib);
}

TEST_F(PathLinkModule, AFreshLoadGivesEmptyTextsBeforeAnySet) {
    HINSTANCE hLib = LoadLibrary("TZLAPP");
    ASSERT_GE(hLib, 32);
    auto paths = Fetch(hLib);
    EXPECT_EQ(paths.first, "");
    EXPECT_EQ(paths.second, "");
    FreeLibrary(hLib);
}

TEST_F(PathLinkModule, EveryTaskSeesThePointersTheHostSet) {
    HINSTANCE hLib = LoadLibrary("TZLAPP");
    ASSERT_GE(hLib, 32);
    auto set = reinterpret_cast<SetPaths>(GetProcAddress(hLib, "SETTAZLEPATHS"));
    EXPECT_EQ(set("\\DOCS", "\\ARC", "C:", "D:"), 0);

    std::pair<std::string, std::string> seen;
    bool ran = false;
    tz::test::setProgramBody([&](HINSTANCE, HINSTANCE, LPSTR, int) {
        HINSTANCE hMine = LoadLibrary("TZLAPP");  // the same loaded library, one more user
        seen = Fetch(hMine);
        FreeLibrary(hMine);
        ran = true;
        return 0;
    });
    ASSERT_GE(WinExec("TESTPROG", SW_SHOW), 32u);
    rt->runUntilIdle();
    ASSERT_TRUE(ran);
    EXPECT_EQ(seen.first, "C:\\DOCS");
    EXPECT_EQ(seen.second, "D:\\ARC");
    EXPECT_TRUE(rt->modules().isLoaded("TZLAPP"));  // the host still holds it
    FreeLibrary(hLib);
}

TEST_F(PathLinkModule, AfterItsLastUserLetsGoTheNextLoadStartsWithNullPointers) {
    HINSTANCE hLib = LoadLibrary("TZLAPP");
    ASSERT_GE(hLib, 32);
    auto set = reinterpret_cast<SetPaths>(GetProcAddress(hLib, "SETTAZLEPATHS"));
    set("\\DOCS", "\\ARC", "C:", "D:");
    EXPECT_EQ(Fetch(hLib).first, "C:\\DOCS");
    FreeLibrary(hLib);
    EXPECT_FALSE(rt->modules().isLoaded("TZLAPP"));

    hLib = LoadLibrary("TZLAPP");
    ASSERT_GE(hLib, 32);
    auto paths = Fetch(hLib);
    EXPECT_EQ(paths.first, "");
    EXPECT_EQ(paths.second, "");
    FreeLibrary(hLib);
}

}  // namespace
