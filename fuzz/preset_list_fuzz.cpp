// The archive name preset through a real list box 301 in a runtime: any items (tabs, long texts
// past the 128-byte scratch buffer), one selection or several, any marks, or no list at all. The
// preset is the cut name of the first selected item, or "tmp"; nothing is written past the
// scratch buffer or the target (both blocks of their exact size).
#include "fuzz_support.h"
#include "frame.h"
#include "preset.h"
#include "runtime/runtime.h"
#include "upper1252.h"

#include <cstdint>
#include <vector>

namespace {

constexpr char kHostClass[] = "FUZZHOST";

LRESULT HostProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProc(hwnd, message, wParam, lParam);
}

tz::Runtime* gRuntime;

std::string ItemText(HWND list, int i)
{
    LRESULT len = SendMessage(list, LB_GETTEXTLEN, static_cast<WPARAM>(i), 0);
    std::string s(static_cast<std::size_t>(len < 0 ? 0 : len) + 1, '\0');
    SendMessage(list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(s.data()));
    return s.c_str();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    tz::RuntimeOptions opts;
    opts.moduleDir = "/nonexistent-module-dir";
    opts.moveOnUnlock = true;
    gRuntime = new tz::Runtime(opts);   // kept for the whole run
    WNDCLASS wc{};
    wc.lpfnWndProc = HostProc;
    wc.lpszClassName = kHostClass;
    RegisterClass(&wc);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzedDataProvider in(data, size);
    const int kind = in.ConsumeIntegralInRange<int>(0, 3);   // 0 no list, 1 one selection, 2 several, 3 sorted several
    const bool sorted = kind == 3;
    const int count = in.ConsumeIntegralInRange<int>(0, 12);
    std::vector<std::string> items;
    for (int i = 0; i < count; i++)
        items.push_back(tzfuzz::ConsumeText(in, 300));
    const std::uint16_t marks = in.ConsumeIntegral<std::uint16_t>();
    const int cursel = in.ConsumeIntegralInRange<int>(-1, 12);

    HWND host = CreateWindow(kHostClass, "host", 0, 0, 0, 40, 20, 0, 0, 0, nullptr);
    FUZZ_CHECK(host != 0, "no host window");
    HWND list = 0;
    if (kind != 0) {
        DWORD style = WS_CHILD | WS_VISIBLE | (kind >= 2 ? LBS_MULTIPLESEL : 0) | (sorted ? LBS_SORT : 0);
        list = CreateWindow("LISTBOX", "", style, 0, 0, 40, 10, host, IDC_HOSTFILES, 0, nullptr);
        FUZZ_CHECK(list != 0, "no list box");
        for (const auto& item : items)
            SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item.c_str()));
        if (kind >= 2) {
            for (int i = 0; i < count; i++)
                if (marks & (1u << i))
                    SendMessage(list, LB_SETSEL, TRUE, MAKELPARAM(static_cast<WORD>(i), 0));
        } else {
            SendMessage(list, LB_SETCURSEL, static_cast<WPARAM>(cursel), 0);
        }
    }

    // What the list holds, as the list itself answers.
    std::string expected = "tmp";
    if (list) {
        LRESULT n = SendMessage(list, LB_GETCOUNT, 0, 0);
        for (int i = 0; i < n; i++) {
            if (static_cast<SHORT>(SendMessage(list, LB_GETSEL, static_cast<WPARAM>(i), 0)) > 0) {
                expected = tzfuzz::ExpectedArchiveName(ItemText(list, i).substr(0, BUFSIZE - 1));
                break;
            }
        }
    }

    auto scratch = tzfuzz::ExactBlock(BUFSIZE);
    auto target = tzfuzz::ExactBlock(BUFSIZE);
    lpBuf = scratch.get();
    hDlgTazle = host;
    PresetArchiveName(target.get());
    lpBuf = nullptr;
    FUZZ_CHECK(std::memchr(target.get(), 0, BUFSIZE) != nullptr, "the preset is not terminated");
    FUZZ_CHECK(std::string(target.get()) == expected,
               "preset " + tzfuzz::shown(target.get()) + ", wanted " + tzfuzz::shown(expected));

    DestroyWindow(host);
    return 0;
}
