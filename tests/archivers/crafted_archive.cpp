#include "crafted_archive.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fcntl.h>

#include <algorithm>

#include "lha/lha_header.h"
#include "lha/lha_writer.h"
#include "test_support.h"

namespace tz::arc::test {
namespace {
namespace fs = std::filesystem;

// Python's zipfile takes names as text: a byte that is no UTF-8 goes in as a stand-in of the
// same length, and is put in afterwards.
constexpr char kStrayByte = '\x9B';
constexpr char kStandIn = '~';

void writeZip(const fs::path& archive, const std::vector<CraftedMember>& members, const fs::path& scratch) {
    std::vector<PythonZipMember> zipped;
    std::vector<std::pair<std::string, std::string>> patches;
    for (const auto& m : members) {
        std::string name = m.name;
        for (std::size_t i = 0; i < name.size(); ++i)
            if (name[i] == kStrayByte && (i == 0 || name[i - 1] != '\xC2'))  // not U+009B
                name[i] = kStandIn;
        if (name != m.name)
            patches.emplace_back(name, m.name);
        zipped.push_back({name, m.data, "stored", m.link, m.link ? 0777u : m.mode});
    }
    const auto r = writePythonZip(archive, zipped, scratch);
    ASSERT_EQ(r.exitCode, 0) << r.output;
    std::string bytes = readFile(archive);
    for (const auto& [from, to] : patches)
        for (auto at = bytes.find(from); at != std::string::npos; at = bytes.find(from, at + 1))
            bytes.replace(at, from.size(), to);
    writeFile(archive, bytes);
}

// By the project's LHA writer; a link is a -lhd- member named "name|target", as LHA programs on
// Unix store them.
void writeLha(const fs::path& archive, const std::vector<CraftedMember>& members, const fs::path& scratch) {
    const int fd = ::open(archive.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0);
    {
        lha::ArchiveWriter writer(fd);
        int serial = 0;
        for (const auto& m : members) {
            lha::MemberHeader h;
            const std::size_t cut = m.name.rfind('/');
            h.directory = cut == std::string::npos ? "" : m.name.substr(0, cut + 1);
            h.name = cut == std::string::npos ? m.name : m.name.substr(cut + 1);
            h.modified = 1577934246;
            const fs::path piece = scratch / ("piece" + std::to_string(++serial));
            if (m.link) {
                // The writer takes no '/' in a name: the target goes in with '_', then is put back
                // and the header's sum made again.
                std::string target = m.data;
                std::replace(target.begin(), target.end(), '/', '_');
                h.method = "-lhd-";
                h.name += "|" + target;
                h.unixMode = static_cast<std::uint16_t>(S_IFLNK | 0777);
                auto bytes = lha::encodeLevel1Header(h);
                const auto at = std::search(bytes.begin(), bytes.end(), h.name.begin(), h.name.end());
                ASSERT_NE(at, bytes.end());
                const std::string real = h.name.substr(0, h.name.size() - target.size()) + m.data;
                std::copy(real.begin(), real.end(), at);
                const std::size_t baseSize = bytes[0] + 2u;
                unsigned sum = 0;
                for (std::size_t i = 2; i < baseSize; ++i) sum += bytes[i];
                bytes[1] = static_cast<std::uint8_t>(sum);
                writeFile(piece, std::string(bytes.begin(), bytes.end()));
                const int in = ::open(piece.c_str(), O_RDONLY | O_CLOEXEC);
                writer.addRaw(in, 0, bytes.size());
                ::close(in);
            } else {
                h.unixMode = static_cast<std::uint16_t>(S_IFREG | m.mode);
                writeFile(piece, m.data);
                writer.addFile(piece, h);
            }
        }
        writer.finish();
    }
    ::close(fd);
}

}  // namespace

void writeCrafted(Format format, const fs::path& archive, const std::vector<CraftedMember>& members,
                  const fs::path& scratch) {
    if (format == Format::Zip)
        writeZip(archive, members, scratch);
    else
        writeLha(archive, members, scratch);
}

}  // namespace tz::arc::test
