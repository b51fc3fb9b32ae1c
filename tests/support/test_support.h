// Helpers for huespin's tests: scratch folders, file bytes, test pictures,
// and running the built programs as child processes, on POSIX systems and
// on Windows (where the tests run under Wine).
#ifndef HUESPIN_TESTS_SUPPORT_TEST_SUPPORT_H
#define HUESPIN_TESTS_SUPPORT_TEST_SUPPORT_H

#include "picture/startup_bitmap.h"
#include "support/gif_reader.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// A row of a table of cases, named for the test listings: a table's row
// type derives from it, its fixture is testing::TestWithParam<Row>, and
// INSTANTIATE_TEST_SUITE_P names its instances with row_name. GoogleTest
// prints a row by its name.
struct NamedRow {
    std::string name;
};
std::ostream &operator<<(std::ostream &out, const NamedRow &row);
inline constexpr auto row_name = [](const auto &info) { return info.param.name; };

// Paths are UTF-8 throughout, as huespin takes and prints them.

// A fresh folder for one test, removed with everything in it at the end.
struct TempDir {
    TempDir();
    ~TempDir();
    TempDir(const TempDir &) = delete;
    TempDir &operator=(const TempDir &) = delete;
    TempDir(TempDir &&) = delete;
    TempDir &operator=(TempDir &&) = delete;

    [[nodiscard]] std::string file(std::string_view name) const;

    std::string path;
};

std::string read_file(const std::string &path);
void write_file(const std::string &path, std::string_view bytes);
bool path_exists(const std::string &path);
// The names in a folder, sorted.
std::vector<std::string> folder_entries(const std::string &dir);
// Takes write permission away; on Windows, sets the read-only attribute.
void make_read_only(const std::string &path);

// An 8-bit Windows bitmap of the given size with a full 256-colour palette,
// shaped like a startup picture; palette and pixels hold varied bytes.
std::string bitmap(std::uint32_t width, std::uint32_t height, std::uint32_t clr_important);

// A startup picture Windows 95 will show, made of blocks of 10 x 10 pixels
// each of one palette entry, with entries 0 to highest used. Its 256
// palette colours are all different, so every rotation changes every
// animated pixel. The entry of each block, and a point on the 640 x 480
// screen well inside each block, are given by block_entry and
// block_centres.
constexpr int block_size = 10;
Palette test_palette();
std::uint8_t block_entry(int block_x, int block_y, std::uint8_t highest);
std::string startup_picture(std::uint32_t colours_important, std::uint8_t highest = 255,
                            const Palette &palette = test_palette());
std::vector<Point> block_centres();

// The palette shown in each frame of one cycle from start, worked out by
// the rule as Windows 95 applies it from one frame to the next; a start of
// 0 shows the picture still, as its one frame.
std::vector<Palette> palettes_by_rule(const Palette &base, std::uint8_t start);

// bytes as huespin should leave them: colour_index at offset 50, the file
// grown to 51 bytes if it was shorter.
std::string patched(std::string bytes, std::uint8_t colour_index);

// Whether this is a test build that takes the path of Windows 95, 98 and
// ME on every Windows.
#ifdef HUESPIN_TEST_WINDOWS_9X_PATH
constexpr bool windows_9x_path = true;
#else
constexpr bool windows_9x_path = false;
#endif

// text as huespin's programs print it as one line: followed by CR LF on
// Windows, LF elsewhere; on the path of Windows 95, 98 and ME, in the
// console's code page.
std::string line(std::string_view text);

// Whether two files' bytes are the same; if not, says where they part,
// rather than printing them whole.
testing::AssertionResult same_bytes(const std::string &actual, const std::string &expected);

// Whether the running test must stop because this machine lacks what it
// needs (missing), which what names. That is recorded as a skip, or, where
// the environment variable HUESPIN_TESTS_REQUIRE_ALL is set, as CI sets it,
// as a failure: there a test that cannot run must not pass quietly.
//     if (lacking(find_program("strace").empty(), "strace")) return;
bool lacking(bool missing, const std::string &what);

struct ChildRun {
    std::string out;
    std::string err;
    int exit_code = -1; // -1 unless the child exited normally
    int signal = 0;     // what ended it otherwise: a signal, or 1 for a kill on Windows
};

// A standard stream sent to an existing file rather than captured, the
// file opened for writing, neither created nor truncated, as by the
// shell's 1<>file (or 1>>file, appending).
struct Redirect {
    std::string path;
    bool append = false;
};

struct RunOptions {
    std::string working_dir;    // empty: the test's own
    bool output_unread = false; // standard output a pipe whose reader is gone
    std::optional<Redirect> output;
    std::optional<Redirect> error;
    // POSIX only: runs in the child, its process ID already the program's,
    // just before the program starts.
    std::function<void()> before_start;
};

// Runs argv (argv[0] looked up in PATH on POSIX systems) with no standard
// input, capturing its output. A child still running after five minutes,
// far longer than any run of ours takes even in a sanitized build on a
// busy machine, is killed, so a hang shows up as a failed run rather than
// a stuck test.
ChildRun run_program(const std::vector<std::string> &argv, const RunOptions &options = {});

// A file the build made, found in the folder of its programs.
std::string built_file(const std::string &name);

// The built programs, and runs of them with args after the program name.
std::string huespin_binary();
std::string preview_binary();
ChildRun run_huespin(const std::vector<std::string> &args, const RunOptions &options = {});
ChildRun run_preview(const std::vector<std::string> &args, const RunOptions &options = {});

// Runs argv, a built program and its arguments, so that file permissions
// bind even when the tests run as root: as the unprivileged user 65534
// through setpriv, with a copy of the program placed in dir, which is
// opened up for that user. Empty when there is no way to do that here.
std::optional<ChildRun> run_unprivileged(const TempDir &dir, std::vector<std::string> argv);

// run_unprivileged of huespin.
inline std::optional<ChildRun> run_huespin_unprivileged(const TempDir &dir,
                                                        const std::vector<std::string> &args)
{
    std::vector<std::string> argv{huespin_binary()};
    argv.insert(argv.end(), args.begin(), args.end());
    return run_unprivileged(dir, argv);
}

// The path of a program found in PATH; always empty on Windows, where the
// tests look for none.
std::string find_program(const std::string &name);

// Whether the running test, which traces huespin with strace, must stop:
// on Windows, which has no strace, it is skipped; elsewhere a missing
// strace counts as lacking() says.
bool strace_unavailable();

// Runs huespin under strace with the given strace options, the trace going
// to trace_file.
ChildRun run_huespin_under_strace(const std::vector<std::string> &strace_options,
                                  const std::vector<std::string> &args,
                                  const std::string &trace_file);

#ifdef _WIN32
// While it lives, this program's calls of the KERNEL32 function named
// function go to replacement instead: fault injection for code linked
// into the tests, as strace gives it on Linux.
struct ImportHook {
    ImportHook(const char *function, void *replacement);
    ~ImportHook();
    ImportHook(const ImportHook &) = delete;
    ImportHook &operator=(const ImportHook &) = delete;
    ImportHook(ImportHook &&) = delete;
    ImportHook &operator=(ImportHook &&) = delete;

    void **slot = nullptr;
    void *original = nullptr;
};
#endif

#endif
