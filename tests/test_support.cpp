// Helpers for huespin's tests.
#include "test_support.h"

#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace
{

// run_program arms alarm with this in the child. The alarm survives execvp, and SIGALRM's default
// action ends the process, so a hang shows as run.signal.
constexpr unsigned run_time_limit_seconds = 10;
// Passed to setpriv as both the user and the group id.
constexpr const char *unprivileged_id = "65534";

// Loops until read returns 0 at end of file or -1 on error. Either way, whatever arrived before
// that is returned.
std::string read_all(int fd)
{
    std::string bytes;
    std::array<char, 4096> buffer{};
    ssize_t n = 0;
    while ((n = read(fd, buffer.data(), buffer.size())) > 0)
        bytes.append(buffer.data(), static_cast<std::size_t>(n));
    return bytes;
}

// Stores the low size bytes of value, least significant first, starting at offset; the caller
// keeps offset plus size within bytes. Example: value 1078 with size 4 writes 0x36 0x04 0x00 0x00.
void put_le(std::string &bytes, std::size_t offset, std::uint32_t value, int size)
{
    for (int i = 0; i < size; ++i)
        bytes[offset + static_cast<std::size_t>(i)] = static_cast<char>((value >> (8 * i)) & 0xff);
}

// Tries each PATH entry in order and returns the first candidate that access reports as
// executable, or an empty string if none is. With PATH unset, it searches /usr/bin and /bin.
std::string find_in_path(const std::string &name)
{
    const char *path = std::getenv("PATH");
    std::istringstream dirs(path != nullptr ? path : "/usr/bin:/bin");
    std::string dir;
    while (std::getline(dirs, dir, ':')) {
        std::string candidate = dir;
        candidate += "/";
        candidate += name;
        if (access(candidate.c_str(), X_OK) == 0)
            return candidate;
    }
    return {};
}

} // namespace

// mkdtemp rewrites the X's in place inside pattern's buffer, so pattern then names the folder it
// created. Throwing on failure means every constructed TempDir has a real path.
TempDir::TempDir()
{
    std::string pattern = (fs::temp_directory_path() / "huespin-test.XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr)
        throw std::runtime_error("cannot make a scratch folder");
    path = pattern;
}

TempDir::~TempDir()
{
    // The error_code overload keeps the destructor from throwing when removal fails.
    std::error_code ignored;
    fs::remove_all(path, ignored);
}

std::string TempDir::file(std::string_view name) const
{
    // Plain concatenation with no checks, so names such as nodir/x.gif pass through unchanged.
    return path + "/" + std::string(name);
}

// A file that cannot be opened reads as an empty string, the same as an empty file.
std::string read_file(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void write_file(const std::string &path, std::string_view bytes)
{
    // trunc drops any longer earlier contents; a write failure is detected at the flush below.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out.flush())
        throw std::runtime_error("cannot write " + path);
}

// lstat does not follow links, so a dangling symbolic link still counts as existing.
bool path_exists(const std::string &path)
{
    struct stat st {
    };
    return lstat(path.c_str(), &st) == 0;
}

// Fills the standard bitmap header fields at their fixed offsets, with rows padded to a multiple
// of four bytes. Example: width 10 and height 3 give row 12 and size 54 + 1024 + 36 = 1114, with
// pixels starting at 1078.
std::string bitmap(std::uint32_t width, std::uint32_t height, std::uint32_t clr_important)
{
    constexpr std::uint32_t headers = 14 + 40;
    constexpr std::uint32_t palette = 256 * 4;
    const std::uint32_t row = (width + 3) / 4 * 4;
    const std::uint32_t size = headers + palette + row * height;
    std::string bytes(size, '\0');
    bytes[0] = 'B';
    bytes[1] = 'M';
    put_le(bytes, 2, size, 4);
    put_le(bytes, 10, headers + palette, 4);
    put_le(bytes, 14, 40, 4);
    put_le(bytes, 18, width, 4);
    put_le(bytes, 22, height, 4);
    put_le(bytes, 26, 1, 2);
    put_le(bytes, 28, 8, 2);
    put_le(bytes, 34, row * height, 4);
    put_le(bytes, 46, 256, 4);
    put_le(bytes, 50, clr_important, 4);
    // Starts past the headers and fills palette and pixels with (i * 37 + 11) mod 256, so
    // neighbouring bytes differ.
    for (std::uint32_t i = headers; i < size; ++i)
        bytes[i] = static_cast<char>((i * 37 + 11) & 0xff);
    return bytes;
}

// bytes is taken by value, so the caller's string is unchanged. Offset 50 is the low byte of the
// clr_important field that bitmap writes.
std::string patched(std::string bytes, std::uint8_t colour_index)
{
    if (bytes.size() < 51)
        bytes.resize(51, '\0');
    bytes[50] = static_cast<char>(colour_index);
    return bytes;
}

ChildRun run_program(const std::vector<std::string> &argv)
{
    // execvp takes non-const char pointers, so the strings are copied; args owns the storage that
    // child_argv points into.
    std::vector<std::string> args = argv;
    std::vector<char *> child_argv;
    child_argv.reserve(args.size() + 1);
    for (auto &arg : args)
        child_argv.push_back(arg.data());
    child_argv.push_back(nullptr);

    std::array<int, 2> out{};
    std::array<int, 2> err{};
    if (pipe(out.data()) != 0 || pipe(err.data()) != 0)
        throw std::runtime_error("cannot make pipes");
    const pid_t pid = fork();
    if (pid == -1)
        throw std::runtime_error("cannot fork");
    if (pid == 0) {
        // Standard input comes from /dev/null, so a child that reads it sees end of file instead
        // of waiting.
        const int no_input = open("/dev/null", O_RDONLY);
        dup2(no_input, STDIN_FILENO);
        dup2(out[1], STDOUT_FILENO);
        dup2(err[1], STDERR_FILENO);
        close(out[0]);
        close(err[0]);
        alarm(run_time_limit_seconds);
        execvp(child_argv[0], child_argv.data());
        // Reached only when execvp fails. _exit skips the atexit handlers and stdio buffers copied
        // from the test process.
        _exit(127);
    }
    // The parent must close its write ends, or read_all would never see end of file.
    close(out[1]);
    close(err[1]);
    ChildRun run;
    run.out = read_all(out[0]);
    run.err = read_all(err[0]);
    close(out[0]);
    close(err[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    // exit_code stays -1 for a child ended by a signal, and signal stays 0 for a normal exit.
    if (WIFEXITED(status))
        run.exit_code = WEXITSTATUS(status);
    if (WIFSIGNALED(status))
        run.signal = WTERMSIG(status);
    return run;
}

ChildRun run_huespin(const std::vector<std::string> &args)
{
    std::vector<std::string> argv{HUESPIN_BINARY};
    argv.insert(argv.end(), args.begin(), args.end());
    return run_program(argv);
}

// When not root, this is a plain run. As root without setpriv it returns nullopt. Otherwise it
// copies the binary into dir and sets 0755 on both, so user 65534 can enter the folder and run the
// copy.
std::optional<ChildRun> run_huespin_unprivileged(TempDir &dir, const std::vector<std::string> &args)
{
    if (geteuid() != 0)
        return run_huespin(args);
    const std::string setpriv = find_in_path("setpriv");
    if (setpriv.empty())
        return std::nullopt;
    const std::string binary = dir.file("huespin");
    fs::copy_file(HUESPIN_BINARY, binary, fs::copy_options::overwrite_existing);
    chmod(binary.c_str(), 0755);
    chmod(dir.path.c_str(), 0755);
    std::vector<std::string> argv{setpriv, std::string("--reuid=") + unprivileged_id,
                                  std::string("--regid=") + unprivileged_id, "--clear-groups",
                                  binary};
    argv.insert(argv.end(), args.begin(), args.end());
    return run_program(argv);
}

std::string find_strace()
{
    return find_in_path("strace");
}

// Each argument is placed in a fixed order: strace with -qq, the trace file, and -E to set the
// variable in the traced program, then the caller's strace options, then the binary and its
// arguments.
ChildRun run_huespin_under_strace(const std::vector<std::string> &strace_options,
                                  const std::vector<std::string> &args,
                                  const std::string &trace_file)
{
    // LeakSanitizer cannot run under a tracer; sanitizer builds would fail
    // at exit for that alone.
    std::vector<std::string> argv{find_strace(), "-qq", "-o",
                                  trace_file,    "-E",  "ASAN_OPTIONS=detect_leaks=0"};
    argv.insert(argv.end(), strace_options.begin(), strace_options.end());
    argv.emplace_back(HUESPIN_BINARY);
    argv.insert(argv.end(), args.begin(), args.end());
    return run_program(argv);
}
