// An archiver killed while it runs: the front-end has ended already and wrote nothing on the way,
// the runtime reaps the archiver and tells how it ended, and the host goes on: the next start of
// the front-end works.
#include <signal.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "fault_support.h"
#include "kernel/process_launcher.h"

namespace {

using namespace tzfault;

class ArchiverKilled : public ::testing::Test {
protected:
    void SetUp() override {
        tree.copyModules({"tzlpkz.exe", "tzlapp.dll"});
        pidFile = tree.root / "archiver.pid";
        // pkzip: writes its process id, then sleeps as a long archiving run would.
        std::ofstream(tree.bin / "pkzip") << "#!/bin/sh\necho $$ > '" << pidFile.string() << "'\nexec /bin/sleep 60\n";
        fs::permissions(tree.bin / "pkzip", fs::perms::owner_all);
        tzfe::WriteBytes(tree.mods / "tzlpkz.cfg", settings);
    }
    void TearDown() override {
        if (pid > 0)
            ::kill(pid, SIGKILL);
    }
    // The archiver's process id once it has written it; 0 when it does not within ten seconds.
    int waitForArchiver() {
        for (int i = 0; i < 1000; i++) {
            std::ifstream in(pidFile);
            int p = 0;
            if (in >> p && p > 0)
                return p;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return 0;
    }

    tzfe::TempTree tree;
    fs::path pidFile;
    int pid = 0;
    const Bytes settings = Record({1, 0, 101, 121, 112, 0});
};

TEST_F(ArchiverKilled, TheFrontEndAndTheHostAreUnaffectedAndTheArchiverIsReaped) {
    FrontendRun run(tree);
    ASSERT_EQ(run.open("TZLPKZ"), "Setup PKZip");
    run.click(IDOK);  // the front-end starts pkzip and ends; pkzip runs on
    EXPECT_FALSE(run.runtime().anyTaskAlive());
    EXPECT_EQ(GetModuleHandle("TZLPKZ"), 0);
    ASSERT_EQ(Joined(run.commands()), "pkzip -p -i -o -ex C:\\ARCHIVE\\tmp |");
    pid = waitForArchiver();
    ASSERT_GT(pid, 0) << "pkzip did not start";

    ASSERT_EQ(::kill(pid, SIGKILL), 0);
    run.runtime().waitForPrograms();
    auto children = run.runtime().launcher().children();
    ASSERT_EQ(children.size(), 1u);
    EXPECT_FALSE(children[0].running);
    EXPECT_EQ(children[0].terminatingSignal, SIGKILL);
    EXPECT_EQ(::kill(pid, 0), -1);  // reaped: not even a zombie is left
    EXPECT_EQ(errno, ESRCH);
    pid = 0;

    // Nothing is reported (the start worked) and nothing of the front-end's was written.
    EXPECT_EQ(run.messageBoxes(), 0u);
    EXPECT_EQ(tzfe::FileBytes(tree.mods / "tzlpkz.cfg"), settings);
    EXPECT_EQ(std::distance(fs::directory_iterator(tree.mods), fs::directory_iterator()), 3);

    // The host goes on: the front-end starts again and its archiver runs.
    fs::remove(pidFile);
    ASSERT_EQ(run.open("TZLPKZ"), "Setup PKZip");
    EXPECT_TRUE(run.checked(132));
    run.click(IDOK);
    pid = waitForArchiver();
    EXPECT_GT(pid, 0);
    EXPECT_EQ(run.commands().size(), 2u);
    if (pid > 0)
        ::kill(pid, SIGKILL);
    run.runtime().waitForPrograms();
    pid = 0;
}

}  // namespace
