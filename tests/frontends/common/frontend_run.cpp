#include "frontend_run.h"

#include <sstream>

#include "drivers/headless/script.h"
#include "shown.h"

namespace tzfe {

void FrontendRun::SetUp() {
    root_ = tree_.root;
    moduleDir_ = tree_.c / "TAZLE";
    std::filesystem::create_directories(moduleDir_);
    tree_.copyModules({moduleFile(), "tzlapp.dll"}, moduleDir_);
    for (const char* program : {"pkunzip", "lharc", "pkzip"}) tree_.recorderAs(program);

    tz::RuntimeOptions options = tree_.options(moduleDir_);
    adjustOptions(options);
    runtime_ = std::make_unique<tz::Runtime>(options);
    driver_ = std::make_unique<tz::HeadlessDriver>(*runtime_);
    host_ = std::make_unique<TestHost>();
    ASSERT_TRUE(host_->ready());
}

void FrontendRun::TearDown() {
    host_.reset();
    if (runtime_) {
        runtime_->shutdown();
        runtime_->waitForPrograms();
    }
    driver_.reset();
    runtime_.reset();
}

void FrontendRun::hostList(HostList kind, const std::vector<std::string>& items, const std::vector<int>& selected) {
    host_->fileList(kind, items, selected);
}

void FrontendRun::paths(const std::string& src, const std::string& dst, MakeDirs make) {
    if (make == MakeDirs::Yes && !src.empty())
        hostDir(src);
    if (make == MakeDirs::Yes && !dst.empty())
        hostDir(dst);
    src_ = src;
    dst_ = dst;
}

bool FrontendRun::open(const std::string& caption) {
    host_->setPaths(src_, dst_);
    if (host_->start(*runtime_, moduleName()) < 32)
        return false;
    return ActiveCaption() == caption;
}

void FrontendRun::openWith(const std::string& src, const std::string& dst, HostList kind,
                           const std::vector<std::string>& items, const std::vector<int>& selected) {
    paths(src, dst);
    hostList(kind, items, selected);
    ASSERT_TRUE(open(caption()));
}

void FrontendRun::choose(int id) {
    EXPECT_TRUE(driver_->click(id)) << driver_->error();
    runtime_->runUntilIdle();
    runtime_->waitForPrograms();
}

std::vector<std::string> FrontendRun::commands() const {
    std::vector<std::string> lines;
    for (const auto& p : runtime_->startedPrograms()) lines.push_back(p.commandLine);
    return lines;
}

std::string FrontendRun::onlyCommand() const {
    auto lines = commands();
    EXPECT_EQ(lines.size(), 1u);
    return lines.empty() ? "" : lines.back();
}

void FrontendRun::expectRanOnce(const std::string& command, const std::string& program,
                                const std::filesystem::path& cwd) const {
    EXPECT_EQ(onlyCommand(), command);
    auto recs = records();
    ASSERT_EQ(recs.size(), 1u);
    EXPECT_EQ(recs[0].envValue("TAZLE_COMMAND_LINE").value_or("?"), command);
    EXPECT_EQ(std::filesystem::path(recs[0].argv[0]).filename(), program);
    EXPECT_EQ(std::filesystem::canonical(recs[0].cwd), std::filesystem::canonical(cwd));
    EXPECT_TRUE(messageBoxes().empty());
}

void FrontendRun::checkRun(const RunCase& c) {
    SCOPED_TRACE(::testing::PrintToString(c));
    if (!c.settings.empty()) {
        ASSERT_FALSE(configFile().empty()) << "the fixture names no settings file";
        std::filesystem::create_directories(configFile().parent_path());
        writeSettings(configFile(), c.settings);
    }
    std::vector<int> selected;
    if (!c.items.empty())
        selected.push_back(0);
    openWith(c.cwd, c.destination, c.list, c.items, selected);
    if (::testing::Test::HasFatalFailure())
        return;
    std::istringstream in(c.script);
    tz::ScriptError error;
    auto commands = tz::parseScript(in, &error);
    ASSERT_TRUE(commands) << error.text();
    std::ostringstream screens;
    tz::ScriptRunner runner(*driver_, screens);
    ASSERT_TRUE(runner.run(*commands, &error)) << error.text();
    runtime_->runUntilIdle();
    runtime_->waitForPrograms();
    const std::string program = c.command.substr(0, c.command.find(' '));
    expectRanOnce(c.command, program, hostDir(c.cwd));
    EXPECT_FALSE(frontendRunning());
    EXPECT_FALSE(runtime_->anyTaskAlive());
}

bool FrontendRun::frontendRunning() const {
    return GetModuleHandle(moduleName()) != 0;
}

std::filesystem::path FrontendRun::settingsFile(const std::string& name, const std::string& dirPart) const {
    return dirPart.empty() ? moduleDir_ / name : moduleDir_ / dirPart / name;
}

void FrontendRun::writeSettings(const std::filesystem::path& file, const std::vector<std::int16_t>& fields) const {
    std::vector<unsigned char> bytes;
    for (std::int16_t f : fields) {
        auto u = static_cast<std::uint16_t>(f);
        bytes.push_back(static_cast<unsigned char>(u & 0xFF));
        bytes.push_back(static_cast<unsigned char>(u >> 8));
    }
    WriteBytes(file, bytes);
}

void PrintTo(const RunCase& c, std::ostream* os) {
    *os << c.name << ": from " << c.cwd << " to " << c.destination;
    if (!c.settings.empty()) {
        *os << ", settings";
        for (auto field : c.settings) *os << " " << field;
    }
    for (const auto& item : c.items) *os << ", host item \"" << Shown(item) << "\"";
    *os << ", script:\n" << c.script << "expected \"" << c.command << "\"";
}

std::string RunCaseName(const ::testing::TestParamInfo<RunCase>& info) {
    return info.param.name;
}

void PrintTo(const PresetCase& p, std::ostream* os) {
    static const char* const kKinds[] = {"no list", "one selection", "several selections"};
    *os << kKinds[static_cast<int>(p.kind)] << ", items";
    for (const auto& item : p.items) *os << " \"" << Shown(item.substr(0, 24)) << "\"";
    *os << ", selected";
    for (int i : p.selected) *os << " " << i;
}

}  // namespace tzfe
