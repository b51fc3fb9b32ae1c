// Helpers for huespin's tests.
#include "support/test_support.h"

#include "picture/bitmap_layout.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>

#ifdef _WIN32
#include "system/wide_text.h"

#include <cstring>
#include <thread>

#include <windows.h>
#else
#include <csignal>
#include <sstream>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace fs = std::filesystem;

namespace
{

// Only a hang reaches this; a slow run does not, even in a sanitized
// Debug build on a machine busy with other tests.
constexpr unsigned run_time_limit_seconds = 300;

fs::path native(const std::string &path)
{
    fs::path native_path = fs::u8path(path);
#ifdef _WIN32
    // The tests reach their own files by literal name, so that a file named
    // like a device (aux.sys) is that file, as huespin must treat it too.
    if (native_path.is_absolute() && path.rfind("\\\\", 0) != 0)
        native_path = L"\\\\?\\" + native_path.make_preferred().wstring();
#endif
    return native_path;
}

// GTEST_SKIP returns only from the function it is written in, so the caller still has to return
// for the test to stop.
void skip(const std::string &reason)
{
    GTEST_SKIP() << reason;
}

} // namespace

// Prints just the row's name, so each case of a parameterised test is reported by that name.
std::ostream &operator<<(std::ostream &out, const NamedRow &row)
{
    return out << row.name;
}

// Tries up to 100 random names under the system temp folder. A name that already exists makes
// create_directory return false, and the loop draws another number. Other errors from
// create_directory throw.
TempDir::TempDir()
{
    std::random_device random;
    for (int attempt = 0; attempt < 100; ++attempt) {
        const fs::path candidate =
            fs::temp_directory_path() / ("huespin-test." + std::to_string(random()));
        if (fs::create_directory(candidate)) {
            path = candidate.u8string();
            return;
        }
    }
    throw std::runtime_error("cannot make a scratch folder");
}

// Errors are collected in ignored and never thrown, so a destructor that is unwinding cannot
// terminate the test run. Write permission is added to every entry before remove_all runs.
TempDir::~TempDir()
{
    // Windows will not delete a file with the read-only attribute.
    std::error_code ignored;
    for (const auto &entry : fs::recursive_directory_iterator(native(path), ignored))
        fs::permissions(entry.path(), fs::perms::owner_write, fs::perm_options::add, ignored);
    fs::remove_all(native(path), ignored);
}

// Only joins name onto the folder; it neither creates the file nor checks that it exists.
std::string TempDir::file(std::string_view name) const
{
    return (fs::u8path(path) / fs::u8path(name)).u8string();
}

// A file that cannot be opened reads as an empty string rather than throwing.
std::string read_file(const std::string &path)
{
    std::ifstream in(native(path), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A failed open leaves the stream failed, so the flush check throws for that case as well as for a
// failed write.
void write_file(const std::string &path, std::string_view bytes)
{
    std::ofstream out(native(path), std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out.flush())
        throw std::runtime_error("cannot write " + path);
}

// Uses symlink_status, so a symlink whose target is missing still counts as existing. Any error
// gives false.
bool path_exists(const std::string &path)
{
    std::error_code ignored;
    return fs::exists(fs::symlink_status(native(path), ignored));
}

// Names are sorted, so the result does not depend on directory order. An unreadable folder throws.
std::vector<std::string> folder_entries(const std::string &dir)
{
    std::vector<std::string> names;
    for (const auto &entry : fs::directory_iterator(native(dir)))
        names.push_back(entry.path().filename().u8string());
    std::sort(names.begin(), names.end());
    return names;
}

// The permissions replace the old ones: read for owner, group and others, with no write or execute
// bit left.
void make_read_only(const std::string &path)
{
    fs::permissions(native(path),
                    fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
}

// Builds an 8-bit BMP whose rows are padded to a multiple of 4 bytes. Width 5, height 2 gives rows
// of 8 bytes and a file of startup_pixels_start + 16 bytes.
std::string bitmap(std::uint32_t width, std::uint32_t height, std::uint32_t clr_important)
{
    const std::uint32_t row = (width + 3) / 4 * 4;
    const auto size = static_cast<std::uint32_t>(startup_pixels_start + std::size_t{row} * height);
    std::string bytes(size, '\0');
    // Every byte from headers_size onwards, palette space and pixels alike, gets (i*37+11) & 0xff.
    // Adjacent bytes differ by 37 mod 256, so no two neighbours are ever equal.
    for (std::uint32_t i = headers_size; i < size; ++i)
        bytes[i] = static_cast<char>((i * 37 + 11) & 0xff);
    bytes[0] = 'B';
    bytes[1] = 'M';
    write_field(bytes, bf_size, size);
    write_field(bytes, bf_off_bits, static_cast<std::uint32_t>(startup_pixels_start));
    write_field(bytes, bi_size, info_header_size);
    write_field(bytes, bi_width, width);
    write_field(bytes, bi_height, height);
    write_field(bytes, bi_planes, 1);
    write_field(bytes, bi_bit_count, 8);
    write_field(bytes, bi_size_image, row * height);
    write_field(bytes, bi_clr_used, palette_entries);
    write_field(bytes, bi_clr_important, clr_important);
    return bytes;
}

// Entry i is (i, 255-i, i*7 % 256); entry 3, for example, is (3, 252, 21).
Palette test_palette()
{
    Palette palette{};
    for (std::size_t i = 0; i < palette.size(); ++i)
        palette[i] = {static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(255 - i),
                      static_cast<std::uint8_t>(i * 7 % 256)};
    return palette;
}

// The result always lies in 0..highest. With highest promoted to int, 255 gives mod 256 without
// overflow. For block (2,1) with highest 15: (14+13) % 16 = 11.
std::uint8_t block_entry(int block_x, int block_y, std::uint8_t highest)
{
    return static_cast<std::uint8_t>((block_x * 7 + block_y * 13) % (highest + 1));
}

// Pixel i sits at column i % startup_width and row i / startup_width. Every pixel in one
// block_size square shares the same entry.
std::string startup_picture(std::uint32_t colours_important, std::uint8_t highest,
                            const Palette &palette)
{
    std::vector<std::uint8_t> pixels(startup_pixel_count);
    for (std::size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = block_entry(static_cast<int>(i % startup_width) / block_size,
                                static_cast<int>(i / startup_width) / block_size, highest);
    return startup_bitmap_bytes(palette, pixels, colours_important);
}

// Each frame rotates entries start..255 down by one, and entry start wraps round to 255; entries
// below start never change. That range holds 256-start entries, and the loop makes 255-start
// rotations. The list therefore holds exactly one cycle, stopping one step before the base would
// come back.
std::vector<Palette> palettes_by_rule(const Palette &base, std::uint8_t start)
{
    std::vector<Palette> palettes{base};
    // With start 0, only the base palette is returned.
    if (start == 0)
        return palettes;
    // start 254 gives one extra frame with entries 254 and 255 swapped, so two palettes in all.
    // start 255 gives none, since a single entry has nothing to rotate with.
    for (unsigned frame = 1; frame < 256U - start; ++frame) {
        Palette next = palettes.back();
        for (unsigned entry = start; entry < 255; ++entry)
            next[entry] = palettes.back()[entry + 1];
        next[255] = palettes.back()[start];
        palettes.push_back(next);
    }
    return palettes;
}

// Centres come in row-major order, with x and y matching block_entry's block coordinates. Block
// (1,2) has its centre at (30,30).
std::vector<Point> block_centres()
{
    // A block spans 20 screen columns and 12 rows.
    std::vector<Point> centres;
    for (int y = 0; y < startup_height / block_size; ++y)
        for (int x = 0; x < startup_width / block_size; ++x)
            centres.push_back({20 * x + 10, 12 * y + 6});
    return centres;
}

// bytes is taken by value, and a string too short for colour_index_offset is padded with zero
// bytes first. Size 10 with offset 12 becomes 13 bytes.
std::string patched(std::string bytes, std::uint8_t colour_index)
{
    if (bytes.size() <= colour_index_offset)
        bytes.resize(colour_index_offset + 1, '\0');
    bytes[colour_index_offset] = static_cast<char>(colour_index);
    return bytes;
}

// Gives a line as the child's console output should show it: "\n" on POSIX, "\r\n" on Windows.
std::string line(std::string_view text)
{
#ifdef _WIN32
    if (!windows_9x_path)
        return std::string(text) + "\r\n";
    // A new console starts in the OEM code page.
    const std::wstring wide = wide_from_utf8(text);
    const int size = static_cast<int>(wide.size());
    // Leaves room for two bytes per UTF-16 unit. The resize then keeps only what
    // WideCharToMultiByte wrote, which is nothing if the call fails.
    std::string shown(static_cast<std::size_t>(size) * 2, '\0');
    shown.resize(static_cast<std::size_t>(WideCharToMultiByte(
        GetOEMCP(), 0, wide.data(), size, shown.data(), size * 2, nullptr, nullptr)));
    return shown + "\r\n";
#else
    return std::string(text) + "\n";
#endif
}

// Reports the two sizes and the first differing offset instead of dumping both strings.
testing::AssertionResult same_bytes(const std::string &actual, const std::string &expected)
{
    if (actual == expected)
        return testing::AssertionSuccess();
    // Comparing both ranges stops at the shorter end. "abc" against "abd" reports byte 2, and "ab"
    // against "abc" also reports byte 2.
    const auto differ =
        std::mismatch(actual.begin(), actual.end(), expected.begin(), expected.end());
    const auto at = differ.first - actual.begin();
    return testing::AssertionFailure()
           << actual.size() << " bytes where " << expected.size() << " were expected, the first "
           << "difference at byte " << at;
}

// Returns true whenever missing is true, so the caller can return. The test then either skips, or
// fails without stopping when HUESPIN_TESTS_REQUIRE_ALL is set.
bool lacking(bool missing, const std::string &what)
{
    if (!missing)
        return false;
    if (std::getenv("HUESPIN_TESTS_REQUIRE_ALL") != nullptr)
        ADD_FAILURE() << "needs " << what
                      << ", which this machine lacks; with HUESPIN_TESTS_REQUIRE_ALL set "
                         "that is a failure";
    else
        skip("needs " + what + ", which this machine lacks");
    return true;
}

#ifdef _WIN32

namespace
{

// Quotes one argument so that the C runtime's command-line parser gives it
// back unchanged: backslashes count only where they come before a quote.
std::wstring quoted(const std::string &argument)
{
    // A non-empty argument with no blank or quote goes through as is. An empty argument becomes
    // "", so it is not dropped.
    const std::wstring wide = wide_from_utf8(argument);
    if (!wide.empty() && wide.find_first_of(L" \t\n\v\"") == std::wstring::npos)
        return wide;
    std::wstring result = L"\"";
    std::size_t backslashes = 0;
    for (const wchar_t c : wide) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        // A run of n backslashes before a quote becomes 2n+1, escaping the quote: a\"b becomes
        // "a\\\"b". Before any other character the run stays n.
        result.append(c == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
        backslashes = 0;
        result += c;
    }
    result.append(2 * backslashes, L'\\');
    result += L'"';
    return result;
}

HANDLE open_redirect(const Redirect &redirect, SECURITY_ATTRIBUTES &inherited)
{
    // OPEN_EXISTING requires the file to exist already. FILE_APPEND_DATA makes every write go to
    // its end. The inheritable attributes let the child receive the handle.
    return CreateFileW(wide_from_utf8(redirect.path).c_str(),
                       redirect.append ? FILE_APPEND_DATA : GENERIC_WRITE,
                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, &inherited,
                       OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}

// Reads until ReadFile fails, as it does once every write end is closed, or until it returns no
// bytes.
std::string read_all(HANDLE pipe)
{
    std::string bytes;
    std::array<char, 4096> buffer{};
    DWORD count = 0;
    while (ReadFile(pipe, buffer.data(), static_cast<DWORD>(buffer.size()), &count, nullptr) &&
           count > 0)
        bytes.append(buffer.data(), count);
    return bytes;
}

// Whether a read-only file can still be opened for writing here, as it can
// under Wine run by root.
bool read_only_binds(const TempDir &dir)
{
    // The probe is made once per folder and reused by later calls. Any failure to open it for
    // writing counts as the attribute binding.
    const std::string probe = dir.file("read-only probe");
    if (!path_exists(probe)) {
        write_file(probe, "x");
        make_read_only(probe);
    }
    const HANDLE file = CreateFileW(wide_from_utf8(probe).c_str(), GENERIC_WRITE, 0, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return true;
    CloseHandle(file);
    return false;
}

} // namespace

// Names a file beside the running test executable.
std::string built_file(const std::string &name)
{
    std::wstring self(MAX_PATH, L'\0');
    self.resize(GetModuleFileNameW(nullptr, self.data(), static_cast<DWORD>(self.size())));
    return (fs::path(self).parent_path() / fs::u8path(name)).u8string();
}

ChildRun run_program(const std::vector<std::string> &argv, const RunOptions &options)
{
    std::wstring command_line;
    // Joins the quoted arguments with single spaces.
    for (const auto &argument : argv)
        command_line += (command_line.empty() ? L"" : L" ") + quoted(argument);

    SECURITY_ATTRIBUTES inherited{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE out_read = nullptr;
    HANDLE out_write = nullptr;
    HANDLE err_read = nullptr;
    HANDLE err_write = nullptr;
    // Each pipe gets a 64 KiB buffer.
    if (!CreatePipe(&out_read, &out_write, &inherited, 1U << 16) ||
        !CreatePipe(&err_read, &err_write, &inherited, 1U << 16))
        throw std::runtime_error("cannot make pipes");
    // Only the write ends are inherited by the child.
    SetHandleInformation(out_read, HANDLE_FLAG_INHERIT, 0);
    SetHandleInformation(err_read, HANDLE_FLAG_INHERIT, 0);
    // With no reader left, the child's writes to standard output fail as on a closed pipe.
    if (options.output_unread) {
        CloseHandle(out_read);
        out_read = nullptr;
    }
    // NUL as standard input means any read by the child sees the end at once.
    const HANDLE no_input = CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                        &inherited, OPEN_EXISTING, 0, nullptr);

    const HANDLE output_file = options.output ? open_redirect(*options.output, inherited) : nullptr;
    const HANDLE error_file = options.error ? open_redirect(*options.error, inherited) : nullptr;

    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = no_input;
    // A redirect takes the place of the pipe; the unused pipe then just reads back empty.
    startup.hStdOutput = output_file != nullptr ? output_file : out_write;
    startup.hStdError = error_file != nullptr ? error_file : err_write;
    PROCESS_INFORMATION child{};
    const std::wstring application = wide_from_utf8(argv.at(0));
    const std::wstring working_dir = wide_from_utf8(options.working_dir);
    // Because the application name is given, argv[0] must be a path; it is not searched for on
    // PATH.
    if (!CreateProcessW(application.c_str(), command_line.data(), nullptr, nullptr, TRUE,
                        CREATE_NO_WINDOW, nullptr,
                        working_dir.empty() ? nullptr : working_dir.c_str(), &startup, &child))
        throw std::runtime_error("cannot start " + argv.at(0));
    // The parent's write ends must be closed so that the readers see the end once the child's
    // copies close.
    CloseHandle(out_write);
    CloseHandle(err_write);
    CloseHandle(no_input);
    for (const HANDLE file : {output_file, error_file})
        if (file != nullptr)
            CloseHandle(file);

    ChildRun run;
    // Read as the child writes, so that it never waits on a full pipe.
    std::thread out_reader([&run, out_read] {
        if (out_read != nullptr)
            run.out = read_all(out_read);
    });
    std::thread err_reader([&run, err_read] { run.err = read_all(err_read); });
    // On timeout the child is killed with code 1, and signal is set to 1 to mark it. exit_code is
    // then left unset.
    if (WaitForSingleObject(child.hProcess, run_time_limit_seconds * 1000) == WAIT_TIMEOUT) {
        TerminateProcess(child.hProcess, 1);
        WaitForSingleObject(child.hProcess, INFINITE);
        run.signal = 1;
    }
    out_reader.join();
    err_reader.join();
    DWORD exit_code = 0;
    if (run.signal == 0 && GetExitCodeProcess(child.hProcess, &exit_code))
        run.exit_code = static_cast<int>(exit_code);
    if (out_read != nullptr)
        CloseHandle(out_read);
    CloseHandle(err_read);
    CloseHandle(child.hThread);
    CloseHandle(child.hProcess);
    return run;
}

// The read-only attribute binds for every user on Windows; under Wine it
// binds unless Wine runs as root.
std::optional<ChildRun> run_unprivileged(const TempDir &dir, std::vector<std::string> argv)
{
    if (!read_only_binds(dir))
        return std::nullopt;
    return run_program(argv);
}

// Always empty here, so every caller on Windows sees the program as absent.
std::string find_program(const std::string & /*name*/)
{
    return {};
}

bool strace_unavailable()
{
    // Skips even when HUESPIN_TESTS_REQUIRE_ALL is set, unlike lacking.
    skip("Windows has no strace: system calls are traced on Linux only");
    return true;
}

namespace
{

// The import address table slot through which this program calls the
// KERNEL32 function named function.
void **kernel32_import_slot(const char *function)
{
    // Walks the import directory of the executable's own module only, so calls made from inside
    // DLLs are not redirected.
    auto *const base = reinterpret_cast<BYTE *>(GetModuleHandleW(nullptr));
    const auto *dos = reinterpret_cast<const IMAGE_DOS_HEADER *>(base);
    const auto *nt = reinterpret_cast<const IMAGE_NT_HEADERS *>(base + dos->e_lfanew);
    const IMAGE_DATA_DIRECTORY &imports =
        nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    for (auto *dll = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR *>(base + imports.VirtualAddress);
         dll->Name != 0; ++dll) {
        // The DLL name is compared without regard to case; the function name at the strcmp is
        // compared exactly.
        if (_stricmp(reinterpret_cast<const char *>(base + dll->Name), "kernel32.dll") != 0)
            continue;
        // OriginalFirstThunk lists the imported names and FirstThunk the addresses actually
        // called, so the two are walked in step.
        auto *name = reinterpret_cast<IMAGE_THUNK_DATA *>(base + dll->OriginalFirstThunk);
        auto *slot = reinterpret_cast<IMAGE_THUNK_DATA *>(base + dll->FirstThunk);
        for (; name->u1.AddressOfData != 0; ++name, ++slot) {
            // Imports by ordinal carry no name and are passed over.
            if (IMAGE_SNAP_BY_ORDINAL(name->u1.Ordinal))
                continue;
            const auto *by_name =
                reinterpret_cast<const IMAGE_IMPORT_BY_NAME *>(base + name->u1.AddressOfData);
            if (std::strcmp(reinterpret_cast<const char *>(by_name->Name), function) == 0)
                return reinterpret_cast<void **>(&slot->u1.Function);
        }
    }
    throw std::runtime_error(std::string("this program does not import ") + function);
}

void set_slot(void **slot, void *value)
{
    DWORD protection = 0;
    // The slot's page is made writable just for the store, and its old protection is put back
    // afterwards.
    VirtualProtect(slot, sizeof *slot, PAGE_READWRITE, &protection);
    *slot = value;
    VirtualProtect(slot, sizeof *slot, protection, &protection);
}

} // namespace

// The slot's current value is saved before being replaced, and the destructor puts it back. Two
// hooks on one function must therefore end in reverse order, as scoped objects do.
ImportHook::ImportHook(const char *function, void *replacement)
    : slot(kernel32_import_slot(function)), original(*slot)
{
    set_slot(slot, replacement);
}

ImportHook::~ImportHook()
{
    set_slot(slot, original);
}

#else

namespace
{

constexpr const char *unprivileged_id = "65534";

int open_redirect(const Redirect &redirect)
{
    // With no O_CREAT the file must already exist. Without O_APPEND or O_TRUNC, writes start at
    // offset 0 and leave any longer old content behind them.
    return open(redirect.path.c_str(), O_WRONLY | (redirect.append ? O_APPEND : 0));
}

// Reads until end of file or until read fails.
std::string read_all(int fd)
{
    std::string bytes;
    std::array<char, 4096> buffer{};
    ssize_t n = 0;
    while ((n = read(fd, buffer.data(), buffer.size())) > 0)
        bytes.append(buffer.data(), static_cast<std::size_t>(n));
    return bytes;
}

} // namespace

// Returns the first executable found along PATH, or along /usr/bin:/bin when PATH is unset.
// Returns empty when none is found.
std::string find_program(const std::string &name)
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

std::string built_file(const std::string &name)
{
    return std::string(HUESPIN_BUILD_DIR) + "/" + name;
}

ChildRun run_program(const std::vector<std::string> &argv, const RunOptions &options)
{
    // Copied so that execvp can be given non-const char pointers.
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
    // Closed before fork, so the child's writes to standard output meet a pipe with no reader.
    // With SIGPIPE reset below, that ends the child.
    if (options.output_unread) {
        close(out[0]);
        out[0] = -1;
    }
    const pid_t pid = fork();
    if (pid == -1)
        throw std::runtime_error("cannot fork");
    if (pid == 0) {
        const int no_input = open("/dev/null", O_RDONLY);
        dup2(no_input, STDIN_FILENO);
        dup2(options.output ? open_redirect(*options.output) : out[1], STDOUT_FILENO);
        dup2(options.error ? open_redirect(*options.error) : err[1], STDERR_FILENO);
        // Only the duplicates stay open, so the output ends when the child's
        // processes end.
        for (const int fd : {out[0], out[1], err[0], err[1]})
            if (fd > STDERR_FILENO)
                close(fd);
        // Exit code 126 marks a failed chdir and 127 a failed exec, so the two cannot be confused.
        if (!options.working_dir.empty() && chdir(options.working_dir.c_str()) != 0)
            _exit(126);
        // The child starts as from a shell, whatever this process ignores.
        (void)std::signal(SIGPIPE, SIG_DFL);
        (void)std::signal(SIGXFSZ, SIG_DFL);
        // Runs in the child after fork and before exec, so it affects only the child.
        if (options.before_start)
            options.before_start();
        // SIGALRM, left at its default, ends the child if it hangs.
        alarm(run_time_limit_seconds);
        execvp(child_argv[0], child_argv.data());
        _exit(127);
    }
    // Without these closes the reads below would never see end of file, because the parent would
    // still hold write ends.
    close(out[1]);
    close(err[1]);
    ChildRun run;
    if (out[0] != -1) {
        run.out = read_all(out[0]);
        close(out[0]);
    }
    run.err = read_all(err[0]);
    close(err[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    // A child that exits sets exit_code; one killed by a signal, including SIGALRM from the time
    // limit, sets signal instead.
    if (WIFEXITED(status))
        run.exit_code = WEXITSTATUS(status);
    if (WIFSIGNALED(status))
        run.signal = WTERMSIG(status);
    return run;
}

std::optional<ChildRun> run_unprivileged(const TempDir &dir, std::vector<std::string> argv)
{
    // Without root, the program already runs unprivileged and is started as is.
    if (geteuid() != 0)
        return run_program(argv);
    const std::string setpriv = find_program("setpriv");
    // With root but no setpriv, returns nullopt so the caller can skip.
    if (setpriv.empty())
        return std::nullopt;
    // The binary is copied into dir, and it and dir are made readable and executable by all. This
    // lets the dropped id run it whatever the build folder's permissions.
    const std::string binary = dir.file(fs::u8path(argv.front()).filename().u8string());
    fs::copy_file(argv.front(), binary, fs::copy_options::overwrite_existing);
    constexpr auto executable_by_all = fs::perms::owner_all | fs::perms::group_read |
                                       fs::perms::group_exec | fs::perms::others_read |
                                       fs::perms::others_exec;
    fs::permissions(binary, executable_by_all);
    fs::permissions(dir.path, executable_by_all);
    argv.front() = binary;
    // setpriv changes the real and effective user and group and clears the supplementary groups
    // before running the copy.
    argv.insert(argv.begin(), {setpriv, std::string("--reuid=") + unprivileged_id,
                               std::string("--regid=") + unprivileged_id, "--clear-groups"});
    return run_program(argv);
}

bool strace_unavailable()
{
    // Skips, or fails when HUESPIN_TESTS_REQUIRE_ALL is set, if strace is not on PATH.
    return lacking(find_program("strace").empty(), "strace");
}

#endif

std::string huespin_binary()
{
    return built_file(HUESPIN_BINARY_NAME);
}

std::string preview_binary()
{
    return built_file(HUESPIN_PREVIEW_BINARY_NAME);
}

ChildRun run_huespin(const std::vector<std::string> &args, const RunOptions &options)
{
    // The huespin binary goes first, then args unchanged.
    std::vector<std::string> argv{huespin_binary()};
    argv.insert(argv.end(), args.begin(), args.end());
    return run_program(argv, options);
}

ChildRun run_preview(const std::vector<std::string> &args, const RunOptions &options)
{
    std::vector<std::string> argv{preview_binary()};
    argv.insert(argv.end(), args.begin(), args.end());
    return run_program(argv, options);
}

// Callers should check strace_unavailable first, since a missing strace leaves argv[0] empty. This
// run takes the default RunOptions.
ChildRun run_huespin_under_strace(const std::vector<std::string> &strace_options,
                                  const std::vector<std::string> &args,
                                  const std::string &trace_file)
{
    // LeakSanitizer cannot run under a tracer; sanitizer builds would fail
    // at exit for that alone.
    std::vector<std::string> argv{find_program("strace"),       "-qq", "-o", trace_file, "-E",
                                  "ASAN_OPTIONS=detect_leaks=0"};
    // strace's own options go before the traced binary; -o writes the trace to trace_file, and -E
    // sets the variable only for the traced program.
    argv.insert(argv.end(), strace_options.begin(), strace_options.end());
    argv.emplace_back(huespin_binary());
    argv.insert(argv.end(), args.begin(), args.end());
    return run_program(argv);
}
