#include "test_support.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <csignal>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>

extern char** environ;

namespace tz::arc::test {

TempDir::TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "tzarc-test-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr)
        throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}

TempDir::~TempDir() {
    std::error_code ec;
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ec);
    std::filesystem::remove_all(path_, ec);
}

void writeFile(const std::filesystem::path& path, const std::string& contents) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << contents;
    if (!out)
        throw std::runtime_error("cannot write " + path.string());
}

std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read " + path.string());
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void setModified(const std::filesystem::path& path, std::int64_t seconds) {
    struct timespec times[2] = {{static_cast<time_t>(seconds), 0}, {static_cast<time_t>(seconds), 0}};
    if (::utimensat(AT_FDCWD, path.c_str(), times, 0) != 0)
        throw std::runtime_error("cannot set time of " + path.string());
}

std::int64_t modifiedOf(const std::filesystem::path& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        throw std::runtime_error("cannot stat " + path.string());
    return st.st_mtime;
}

std::string makeText(std::size_t size, std::uint32_t seed) {
    static const char* const words[] = {"the",   "archive",  "member", "header", "window", "file",  "dialog", "button",
                                        "press", "keyboard", "drive",  "path",   "Tazle",  "DOS",   "of",     "and",
                                        "a",     "to",       "is",     "with",   "block",  "table", "code",   "length"};
    std::mt19937 rng(seed);
    std::string text;
    text.reserve(size + 16);
    while (text.size() < size) {
        const auto r = rng();
        if (r % 17 == 0)
            text += std::to_string(r % 100000);
        else
            text += words[r % std::size(words)];
        text += (r % 11 == 0) ? ".\n" : " ";
    }
    text.resize(size);
    return text;
}

std::string makeRandom(std::size_t size, std::uint32_t seed) {
    std::mt19937 rng(seed);
    std::string bytes(size, '\0');
    for (auto& b : bytes) b = static_cast<char>(rng() & 0xFF);
    return bytes;
}

Started::Started(const std::vector<std::string>& argv, const RunOptions& options) : input_(options.input) {
    ::signal(SIGPIPE, SIG_IGN);  // a program that ends without reading its input
    int out[2];
    int in[2];
    if (::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(in, O_CLOEXEC) != 0)
        throw std::runtime_error("pipe failed");

    std::vector<std::string> envStrings;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        const std::string name = entry.substr(0, entry.find('='));
        if (!options.environment.contains(name))
            envStrings.push_back(entry);
    }
    for (const auto& [name, value] : options.environment)
        if (value)
            envStrings.push_back(name + "=" + *value);
    std::vector<char*> envp;
    for (auto& s : envStrings) envp.push_back(s.data());
    envp.push_back(nullptr);
    std::vector<std::string> args = argv;
    std::vector<char*> argp;
    for (auto& a : args) argp.push_back(a.data());
    argp.push_back(nullptr);

    pid_ = ::fork();
    if (pid_ < 0)
        throw std::runtime_error("fork failed");
    if (pid_ == 0) {
        ::dup2(in[0], 0);
        ::dup2(out[1], 1);
        ::dup2(out[1], 2);
        ::setsid();  // no controlling terminal: a program that asks cannot reach the tester's
        // The signals a test sends must act as on a program started by hand, whatever the
        // test runner ignores or blocks.
        for (const int sig : {SIGTERM, SIGINT, SIGHUP, SIGPIPE}) ::signal(sig, SIG_DFL);
        sigset_t none;
        sigemptyset(&none);
        ::sigprocmask(SIG_SETMASK, &none, nullptr);
        if (!options.directory.empty() && ::chdir(options.directory.c_str()) != 0)
            ::_exit(126);
        ::execve(argp[0], argp.data(), envp.data());
        ::_exit(127);
    }
    ::close(out[1]);
    ::close(in[0]);
    outputFd_ = out[0];
    inputFd_ = in[1];
    if (input_.empty()) {
        if (options.holdInput)
            heldInputFd_ = inputFd_;
        else
            ::close(inputFd_);
        inputFd_ = -1;
    } else {
        ::fcntl(inputFd_, F_SETFL, O_NONBLOCK);
    }
}

Started::~Started() {
    if (pid_ > 0) {
        ::kill(pid_, SIGKILL);
        std::string ignored;
        wait(ignored);
    }
}

bool Started::ended() const {
    siginfo_t info{};
    return ::waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == pid_;
}

bool Started::waitForOutput(const std::string& text, std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    char buf[4096];
    while (output_.find(text) == std::string::npos) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return false;
        pollfd fd{outputFd_, POLLIN, 0};
        const int ready = ::poll(&fd, 1, static_cast<int>(left.count()));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            return false;
        const ssize_t n = ::read(outputFd_, buf, sizeof buf);
        if (n <= 0)
            return false;
        output_.append(buf, static_cast<std::size_t>(n));
    }
    return true;
}

int Started::wait(std::string& output) {
    output += output_;
    output_.clear();
    std::size_t written = 0;
    char buf[4096];
    for (;;) {
        pollfd fds[2] = {{outputFd_, POLLIN, 0}, {inputFd_, POLLOUT, 0}};
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        if (inputFd_ >= 0 && (fds[1].revents & (POLLOUT | POLLERR | POLLHUP))) {
            const ssize_t n = ::write(inputFd_, input_.data() + written, input_.size() - written);
            if (n > 0)
                written += static_cast<std::size_t>(n);
            if ((n < 0 && errno != EAGAIN && errno != EINTR) || written == input_.size()) {
                ::close(inputFd_);
                inputFd_ = -1;
            }
        }
        if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) {
            const ssize_t n = ::read(outputFd_, buf, sizeof buf);
            if (n <= 0)
                break;
            output.append(buf, static_cast<std::size_t>(n));
        }
    }
    if (inputFd_ >= 0)
        ::close(inputFd_);
    inputFd_ = -1;
    if (heldInputFd_ >= 0)
        ::close(heldInputFd_);
    heldInputFd_ = -1;
    ::close(outputFd_);
    outputFd_ = -1;
    int status = 0;
    while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    pid_ = -1;
    return status;
}

RunResult run(const std::vector<std::string>& argv, const RunOptions& options) {
    Started started(argv, options);
    RunResult result;
    const int status = started.wait(result.output);
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

std::string binDir() {
    return TAZLE_BIN_DIR;
}

std::vector<std::string> archiverArgv(const std::string& program, const std::vector<std::string>& args) {
    std::vector<std::string> argv{binDir() + "/" + program};
    argv.insert(argv.end(), args.begin(), args.end());
    return argv;
}

RunResult runArchiver(const std::string& program, const std::vector<std::string>& args, const RunOptions& options) {
    return run(archiverArgv(program, args), options);
}

std::vector<std::string> listFiles(const std::filesystem::path& root) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root))
        if (entry.is_regular_file())
            names.push_back(std::filesystem::relative(entry.path(), root).generic_string());
    std::sort(names.begin(), names.end());
    return names;
}

std::map<std::string, std::string> snapshotTree(const std::filesystem::path& root) {
    std::map<std::string, std::string> entries;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
        const std::string name = entry.path().lexically_relative(root).generic_string();
        const auto status = entry.symlink_status();
        if (std::filesystem::is_symlink(status))
            entries[name] = "link " + std::filesystem::read_symlink(entry.path()).string();
        else if (std::filesystem::is_directory(status))
            entries[name] = "dir";
        else
            entries[name] = "file " + readFile(entry.path());
    }
    return entries;
}

namespace {

std::string hexOrDash(const std::string& bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (const unsigned char c : bytes) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out.empty() ? "-" : out;
}

}  // namespace

RunResult writePythonZip(const std::filesystem::path& archive, const std::vector<PythonZipMember>& members,
                         const std::filesystem::path& scratch) {
    const std::filesystem::path list = scratch / "zip-members.txt";
    std::ostringstream lines;
    for (const auto& m : members)
        lines << (m.link ? "l" : "f") << ' ' << std::oct << m.mode << std::dec << ' ' << m.method << ' '
              << hexOrDash(m.name) << ' ' << hexOrDash(m.data) << '\n';
    writeFile(list, lines.str());
    const char* script =
        "import sys, stat, zipfile\n"
        "unhex = lambda t: b'' if t == '-' else bytes.fromhex(t)\n"
        "methods = {'stored': zipfile.ZIP_STORED, 'deflated': zipfile.ZIP_DEFLATED,\n"
        "           'bzip2': zipfile.ZIP_BZIP2, 'lzma': zipfile.ZIP_LZMA}\n"
        "with zipfile.ZipFile(sys.argv[1], 'w') as z:\n"
        "    for line in open(sys.argv[2]):\n"
        "        kind, mode, method, name, data = line.split()\n"
        "        info = zipfile.ZipInfo(unhex(name).decode(), (2020, 1, 2, 3, 4, 6))\n"
        "        info.create_system = 3\n"
        "        info.external_attr = ((stat.S_IFLNK if kind == 'l' else stat.S_IFREG) | int(mode, 8)) << 16\n"
        "        info.compress_type = methods[method]\n"
        "        z.writestr(info, unhex(data))\n";
    return run({"/usr/bin/python3", "-W", "ignore", "-c", script, archive.string(), list.string()});
}

namespace {

void put16(std::string& out, std::uint32_t v) {
    out += static_cast<char>(v & 0xFF);
    out += static_cast<char>((v >> 8) & 0xFF);
}
void put32(std::string& out, std::uint32_t v) {
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}

std::string rawDeflate(const std::string& data) {
    z_stream z{};
    if (::deflateInit2(&z, 9, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        throw std::runtime_error("deflateInit2 failed");
    std::string out(::deflateBound(&z, static_cast<uLong>(data.size())), '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    z.avail_in = static_cast<uInt>(data.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    const int rc = ::deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    ::deflateEnd(&z);
    if (rc != Z_STREAM_END)
        throw std::runtime_error("deflate failed");
    return out;
}

}  // namespace

std::string handMadeZip(const HandZip& zip) {
    constexpr std::uint32_t kDosTime = 0x00210000;  // 1 January 1980, midnight
    std::string body, central;
    std::vector<std::uint32_t> offsets;
    for (const auto& m : zip.members) {
        const std::string packed = m.deflate ? rawDeflate(m.data) : m.data;
        const auto crc = static_cast<std::uint32_t>(
            ::crc32(0, reinterpret_cast<const Bytef*>(m.data.data()), static_cast<uInt>(m.data.size())));
        const std::uint32_t size = m.size.value_or(static_cast<std::uint32_t>(m.data.size()));
        const std::uint32_t packedSize = m.packedSize.value_or(static_cast<std::uint32_t>(packed.size()));
        const std::uint32_t method = m.deflate ? 8 : 0;
        std::uint32_t at = static_cast<std::uint32_t>(body.size());
        if (m.dataOf) {
            at = offsets.at(*m.dataOf);
        } else {
            put32(body, 0x04034b50);
            put16(body, 20);
            put16(body, 0);
            put16(body, method);
            put32(body, kDosTime);
            put32(body, crc);
            put32(body, packedSize);
            put32(body, size);
            put16(body, static_cast<std::uint32_t>(m.name.size()));
            put16(body, 0);
            body += m.name;
            body += packed;
        }
        offsets.push_back(at);
        put32(central, 0x02014b50);
        put16(central, 20);
        put16(central, 20);
        put16(central, 0);
        put16(central, method);
        put32(central, kDosTime);
        put32(central, crc);
        put32(central, packedSize);
        put32(central, size);
        put16(central, static_cast<std::uint32_t>(m.name.size()));
        put16(central, 0);  // extra field
        put16(central, 0);  // comment
        put16(central, 0);  // disk
        put16(central, 0);  // internal attributes
        put32(central, 0);  // external attributes
        put32(central, m.offset.value_or(at));
        central += m.name;
    }
    const auto count = static_cast<std::uint32_t>(zip.members.size() & 0xFFFF);
    std::string end;
    put32(end, 0x06054b50);
    put16(end, 0);
    put16(end, 0);
    put16(end, count);
    put16(end, count);
    put32(end, static_cast<std::uint32_t>(central.size()));
    put32(end, static_cast<std::uint32_t>(body.size()));
    put16(end, 0);
    return zip.stub + body + central + end;
}

}  // namespace tz::arc::test
