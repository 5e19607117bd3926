#include "frontend_run.h"

#include <stdlib.h>

#include <fstream>

namespace tz::test {

namespace {

constexpr int kHostListId = 301;
constexpr char kHostClass[] = "TZLFEHOST";

using SetPathsProc = WORD (*)(LPCSTR, LPCSTR, LPCSTR, LPCSTR);

LRESULT HostProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProc(hwnd, message, wParam, lParam);
}

// Head and tail of a DOS path, as the host keeps them: the drive with its backslash, and the rest.
std::pair<std::string, std::string> splitPath(const std::string& path)
{
    std::size_t cut = std::min<std::size_t>(3, path.size());
    return {path.substr(0, cut), path.substr(cut)};
}

}  // namespace

void FrontendRun::SetUp()
{
    std::string tmpl = (std::filesystem::temp_directory_path() / "tzfe-XXXXXX").string();
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    root_ = tmpl;
    std::filesystem::create_directories(root_ / "c");
    std::filesystem::create_directories(root_ / "d");
    std::filesystem::create_directories(root_ / "bin");
    moduleDir_ = root_ / "c" / "TAZLE";
    std::filesystem::create_directories(moduleDir_);
    const std::filesystem::path built = TAZLE_MODULE_DIR;
    for (const char* file : {moduleFile(), "tzlapp.dll"})
        std::filesystem::copy_file(built / file, moduleDir_ / file);
    for (const char* program : {"pkunzip", "lharc", "pkzip"})
        std::filesystem::create_symlink(recorderProgram(), root_ / "bin" / program);
    log_ = root_ / "recorder.log";
    setenv("RECORDER_LOG", log_.c_str(), 1);

    RuntimeOptions opts;
    opts.moduleDir = moduleDir_;
    opts.drives = {{'C', root_ / "c"}, {'D', root_ / "d"}};
    opts.moveOnUnlock = true;
    opts.programPath = {root_ / "bin"};
    runtime_ = std::make_unique<Runtime>(opts);
    driver_ = std::make_unique<HeadlessDriver>(*runtime_);

    WNDCLASS wc{};
    wc.lpfnWndProc = HostProc;
    wc.lpszClassName = kHostClass;
    RegisterClass(&wc);
    host_ = CreateWindow(kHostClass, "host", 0, 0, 0, 40, 20, 0, 0, 0, nullptr);
    ASSERT_NE(host_, 0);
    hTzlapp_ = LoadLibrary("TZLAPP");
    ASSERT_GE(hTzlapp_, 32);
}

void FrontendRun::TearDown()
{
    if (runtime_) {
        runtime_->shutdown();
        runtime_->waitForPrograms();
    }
    driver_.reset();
    runtime_.reset();
    unsetenv("RECORDER_LOG");
    std::error_code ec;
    std::filesystem::remove_all(root_, ec);
}

std::filesystem::path FrontendRun::hostDir(const std::string& dosPath)
{
    std::filesystem::path dir = root_ / (dosPath[0] == 'D' || dosPath[0] == 'd' ? "d" : "c");
    std::string rest = dosPath.size() > 3 ? dosPath.substr(3) : "";
    std::size_t start = 0;
    while (start < rest.size()) {
        std::size_t end = rest.find('\\', start);
        if (end == std::string::npos)
            end = rest.size();
        if (end > start)
            dir /= rest.substr(start, end - start);
        start = end + 1;
    }
    std::filesystem::create_directories(dir);
    return dir;
}

void FrontendRun::hostList(HostList kind, const std::vector<std::string>& items, const std::vector<int>& selected)
{
    if (HWND old = GetDlgItem(host_, kHostListId))
        DestroyWindow(old);
    if (kind == HostList::None)
        return;
    DWORD style = WS_CHILD | WS_VISIBLE | (kind == HostList::Multiple ? LBS_MULTIPLESEL : 0);
    HWND list = CreateWindow("LISTBOX", "", style, 0, 0, 40, 10, host_, kHostListId, 0, nullptr);
    ASSERT_NE(list, 0);
    for (const auto& item : items)
        SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item.c_str()));
    for (int index : selected) {
        if (kind == HostList::Multiple)
            SendMessage(list, LB_SETSEL, TRUE, MAKELPARAM(static_cast<WORD>(index), 0));
        else
            SendMessage(list, LB_SETCURSEL, static_cast<WPARAM>(index), 0);
    }
}

void FrontendRun::paths(const std::string& src, const std::string& dst)
{
    if (!src.empty())
        hostDir(src);
    if (!dst.empty())
        hostDir(dst);
    std::tie(srcHead_, srcTail_) = splitPath(src);
    std::tie(dstHead_, dstTail_) = splitPath(dst);
}

bool FrontendRun::open(const std::string& caption)
{
    auto setPaths = reinterpret_cast<SetPathsProc>(GetProcAddress(hTzlapp_, "SETTAZLEPATHS"));
    if (!setPaths)
        return false;
    setPaths(srcTail_.c_str(), dstTail_.c_str(), srcHead_.c_str(), dstHead_.c_str());
    std::string line = std::string(moduleName()) + " 620 " + std::to_string(host_);
    if (WinExec(line.c_str(), SW_SHOW) < 32)
        return false;
    runtime_->runUntilIdle();
    char title[80] = "";
    GetWindowText(dlg(), title, sizeof title);
    return caption == title;
}

std::string FrontendRun::text(int id) const
{
    char buf[256] = "";
    GetDlgItemText(dlg(), id, buf, sizeof buf);
    return buf;
}

UINT FrontendRun::checked(int id) const
{
    return IsDlgButtonChecked(dlg(), id);
}

void FrontendRun::choose(int id)
{
    EXPECT_TRUE(driver_->click(id)) << driver_->error();
    runtime_->runUntilIdle();
    runtime_->waitForPrograms();
}

std::vector<std::string> FrontendRun::commands() const
{
    std::vector<std::string> lines;
    for (const auto& p : runtime_->startedPrograms())
        lines.push_back(p.commandLine);
    return lines;
}

std::vector<RecorderRecord> FrontendRun::records() const
{
    return readRecorderLog(log_);
}

bool FrontendRun::frontendRunning() const
{
    return GetModuleHandle(moduleName()) != 0;
}

std::filesystem::path FrontendRun::settingsFile(const std::string& name, const std::string& dirPart) const
{
    return dirPart.empty() ? moduleDir_ / name : moduleDir_ / dirPart / name;
}

void FrontendRun::writeSettings(const std::filesystem::path& file, const std::vector<std::int16_t>& fields) const
{
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    for (std::int16_t f : fields) {
        auto u = static_cast<std::uint16_t>(f);
        out.put(static_cast<char>(u & 0xFF));
        out.put(static_cast<char>(u >> 8));
    }
}

std::vector<unsigned char> FrontendRun::readBytes(const std::filesystem::path& file) const
{
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace tz::test
