// What an end-to-end test of a real front-end needs: a temporary tree with two drives, copies of
// the front-end modules (so their settings files land in the tree), a directory on PATH where
// the recorder stands for the archivers, and the test thread as a small host that keeps TZLAPP
// loaded, hands over the paths and holds the file list 301.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "drivers/headless/headless_driver.h"
#include "recorder_log.h"
#include "runtime/runtime.h"
#include "support/module_dir.h"
#include "tzwin.h"

namespace tzfe {

namespace fs = std::filesystem;

// The tree: <root>/c is drive C:, <root>/d is drive D:, the modules lie in C:\MODS, the source
// directory is C:\WORK, the destination C:\ARCHIVE; <root>/bin is the only directory on PATH.
class TempTree {
public:
    TempTree() {
        std::string pattern = (fs::temp_directory_path() / "tzfe-XXXXXX").string();
        root = fs::path(mkdtemp(pattern.data()));
        c = root / "c";
        d = root / "d";
        mods = c / "mods";
        work = c / "work";
        archive = c / "archive";
        bin = root / "bin";
        log = root / "recorder.log";
        for (const fs::path& p : {c, d, mods, work, archive, bin}) fs::create_directories(p);
        if (const char* path = std::getenv("PATH"))
            savedPath_ = path;
        setenv("PATH", bin.c_str(), 1);
        setenv("RECORDER_LOG", log.c_str(), 1);
    }
    ~TempTree() {
        setenv("PATH", savedPath_.c_str(), 1);
        unsetenv("RECORDER_LOG");
        std::error_code ec;
        fs::permissions(root, fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(root, ec);
    }
    TempTree(const TempTree&) = delete;
    TempTree& operator=(const TempTree&) = delete;

    // Copies the modules (file names in the build's module directory) into dir (C:\MODS by default).
    void copyModules(std::initializer_list<const char*> files, const fs::path& dir = {}) const {
        const fs::path to = dir.empty() ? mods : dir;
        for (const char* f : files)
            fs::copy_file(fs::path(TAZLE_MODULE_DIR) / f, to / f, fs::copy_options::overwrite_existing);
    }
    // Links to every module of the build, in a directory of the tree outside both drives (as
    // the build's own lies), made at the first call.
    fs::path buildModules() const {
        const fs::path dir = root / "build-modules";
        if (!fs::exists(dir))
            tz::test::linkModules(TAZLE_MODULE_DIR, dir);
        return dir;
    }
    // The recorder answers to this name on PATH.
    void recorderAs(const char* name) const { fs::create_symlink(tz::test::recorderProgram(), bin / name); }
    // The two front-ends that preset their archive name from the host's list, with TZLAPP, and
    // the recorder standing for their archivers.
    void withExtractingFrontends() const {
        copyModules({"tzlpkuz.exe", "tzlulha.exe", "tzlapp.dll"});
        recorderAs("pkunzip");
        recorderAs("lharc");
    }
    std::vector<tz::test::RecorderRecord> records() const { return tz::test::readRecorderLog(log); }

    // The host directory behind a DOS path of drive C: or D:, made when missing; a part matches
    // an existing directory without regard to case, as the DOS view does.
    fs::path hostDir(const std::string& dosPath) const {
        fs::path dir = (!dosPath.empty() && (dosPath[0] == 'D' || dosPath[0] == 'd')) ? d : c;
        std::string rest = dosPath.size() > 3 ? dosPath.substr(3) : "";
        std::size_t start = 0;
        while (start < rest.size()) {
            std::size_t end = std::min(rest.find('\\', start), rest.size());
            if (end > start)
                dir /= existingPart(dir, rest.substr(start, end - start));
            start = end + 1;
        }
        fs::create_directories(dir);
        return dir;
    }

    tz::RuntimeOptions options(const fs::path& moduleDir = {}) const {
        tz::RuntimeOptions o;
        o.moduleDir = moduleDir.empty() ? mods : moduleDir;
        o.drives = {{'C', c}, {'D', d}};
        o.moveOnUnlock = true;
        o.programPath = {bin};
        return o;
    }

    fs::path root, c, d, mods, work, archive, bin, log;

private:
    static std::string existingPart(const fs::path& dir, const std::string& part) {
        std::error_code ec;
        if (fs::exists(dir / part, ec))
            return part;
        for (const auto& e : fs::directory_iterator(dir, ec)) {
            std::string name = e.path().filename().string();
            if (name.size() == part.size() && std::equal(name.begin(), name.end(), part.begin(), [](char a, char b) {
                    return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
                }))
                return name;
        }
        return part;
    }

    std::string savedPath_;
};

inline std::vector<unsigned char> FileBytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void WriteBytes(const fs::path& p, const std::vector<unsigned char>& bytes) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

enum class HostList { None, Single, Multiple };

// The test thread as the host: TZLAPP kept loaded, the paths handed over as head and tail, and a
// hidden window standing for the host's dialog, which may hold the file list 301. Make it after
// the runtime and let it go before.
class TestHost {
public:
    static constexpr int kFileListId = 301;

    TestHost() {
        WNDCLASS wc{};
        wc.lpfnWndProc = HostProc;
        wc.lpszClassName = kClass;
        RegisterClass(&wc);
        hWnd_ = CreateWindow(kClass, "host", 0, 0, 0, 40, 20, 0, 0, 0, nullptr);
        hLib_ = LoadLibrary("TZLAPP");
        set_ = reinterpret_cast<SetPaths>(GetProcAddress(hLib_, "SETTAZLEPATHS"));
    }
    ~TestHost() {
        if (hLib_ >= 32)
            FreeLibrary(hLib_);
        if (IsWindow(hWnd_))
            DestroyWindow(hWnd_);
    }
    TestHost(const TestHost&) = delete;
    TestHost& operator=(const TestHost&) = delete;

    bool ready() const { return hWnd_ != 0 && hLib_ >= 32 && set_ != nullptr; }
    HWND window() const { return hWnd_; }

    // Each path split into its drive (the head) and the rest (the tail), and handed over.
    void setPaths(const std::string& src, const std::string& dst) {
        srcHead_ = src.substr(0, std::min<std::size_t>(2, src.size()));
        srcTail_ = src.substr(srcHead_.size());
        dstHead_ = dst.substr(0, std::min<std::size_t>(2, dst.size()));
        dstTail_ = dst.substr(dstHead_.size());
        set_(srcTail_.c_str(), dstTail_.c_str(), srcHead_.c_str(), dstHead_.c_str());
    }

    // The file list 301: its kind, items and the indexes selected (for a Single list at most
    // one). Replaces an earlier list; None takes it away.
    void fileList(HostList kind, const std::vector<std::string>& items = {}, const std::vector<int>& selected = {}) {
        if (HWND old = GetDlgItem(hWnd_, kFileListId))
            DestroyWindow(old);
        if (kind == HostList::None)
            return;
        DWORD style = WS_CHILD | WS_VISIBLE | (kind == HostList::Multiple ? LBS_MULTIPLESEL : 0);
        HWND list = CreateWindow("LISTBOX", "", style, 0, 0, 40, 10, hWnd_, kFileListId, 0, nullptr);
        ASSERT_NE(list, 0);
        for (const auto& item : items) SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item.c_str()));
        for (int index : selected) {
            if (kind == HostList::Multiple)
                SendMessage(list, LB_SETSEL, TRUE, MAKELPARAM(static_cast<WORD>(index), 0));
            else
                SendMessage(list, LB_SETCURSEL, static_cast<WPARAM>(index), 0);
        }
    }

    // Starts a front-end as the host does, with its instance number 620 and its window, and runs
    // it to its dialog; WinExec's result.
    UINT start(tz::Runtime& rt, const std::string& program) {
        return start(rt, program, "620 " + std::to_string(hWnd_));
    }
    UINT start(tz::Runtime& rt, const std::string& program, const std::string& numbers) {
        UINT r = WinExec((program + " " + numbers).c_str(), SW_SHOW);
        rt.runUntilIdle();
        return r;
    }

private:
    using SetPaths = WORD (*)(LPCSTR, LPCSTR, LPCSTR, LPCSTR);
    static constexpr char kClass[] = "TZLFEHOST";
    static LRESULT HostProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
        return DefWindowProc(hwnd, message, wParam, lParam);
    }

    HWND hWnd_ = 0;
    HINSTANCE hLib_ = 0;
    SetPaths set_ = nullptr;
    std::string srcHead_, srcTail_, dstHead_, dstTail_;
};

// The active window's caption, "" when there is none.
inline std::string ActiveCaption() {
    HWND h = GetActiveWindow();
    if (!h)
        return "";
    char buf[128] = "";
    GetWindowText(h, buf, sizeof buf);
    return buf;
}

inline std::string ItemText(HWND hDlg, int id) {
    char buf[256] = "";
    GetDlgItemText(hDlg, id, buf, sizeof buf);
    return buf;
}

}  // namespace tzfe
