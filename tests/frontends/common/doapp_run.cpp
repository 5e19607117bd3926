#include "doapp_run.h"

#include <algorithm>
#include <cstring>

#include "frame.h"
#include "support/test_program.h"

namespace tzfe {

namespace {

// Buffers of the frame's sizes that stand for the working buffers during one run.
struct Buffers {
    char cmdLine[BUFSIZE], srcPath[BUFSIZE], dstPath[BUFSIZE], excludeBuf[BUFSIZE], includeBuf[BUFSIZE];
    char password[PASSWORDSIZE], zipFile[BUFSIZE], lharcFile[BUFSIZE], buf[BUFSIZE];
};

void Fill(char* lpDst, std::size_t cbDst, const std::string& text) {
    ASSERT_LT(text.size(), cbDst) << "\"" << text << "\" does not fit its buffer";
    std::memcpy(lpDst, text.c_str(), text.size() + 1);
}

}  // namespace

void DoAppRun::SetUp() {
    for (const char* program : {"pkzip", "pkunzip", "lharc"}) tree.recorderAs(program);
    rt = std::make_unique<tz::Runtime>(tree.options(tree.buildModules()));
    rt->registerBuiltinModule(tz::test::testProgramDescriptor());
    drv = std::make_unique<tz::HeadlessDriver>(*rt);
}

void DoAppRun::TearDown() {
    tz::test::setProgramBody({});
    drv.reset();
    rt.reset();
}

DoAppOutcome DoAppRun::run(const DoAppInputs& in) {
    DoAppOutcome out;
    auto b = std::make_unique<Buffers>();
    std::memset(b.get(), 0, sizeof(Buffers));
    Fill(b->srcPath, BUFSIZE, in.src);
    Fill(b->dstPath, BUFSIZE, in.dst);
    Fill(b->zipFile, BUFSIZE, in.zipFile);
    Fill(b->lharcFile, BUFSIZE, in.lharcFile);
    Fill(b->password, PASSWORDSIZE, in.password);
    Fill(b->excludeBuf, BUFSIZE, in.exclude);
    Fill(b->includeBuf, BUFSIZE, in.include);
    if (::testing::Test::HasFatalFailure())
        return out;

    std::size_t boxesBefore = rt->messageBoxes().size();
    std::size_t startedBefore = rt->startedPrograms().size();
    std::size_t recordsBefore = tree.records().size();
    tz::test::setProgramBody([&](HINSTANCE, HINSTANCE, LPSTR, int) {
        lpCmdLine = b->cmdLine;
        lpSrcPath = b->srcPath;
        lpDstPath = b->dstPath;
        lpExcludeBuf = b->excludeBuf;
        lpIncludeBuf = b->includeBuf;
        lpPassword = b->password;
        lpZipFile = b->zipFile;
        lpLharcFile = b->lharcFile;
        lpBuf = b->buf;
        out.result = DoApp();
        out.command = lpCmdLine;
        lpCmdLine = lpSrcPath = lpDstPath = lpExcludeBuf = lpIncludeBuf = nullptr;
        lpPassword = lpZipFile = lpLharcFile = lpBuf = nullptr;
        return 0;
    });
    EXPECT_GE(WinExec("TESTPROG", SW_SHOW), 32u);
    rt->runUntilIdle();
    // A message box keeps the task waiting until it is closed.
    for (int i = 0; i < 4 && rt->anyTaskAlive(); i++) drv->key("enter");
    if (rt->anyTaskAlive()) {
        ADD_FAILURE() << "DoApp did not end";
        rt->shutdown();  // so that the task is gone before its buffers are
    }
    rt->waitForPrograms();

    out.boxes.assign(rt->messageBoxes().begin() + static_cast<std::ptrdiff_t>(boxesBefore), rt->messageBoxes().end());
    out.started.assign(rt->startedPrograms().begin() + static_cast<std::ptrdiff_t>(startedBefore),
                       rt->startedPrograms().end());
    auto records = tree.records();
    out.records.assign(records.begin() + static_cast<std::ptrdiff_t>(std::min(recordsBefore, records.size())),
                       records.end());
    return out;
}

void ExpectStarted(const DoAppOutcome& out, const std::string& command) {
    EXPECT_EQ(out.result, 0);
    EXPECT_EQ(out.command, command);
    ASSERT_EQ(out.started.size(), 1u);
    EXPECT_EQ(out.started[0].commandLine, command);
    ASSERT_EQ(out.records.size(), 1u);
    EXPECT_EQ(out.records[0].envValue("TAZLE_COMMAND_LINE").value_or("?"), command);
    EXPECT_TRUE(out.boxes.empty());
}

void ExpectRefused(const DoAppOutcome& out, const std::string& message) {
    EXPECT_EQ(out.result, -1);
    EXPECT_EQ(out.command, "");
    EXPECT_TRUE(out.started.empty());
    EXPECT_TRUE(out.records.empty());
    ASSERT_EQ(out.boxes.size(), 1u);
    EXPECT_EQ(out.boxes[0].caption, "Tazle! Application Message");
    EXPECT_EQ(out.boxes[0].text, message);
    EXPECT_EQ(out.boxes[0].type, static_cast<UINT>(MB_OK));
}

}  // namespace tzfe
