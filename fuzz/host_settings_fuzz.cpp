// The host's settings file over any text: the reader never throws or crashes; what it takes it
// writes back in a form that reads again to the same settings, so saving never loses an entry.
#include "fuzz_support.h"
#include "host/settings.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::string error;
    std::optional<tz::host::HostSettings> s;
    try {
        s = tz::host::HostSettings::parse(text, &error);
    } catch (const std::exception& e) {
        FUZZ_CHECK(false, std::string("the reader threw: ") + e.what());
    }
    if (!s) {
        FUZZ_CHECK(!error.empty(), "a refusal without a reason");
        return 0;
    }
    FUZZ_CHECK(!s->rows.empty() && s->rows.size() <= static_cast<std::size_t>(tz::host::kMaxRows),
               "rows " + std::to_string(s->rows.size()));
    const std::string saved = s->format();
    auto again = tz::host::HostSettings::parse(saved, &error);
    FUZZ_CHECK(again.has_value(), "what was saved does not read again: " + error + "\n" + saved);
    FUZZ_CHECK(again->rows.size() == s->rows.size(), "the row count changed\n" + saved);
    for (std::size_t r = 0; r < s->rows.size(); r++)
        for (std::size_t j = 0; j < tz::host::kEntriesPerRow; j++) {
            const auto& a = s->rows[r][j];
            const auto& b = again->rows[r][j];
            FUZZ_CHECK(a.inUse == b.inUse && a.key == b.key && a.flags == b.flags && a.label == b.label &&
                           a.command == b.command,
                       "entry " + std::to_string(r) + " " + std::to_string(j) + " came back as " +
                           tzfuzz::shown(b.label) + " " + tzfuzz::shown(b.command) + ", was " + tzfuzz::shown(a.label) +
                           " " + tzfuzz::shown(a.command) + "\nsaved:\n" + saved);
        }
    return 0;
}
