// Helpers for huespin's tests: scratch folders, file bytes, test pictures,
// and running the built huespin as a child process, on POSIX systems and on
// Windows (where the tests run under Wine).
#ifndef HUESPIN_TEST_SUPPORT_H
#define HUESPIN_TEST_SUPPORT_H

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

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
// Takes write permission away; on Windows, sets the read-only attribute.
void make_read_only(const std::string &path);

// An 8-bit Windows bitmap of the given size with a full 256-colour palette,
// shaped like a startup picture; palette and pixels hold varied bytes.
std::string bitmap(std::uint32_t width, std::uint32_t height, std::uint32_t clr_important);

// bytes as huespin should leave them: colour_index at offset 50, the file
// grown to 51 bytes if it was shorter.
std::string patched(std::string bytes, std::uint8_t colour_index);

// text with its lines ended as huespin ends them on this system: CR LF on
// Windows, LF elsewhere.
std::string native_lines(std::string_view text);

struct ChildRun {
    std::string out;
    std::string err;
    int exit_code = -1; // -1 unless the child exited normally
    int signal = 0;     // what ended it otherwise: a signal, or 1 for a kill on Windows
};

// Runs argv (argv[0] looked up in PATH on POSIX systems) with no standard
// input, capturing its output. A child still running after ten seconds is
// killed, so a hang shows up as a failed run rather than a stuck test.
ChildRun run_program(const std::vector<std::string> &argv);

// Runs the built huespin with args after the program name.
ChildRun run_huespin(const std::vector<std::string> &args);

// Runs huespin so that file permissions bind even when the tests run as
// root: as the unprivileged user 65534 through setpriv, with a copy of the
// binary placed in dir, which is opened up for that user. Empty when there
// is no way to do that here.
std::optional<ChildRun> run_huespin_unprivileged(const TempDir &dir,
                                                 const std::vector<std::string> &args);

// strace's path, or empty when it is not installed (always, on Windows).
std::string find_strace();

// Runs huespin under strace with the given strace options, the trace going
// to trace_file.
ChildRun run_huespin_under_strace(const std::vector<std::string> &strace_options,
                                  const std::vector<std::string> &args,
                                  const std::string &trace_file);

#endif
