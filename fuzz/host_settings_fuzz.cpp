// The host's settings file over any text: the reader never throws or crashes; what it takes it
// writes back in a form that reads again to the same settings, so saving never loses an entry.
#include "fuzz_support.h"
#include "host/settings.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    tz::host::HostSettings s;
    try {
        s = tz::host::HostSettings::parse(text);
    } catch (const std::exception& e) {
        FUZZ_CHECK(false, std::string("the reader threw: ") + e.what());
    }
    for (const auto& p : s.problems)
        FUZZ_CHECK(p.line > 0 && !p.why.empty(), "a kept line without its place or reason: " + p.text());
    FUZZ_CHECK(!s.rows.empty() && s.rows.size() <= static_cast<std::size_t>(tz::host::kMaxRows),
               "rows " + std::to_string(s.rows.size()));
    // Saved as read, and saved with every entry changed: both read again to the same settings,
    // and the lines kept unread stay unread.
    for (int changed = 0; changed < 2; changed++) {
        if (changed)
            for (auto& row : s.rows)
                for (auto& e : row) e.flags = static_cast<WORD>((e.flags + 1) & 7);
        const std::string saved = s.format();
        auto again = tz::host::HostSettings::parse(saved);
        FUZZ_CHECK(again.problems.size() == s.problems.size(), "the kept lines changed\n" + saved);
        FUZZ_CHECK(again.rows.size() == s.rows.size(), "the row count changed\n" + saved);
        for (std::size_t r = 0; r < s.rows.size(); r++)
            for (std::size_t j = 0; j < tz::host::kEntriesPerRow; j++) {
                const auto& a = s.rows[r][j];
                const auto& b = again.rows[r][j];
                FUZZ_CHECK(a == b || (a.blank() && b.blank()),
                           "entry " + std::to_string(r) + " " + std::to_string(j) + " came back as " +
                               tzfuzz::shown(b.label) + " " + tzfuzz::shown(b.command) + ", was " +
                               tzfuzz::shown(a.label) + " " + tzfuzz::shown(a.command) + "\nsaved:\n" + saved);
            }
    }
    return 0;
}
