// The one rule for what a command starts: a module of the system or an outside program.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "runtime/runtime.h"
#include "support/test_program.h"

namespace tz {
namespace {

// Here rest is what follows the program and a single separating blank, and module is the answer
// expected both from NamesSystemModule and from the runtime's startsModule.
struct CommandCase {
    const char* line;
    const char* program;
    const char* rest;
    bool module;
};

void PrintTo(const CommandCase& c, std::ostream* os) {
    *os << '"' << c.line << '"';
}

class CommandRule : public ::testing::TestWithParam<CommandCase> {
protected:
    void SetUp() override {
        runtime = std::make_unique<Runtime>(test::defaultOptions());
        runtime->registerBuiltinModule(test::testProgramDescriptor());
    }
    std::unique_ptr<Runtime> runtime;
};

// The split and the two module checks each take the whole line, so they have to agree on where the
// program name ends.
TEST_P(CommandRule, SplitsTheLineAndTellsAModuleFromAnOutsideProgram) {
    const CommandCase& c = GetParam();
    const ProgramCommand command = splitProgramCommand(c.line);
    EXPECT_EQ(command.program, c.program);
    EXPECT_EQ(command.rest, c.rest);
    EXPECT_EQ(NamesSystemModule(c.line), c.module ? TRUE : FALSE);
    EXPECT_EQ(runtime->startsModule(c.line), c.module);
}

INSTANTIATE_TEST_SUITE_P(Lines, CommandRule,
                         ::testing::Values(CommandCase{"TESTPRGA 620 12", "TESTPRGA", "620 12", true},
                                           CommandCase{"testprga.exe x", "testprga.exe", "x", true},
                                           CommandCase{"C:\\MODS\\TestPrgA.EXE", "C:\\MODS\\TestPrgA.EXE", "", true},
                                           CommandCase{"  testprgb  two  blanks", "testprgb", " two  blanks", true},
                                           CommandCase{"TESTLIB", "TESTLIB", "", true},  // a module, though no program
                                           CommandCase{"testprog", "testprog", "", true},  // built into the program
                                           CommandCase{"pkzip -a x.zip", "pkzip", "-a x.zip", false},
                                           CommandCase{"testprga.txt", "testprga.txt", "", true},  // the stem names it
                                           CommandCase{"/usr/bin/true", "/usr/bin/true", "", false},
                                           CommandCase{"   ", "", "", false}, CommandCase{"", "", "", false}));

TEST(CommandRuleWithoutALine, IsNoModule) {
    Runtime runtime(test::defaultOptions());
    EXPECT_EQ(NamesSystemModule(nullptr), FALSE);
}

}  // namespace
}  // namespace tz
