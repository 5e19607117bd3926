// The aliases a stand-in is given by the process that started it, read from any text: what is
// read holds to the rules (absolute normal directories given once, valid DOS names and single
// host names, none twice in a directory), reads back the same once written, and names a
// directory of the pins' host names (and a few more) with unique valid DOS names, each host name
// there under its pin.
#include "fuzz_support.h"

#include "dos/alias_pins.h"
#include "dos/cp1252.h"

#include <set>
#include <string>
#include <vector>

namespace {

std::string describe(const std::vector<tz::dos::PinnedDirectory>& dirs) {
    return tz::dos::formatAliasPins(dirs);
}

bool samePins(const std::vector<tz::dos::PinnedDirectory>& a, const std::vector<tz::dos::PinnedDirectory>& b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i].path != b[i].path || a[i].device != b[i].device || a[i].inode != b[i].inode ||
            a[i].pins.size() != b[i].pins.size())
            return false;
        for (std::size_t j = 0; j < a[i].pins.size(); ++j)
            if (a[i].pins[j].dosName != b[i].pins[j].dosName || a[i].pins[j].hostName != b[i].pins[j].hostName)
                return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const auto dirs = tz::dos::parseAliasPins(text);
    std::set<std::string> paths;
    std::size_t count = 0;
    for (const auto& dir : dirs) {
        FUZZ_CHECK(!dir.path.empty() && dir.path.front() == '/', tzfuzz::shown(dir.path));
        FUZZ_CHECK(dir.path.find('\0') == std::string::npos, tzfuzz::shown(dir.path));
        FUZZ_CHECK(paths.insert(dir.path).second, tzfuzz::shown(dir.path));
        std::set<std::string> hosts;
        std::set<std::string> dosNames;
        for (const auto& pin : dir.pins) {
            FUZZ_CHECK(tz::dos::isValidDosName(pin.dosName), tzfuzz::shown(pin.dosName));
            FUZZ_CHECK(!pin.hostName.empty() && pin.hostName.size() <= 255 && pin.hostName != "." &&
                           pin.hostName != ".." && pin.hostName.find('/') == std::string::npos &&
                           pin.hostName.find('\0') == std::string::npos,
                       tzfuzz::shown(pin.hostName));
            FUZZ_CHECK(hosts.insert(pin.hostName).second, tzfuzz::shown(pin.hostName));
            FUZZ_CHECK(dosNames.insert(tz::dos::toUpper1252(pin.dosName)).second, tzfuzz::shown(pin.dosName));
            ++count;
        }
    }
    FUZZ_CHECK(count <= tz::dos::kMaxAliasPins, std::to_string(count));

    const auto again = tz::dos::parseAliasPins(describe(dirs));
    FUZZ_CHECK(samePins(dirs, again),
               tzfuzz::shown(describe(dirs)) + "\nread back as\n" + tzfuzz::shown(describe(again)));

    // A directory of every second pin's host name and a few more, named around the pins.
    for (const auto& dir : dirs) {
        std::vector<tz::dos::HostDirName> names{{"My Documents", false}, {"README.TXT", false}, {"readme.txt", true}};
        for (std::size_t j = 0; j < dir.pins.size(); j += 2) names.push_back({dir.pins[j].hostName, false});
        const auto entries = tz::dos::nameDosEntries(names, dir.pins);
        std::set<std::string> given;
        for (const auto& entry : entries) {
            FUZZ_CHECK(tz::dos::isValidDosName(entry.dosName), tzfuzz::shown(entry.dosName));
            FUZZ_CHECK(given.insert(tz::dos::toUpper1252(entry.dosName)).second, tzfuzz::shown(entry.dosName));
        }
        for (std::size_t j = 0; j < dir.pins.size(); j += 2) {
            const auto* entry = tz::dos::findDosEntryIn(entries, dir.pins[j].dosName);
            FUZZ_CHECK(entry && entry->hostName == dir.pins[j].hostName, tzfuzz::shown(dir.pins[j].dosName));
        }
        for (std::size_t j = 1; j < dir.pins.size(); j += 2) {
            const auto* entry = tz::dos::findDosEntryIn(entries, dir.pins[j].dosName);
            // A name not there keeps its pin unused: only a host name of that spelling answers.
            FUZZ_CHECK(!entry || entry->dosName != dir.pins[j].dosName || entry->hostName == dir.pins[j].hostName,
                       tzfuzz::shown(dir.pins[j].dosName));
        }
    }
    return 0;
}
