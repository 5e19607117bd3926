#include "dos/dos_names.h"

#include "dos/cp1252.h"

#include <algorithm>
#include <string_view>
#include <system_error>
#include <unordered_map>
#include <unordered_set>

namespace tz::dos {

namespace fs = std::filesystem;

bool isDosNameChar(char c) {
    const auto b = static_cast<unsigned char>(c);
    if (b >= 0x80)
        return b != 0xA0 && codePointOf1252(c).has_value();
    if ((b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || (b >= '0' && b <= '9'))
        return true;
    constexpr std::string_view kMarks = "!#$%&'()-@^_`{}~";
    return kMarks.find(c) != std::string_view::npos;
}

bool isValidDosName(std::string_view name) {
    const std::size_t dot = name.find('.');
    const std::string_view base = name.substr(0, dot);
    const std::string_view ext = dot == std::string_view::npos ? std::string_view() : name.substr(dot + 1);
    if (base.empty() || base.size() > kMaxBaseLength)
        return false;
    if (dot != std::string_view::npos && (ext.empty() || ext.size() > kMaxExtensionLength))
        return false;
    for (char c : base) {
        if (!isDosNameChar(c))
            return false;
    }
    for (char c : ext) {
        if (!isDosNameChar(c))
            return false;  // a second dot fails here
    }
    return true;
}

namespace {

constexpr int kMaxAliasNumber = 999999;  // "~999999" leaves one character of the basis

// The name's characters in the set, '_' for each one it has no place for (a malformed UTF-8
// byte included).
std::string toSetOrUnderscore(std::string_view utf8) {
    std::string out;
    std::size_t pos = 0;
    while (pos < utf8.size()) {
        auto cp = nextUtf8(utf8, pos);
        auto b = cp ? byteFor1252(*cp) : std::nullopt;
        out += b ? *b : '_';
    }
    return out;
}

std::string basisPart(std::string_view text, std::size_t max) {
    std::string out;
    for (char c : text) {
        if (out.size() == max)
            break;
        if (c == '.')
            continue;
        const char upper = toUpper1252(c);
        out += isDosNameChar(upper) ? upper : '_';
    }
    return out;
}

std::string aliasName(const AliasBasis& basis, int number) {
    const std::string tail = "~" + std::to_string(number);
    std::string name = basis.base.substr(0, kMaxBaseLength - tail.size()) + tail;
    if (!basis.extension.empty())
        name += "." + basis.extension;
    return name;
}

// The lowest free number of each basis, found in one pass over a directory. The aliases of one
// number width share a prefix (the basis cut to leave room for the tail), and a name once taken
// stays taken, so the lowest number not yet known to be taken for a prefix, width and extension
// only moves up: each name is passed over once, however many aliases share a basis.
class AliasNumbers {
public:
    explicit AliasNumbers(std::unordered_set<std::string>& taken) : taken_(taken) {}

    // The alias of the lowest number free, now taken; empty when every number is used.
    std::string take(const AliasBasis& basis) {
        int first = 1;
        for (std::size_t width = 1; first <= kMaxAliasNumber; ++width, first *= 10) {
            const int last = std::min(first * 10 - 1, kMaxAliasNumber);
            int& number = nextFree_.try_emplace(familyKey(basis, width), first).first->second;
            while (number <= last) {
                std::string name = aliasName(basis, number++);
                if (taken_.insert(toUpper1252(name)).second)
                    return name;
            }
        }
        return {};
    }

    // A name already given: the numbers of its family up to its own are not tried again (a kept
    // listing's newcomers take a free number, not always the lowest).
    void given(std::string_view dosName) {
        const std::string name = toUpper1252(dosName);
        const std::size_t dot = name.find('.');
        const std::string_view base = std::string_view(name).substr(0, dot);
        const std::size_t tilde = base.rfind('~');
        if (tilde == std::string_view::npos)
            return;
        const std::string_view digits = base.substr(tilde + 1);
        if (digits.empty() || digits.size() > 6 || digits.front() == '0' ||
            digits.find_first_not_of("0123456789") != std::string_view::npos)
            return;
        const int number = std::stoi(std::string(digits));
        const std::string extension = dot == std::string::npos ? std::string() : name.substr(dot + 1);
        const std::string key =
            std::string(base.substr(0, tilde)) + '/' + std::to_string(digits.size()) + '/' + extension;
        int& next = nextFree_.try_emplace(key, 1).first->second;
        next = std::max(next, number + 1);
    }

private:
    static std::string familyKey(const AliasBasis& basis, std::size_t width) {
        // '/' stands in no basis.
        return basis.base.substr(0, kMaxBaseLength - 1 - width) + '/' + std::to_string(width) + '/' + basis.extension;
    }

    std::unordered_set<std::string>& taken_;
    std::unordered_map<std::string, int> nextFree_;
};

DosDirEntry hostEntry(const HostDirName& h) {
    DosDirEntry entry;
    entry.hostName = h.name;
    entry.longName = utf8To1252Lossy(h.name);
    entry.isDirectory = h.isDirectory;
    return entry;
}

// Whether the entry's host name in the set is its DOS name.
bool ownName(const DosDirEntry& entry) {
    return utf8To1252(entry.hostName) == entry.dosName;
}

std::vector<HostDirName> readHostDirectory(const fs::path& hostDir) {
    std::vector<HostDirName> entries;
    std::error_code ec;
    for (fs::directory_iterator it(hostDir, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code statError;
        entries.push_back({it->path().filename().string(), it->is_directory(statError)});
    }
    return entries;
}

}  // namespace

AliasBasis aliasBasis(std::string_view hostName) {
    std::string text = toSetOrUnderscore(hostName);
    std::erase_if(text, [](char c) { return c == ' ' || c == '\xA0'; });
    const std::size_t firstKept = text.find_first_not_of('.');
    text.erase(0, firstKept == std::string::npos ? text.size() : firstKept);
    const std::size_t lastDot = text.rfind('.');
    AliasBasis basis;
    basis.base = basisPart(std::string_view(text).substr(0, lastDot), kMaxBaseLength);
    if (lastDot != std::string::npos)
        basis.extension = basisPart(std::string_view(text).substr(lastDot + 1), kMaxExtensionLength);
    if (basis.base.empty())
        basis.base = "_";
    return basis;
}

std::vector<HostDirName> readHostNames(const fs::path& hostDir) {
    return readHostDirectory(hostDir);
}

std::vector<DosDirEntry> readDosDirectory(const fs::path& hostDir) {
    return nameDosEntries(readHostDirectory(hostDir));
}

std::vector<DosDirEntry> nameDosEntries(std::vector<HostDirName> host) {
    return nameDosEntries(std::move(host), {});
}

std::vector<DosDirEntry> nameDosEntries(std::vector<HostDirName> host, const std::vector<AliasPin>& pins) {
    std::sort(host.begin(), host.end(), [](const auto& a, const auto& b) { return a.name < b.name; });
    host.erase(std::unique(host.begin(), host.end(), [](const auto& a, const auto& b) { return a.name == b.name; }),
               host.end());
    std::vector<DosDirEntry> entries;
    entries.reserve(host.size());
    for (const auto& h : host) entries.push_back(hostEntry(h));
    std::unordered_set<std::string> taken;  // upper-case DOS names given so far
    taken.reserve(entries.size() + pins.size());
    std::vector<bool> pinned(entries.size(), false);

    // The pins first: a name there gets its pinned name, one not there keeps it unused.
    std::unordered_set<std::string_view> pinnedHosts;
    pinnedHosts.reserve(pins.size());
    for (const auto& pin : pins) {
        if (!isValidDosName(pin.dosName) || pinnedHosts.count(pin.hostName) != 0)
            continue;
        if (!taken.insert(toUpper1252(pin.dosName)).second)
            continue;
        pinnedHosts.insert(pin.hostName);
        const auto it =
            std::lower_bound(entries.begin(), entries.end(), pin.hostName,
                             [](const DosDirEntry& e, const std::string& name) { return e.hostName < name; });
        if (it == entries.end() || it->hostName != pin.hostName)
            continue;
        it->dosName = pin.dosName;
        it->aliased = !ownName(*it);
        pinned[static_cast<std::size_t>(it - entries.begin())] = true;
    }
    // Valid DOS names keep themselves, the first of a case-blind group in byte order.
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (pinned[i])
            continue;
        auto inSet = utf8To1252(entries[i].hostName);
        if (inSet && isValidDosName(*inSet) && taken.insert(toUpper1252(*inSet)).second) {
            entries[i].dosName = *inSet;
        } else {
            entries[i].aliased = true;
        }
    }
    // Then the aliases, in the same order, each with the lowest number still free.
    AliasNumbers numbers(taken);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (!pinned[i] && entries[i].aliased)
            entries[i].dosName = numbers.take(aliasBasis(entries[i].hostName));
    }
    std::erase_if(entries, [](const DosDirEntry& e) { return e.dosName.empty(); });  // no number left
    return entries;
}

struct KeptDosNames::State {
    std::unordered_set<std::string> taken;                   // upper case: the names there, the aliases kept
    std::unordered_map<std::string, std::string> keptFor;    // upper-case alias kept -> its host name, gone
    std::unordered_map<std::string, std::string> goneAlias;  // host name gone -> the alias kept for it
    AliasNumbers numbers{taken};

    void keep(const std::string& dosName, const std::string& hostName) {
        keptFor[toUpper1252(dosName)] = hostName;
        goneAlias[hostName] = dosName;
    }
};

KeptDosNames::KeptDosNames(const std::vector<DosDirEntry>& entries, const std::vector<AliasPin>& pins)
    : state_(std::make_unique<State>()) {
    state_->taken.reserve(entries.size() + pins.size());
    for (const auto& entry : entries) {
        state_->taken.insert(toUpper1252(entry.dosName));
        state_->numbers.given(entry.dosName);
    }
    for (const auto& pin : pins) {
        if (!isValidDosName(pin.dosName) || state_->goneAlias.count(pin.hostName) != 0)
            continue;
        const auto it =
            std::lower_bound(entries.begin(), entries.end(), pin.hostName,
                             [](const DosDirEntry& e, const std::string& name) { return e.hostName < name; });
        if (it != entries.end() && it->hostName == pin.hostName)
            continue;
        if (!state_->taken.insert(toUpper1252(pin.dosName)).second)
            continue;
        state_->keep(pin.dosName, pin.hostName);
        state_->numbers.given(pin.dosName);
    }
}

KeptDosNames::~KeptDosNames() = default;

std::vector<DosDirEntry> KeptDosNames::apply(const std::vector<DosDirEntry>& entries,
                                             const std::vector<Change>& changes) {
    State& s = *state_;
    std::vector<DosDirEntry> out;
    out.reserve(entries.size() + changes.size());
    std::vector<std::size_t> added;
    const auto come = [&](const Change& change) {
        if (!change.second)
            return;
        added.push_back(out.size());
        out.push_back(hostEntry({change.first, *change.second}));
    };
    const auto go = [&](const DosDirEntry& entry) {
        if (entry.aliased)
            s.keep(entry.dosName, entry.hostName);
        else
            s.taken.erase(toUpper1252(entry.dosName));
    };
    auto change = changes.begin();
    for (const auto& entry : entries) {
        for (; change != changes.end() && change->first < entry.hostName; ++change) come(*change);
        if (change != changes.end() && change->first == entry.hostName) {
            if (change->second) {
                out.push_back(entry);
                out.back().isDirectory = *change->second;
            } else {
                go(entry);
            }
            ++change;
            continue;
        }
        out.push_back(entry);
    }
    for (; change != changes.end(); ++change) come(*change);

    // A name that comes back gets the alias kept for it.
    for (std::size_t i : added) {
        DosDirEntry& entry = out[i];
        const auto gone = s.goneAlias.find(entry.hostName);
        if (gone == s.goneAlias.end())
            continue;
        const auto kept = s.keptFor.find(toUpper1252(gone->second));
        if (kept != s.keptFor.end() && kept->second == entry.hostName) {
            entry.dosName = gone->second;
            entry.aliased = !ownName(entry);
            s.keptFor.erase(kept);
        }
        s.goneAlias.erase(gone);
    }
    // Valid DOS names keep themselves where no name there holds them (an alias kept for a name
    // gone is a name of the file's own that a typed path would find all the same).
    for (std::size_t i : added) {
        DosDirEntry& entry = out[i];
        if (!entry.dosName.empty())
            continue;
        auto inSet = utf8To1252(entry.hostName);
        if (inSet && isValidDosName(*inSet)) {
            const std::string upper = toUpper1252(*inSet);
            if (s.taken.insert(upper).second) {
                entry.dosName = *inSet;
                continue;
            }
            if (const auto kept = s.keptFor.find(upper); kept != s.keptFor.end()) {
                s.goneAlias.erase(kept->second);
                s.keptFor.erase(kept);
                entry.dosName = *inSet;
                continue;
            }
        }
        entry.aliased = true;
    }
    // The others take free numbers: no name there or kept has them.
    for (std::size_t i : added) {
        if (out[i].dosName.empty())
            out[i].dosName = s.numbers.take(aliasBasis(out[i].hostName));
    }
    std::erase_if(out, [](const DosDirEntry& e) { return e.dosName.empty(); });  // no number left
    return out;
}

std::vector<AliasPin> KeptDosNames::kept() const {
    std::vector<AliasPin> pins;
    pins.reserve(state_->keptFor.size());
    for (const auto& [upper, host] : state_->keptFor) pins.push_back({state_->goneAlias.at(host), host});
    std::sort(pins.begin(), pins.end(), [](const AliasPin& a, const AliasPin& b) { return a.hostName < b.hostName; });
    return pins;
}

std::size_t KeptDosNames::keptCount() const {
    return state_->keptFor.size();
}

std::vector<AliasPin> pinsToKeep(const std::vector<DosDirEntry>& entries, std::vector<AliasPin> pins) {
    constexpr int kRounds = 4;  // then every name is pinned
    std::vector<HostDirName> names;
    names.reserve(entries.size());
    for (const auto& entry : entries) names.push_back({entry.hostName, entry.isDirectory});
    std::vector<bool> pinned(entries.size(), false);
    for (int round = 0;; ++round) {
        // A pinned name gets its own name: only the others can come out otherwise.
        const auto named = nameDosEntries(names, pins);
        bool same = true;
        std::size_t j = 0;
        for (std::size_t i = 0; i < entries.size(); ++i) {
            while (j < named.size() && named[j].hostName < entries[i].hostName) ++j;
            const bool kept =
                j < named.size() && named[j].hostName == entries[i].hostName && named[j].dosName == entries[i].dosName;
            if (kept || pinned[i])
                continue;
            same = false;
            if (round < kRounds) {
                pins.push_back({entries[i].dosName, entries[i].hostName});
                pinned[i] = true;
            }
        }
        if (same)
            break;
        if (round == kRounds) {
            for (std::size_t i = 0; i < entries.size(); ++i) {
                if (!pinned[i])
                    pins.push_back({entries[i].dosName, entries[i].hostName});
            }
            break;
        }
    }
    return pins;
}

const DosDirEntry* findDosEntryIn(const std::vector<DosDirEntry>& entries, std::string_view typed) {
    for (const auto& entry : entries) {
        if (entry.dosName == typed)
            return &entry;
    }
    for (const auto& entry : entries) {
        if (equalsNoCase1252(entry.dosName, typed))
            return &entry;
    }
    // A long name as the host shows it.
    const DosDirEntry* caseBlind = nullptr;
    for (const auto& entry : entries) {
        auto inSet = utf8To1252(entry.hostName);
        if (!inSet)
            continue;
        if (*inSet == typed)
            return &entry;
        if (caseBlind == nullptr && equalsNoCase1252(*inSet, typed))
            caseBlind = &entry;
    }
    return caseBlind;
}

}  // namespace tz::dos
