#include "common/process.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <string>

#include "test_support.h"
#include "zip/info_zip.h"

namespace tz::arc {
namespace {

const std::string kFake = FAKE_HELPER;

TEST(Process, ExitCodeAndLinesOfBothStreams) {
    std::vector<std::string> seen;
    ProcessOptions options;
    options.onLine = [&](std::string_view line) { seen.emplace_back(line); };
    const auto result = runProcess({kFake, "exit", "7"}, options);
    EXPECT_EQ(result.exitCode, 7);
    EXPECT_FALSE(result.notFound);
    std::sort(seen.begin(), seen.end());
    EXPECT_EQ(seen, (std::vector<std::string>{"line one", "line two", "no newline at the end"}));
}

TEST(Process, FeedsStandardInput) {
    ProcessOptions options;
    options.input = test::makeText(200000, 4);  // more than a pipe holds
    const auto result = runProcess({kFake, "cat"}, options);
    std::string joined;
    for (const auto& l : result.lines) joined += l + "\n";
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(joined.size(), options.input.size() + (options.input.back() == '\n' ? 0 : 1));
}

TEST(Process, TheHelperStartsInTheDirectoryGiven) {
    test::TempDir dir;
    ProcessOptions options;
    options.workingDirectory = dir.path();
    const auto result = runProcess({"/bin/sh", "-c", "pwd -P"}, options);
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.lines, (std::vector<std::string>{std::filesystem::canonical(dir.path()).string()}));
}

// A work directory gone before the helper starts: said as such, not as a missing program.
TEST(Process, AMissingWorkingDirectoryIsNoMissingProgram) {
    test::TempDir dir;
    ProcessOptions options;
    options.workingDirectory = dir.path() / "gone";
    const auto result = runProcess({"/bin/sh", "-c", "pwd"}, options);
    EXPECT_TRUE(result.notFound);
    EXPECT_TRUE(result.noDirectory);
    EXPECT_EQ(result.startError, ENOENT);
    const std::string message = zip::unzipOutcome(result).message;
    EXPECT_NE(message.find("in its work directory: No such file or directory"), std::string::npos) << message;
    EXPECT_EQ(message.find("installed"), std::string::npos) << message;
}

TEST(Process, AMissingProgramIsReported) {
    const auto result = runProcess({"/nonexistent/zip"}, {});
    EXPECT_TRUE(result.notFound);
    EXPECT_EQ(result.startError, ENOENT);
    EXPECT_NE(result.exitCode, 0);
    EXPECT_NE(zip::zipOutcome(result).message.find("is Info-ZIP zip installed?"), std::string::npos);
}

// More arguments than the system takes: a clear reason, not a missing program.
TEST(Process, AnArgumentListTooLongIsNoMissingProgram) {
    std::vector<std::string> argv{kFake, "exit", "0"};
    for (int i = 0; i < 80; ++i) argv.push_back(std::string(100000, 'x'));  // 8 MB: Linux takes at most 6 MB
    const auto result = runProcess(argv, {});
    EXPECT_TRUE(result.notFound);
    EXPECT_EQ(result.startError, E2BIG);
    const std::string message = zip::unzipOutcome(result).message;
    EXPECT_NE(message.find("Argument list too long"), std::string::npos) << message;
    EXPECT_EQ(message.find("installed"), std::string::npos) << message;
}

// The password reaches the helper through its terminal only: not in its arguments, not in its
// environment; and the helper gets no option variables from ours.
TEST(Process, PasswordGoesOverTheTerminalOnly) {
    test::TempDir dir;
    ::setenv("ZIPOPT", "-P leaked", 1);
    ::setenv("UNZIP", "-P leaked", 1);
    ProcessOptions options;
    options.password = "S3cr\xE9t!";
    const auto result = runProcess({kFake, "record", (dir / "record").string()}, options);
    ::unsetenv("ZIPOPT");
    ::unsetenv("UNZIP");
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.passwordAnswers, 2u);
    const std::string record = test::readFile(dir / "record");
    EXPECT_NE(record.find("PASSWORD=S3cr\xE9t!\nVERIFY=S3cr\xE9t!\n"), std::string::npos) << record;
    const std::string before = record.substr(0, record.find("PASSWORD="));
    EXPECT_EQ(before.find("S3cr"), std::string::npos) << before;
    EXPECT_EQ(before.find("ENV=ZIPOPT"), std::string::npos);
    EXPECT_EQ(before.find("ENV=UNZIP="), std::string::npos);
    EXPECT_NE(before.find("ENV=LC_ALL=C.UTF-8"), std::string::npos);
}

TEST(Process, WithoutAPasswordTheHelperHasNoTerminal) {
    test::TempDir dir;
    const auto result = runProcess({kFake, "record", (dir / "record").string()}, {});
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_NE(test::readFile(dir / "record").find("NO TERMINAL"), std::string::npos);
}

TEST(Process, AHelperThatKeepsAskingIsStopped) {
    ProcessOptions options;
    options.password = "wrong";
    options.maxPasswordAnswers = 3;
    const auto result = runProcess({kFake, "nag"}, options);
    EXPECT_TRUE(result.tooManyPrompts);
    EXPECT_EQ(result.passwordAnswers, 3u);
    EXPECT_EQ(result.exitCode, -1);
}

TEST(Process, ArgumentBatchesKeepOrderAndStayWithinTheBudget) {
    constexpr std::size_t kPointer = sizeof(char*);
    const std::size_t cost = 3 + 1 + kPointer;  // a three-byte name
    struct Case {
        std::vector<std::string> items;
        std::size_t budget;
        std::vector<std::vector<std::string>> batches;
    };
    const std::vector<Case> cases = {
        {{}, 100, {}},
        {{"aaa", "bbb", "ccc"}, 3 * cost, {{"aaa", "bbb", "ccc"}}},
        {{"aaa", "bbb", "ccc"}, 2 * cost, {{"aaa", "bbb"}, {"ccc"}}},
        {{"aaa", "bbb", "ccc"}, 2 * cost - 1, {{"aaa"}, {"bbb"}, {"ccc"}}},
        {{"aaa", std::string(100, 'x'), "ccc"}, 2 * cost, {{"aaa"}, {std::string(100, 'x')}, {"ccc"}}},  // alone
    };
    for (const auto& c : cases) EXPECT_EQ(argumentBatches(c.items, c.budget), c.batches) << c.budget;

    const std::size_t budget = argumentBudget();
    EXPECT_GE(budget, std::size_t{16} << 10);
    EXPECT_LE(budget, std::size_t{1} << 20);
}

}  // namespace
}  // namespace tz::arc
