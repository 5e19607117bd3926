// TZLPKZ under the null driver: with no input, or once a script has run out, its dialog ends as
// Esc would end it and the run stops; nothing waits for input that cannot come.
#include <gtest/gtest.h>

#include <sstream>

#include "drivers/headless/script.h"
#include "pkzip_run.h"
#include "runtime/driver.h"

namespace {

constexpr const char* kCaption = tzfe::kPkzipCaption;

using PkzipWithoutInput = tzfe::PkzipFrontend;

TEST_F(PkzipWithoutInput, TheNullDriverEndsTheDialogAsEscAndStartsNothing) {
    ASSERT_TRUE(open(kCaption)) << tzfe::ActiveCaption();
    ASSERT_TRUE(frontendRunning());
    tz::NullDriver none;
    EXPECT_TRUE(runtime_->run(none));
    EXPECT_FALSE(frontendRunning());
    EXPECT_FALSE(runtime_->anyTaskAlive());
    EXPECT_TRUE(commands().empty());
    EXPECT_TRUE(messageBoxes().empty());
    EXPECT_TRUE(records().empty());
}

TEST_F(PkzipWithoutInput, AScriptThatRunsOutEndsTheDialogTheSameWay) {
    ASSERT_TRUE(open(kCaption)) << tzfe::ActiveCaption();
    std::istringstream script("key Tab\nkey Tab\nscreen\n");
    tz::ScriptError error;
    auto commands = tz::parseScript(script, &error);
    ASSERT_TRUE(commands) << error.text();
    std::ostringstream out;
    tz::ScriptDriver driver(*runtime_, std::move(*commands), out);
    EXPECT_TRUE(runtime_->run(driver)) << driver.error();
    EXPECT_NE(out.str().find(kCaption), std::string::npos) << "the screen was shown while the dialog was open";
    EXPECT_FALSE(frontendRunning());
    EXPECT_TRUE(this->commands().empty());
    EXPECT_TRUE(records().empty());
}

}  // namespace
