// The picture patch: exactly one byte at offset 50 changes, whatever the
// file holds, and the file sees one open, one write, one sync and one close.
#include "picture/colour_patch.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <regex>
#include <sstream>

#ifdef _WIN32
#include <windows.h>
#endif

namespace
{

// Builds a byte string from integers, casting each to char so that values from 128 to 255 keep
// their bit pattern. For example, {0xec, 0x01} gives two bytes, the first of which reads back as
// 236 once it is cast to unsigned.
std::string bytes_from(std::initializer_list<int> values)
{
    std::string bytes;
    for (const int value : values)
        bytes += static_cast<char>(value);
    return bytes;
}

// One table row: the file's whole content before the patch and the colour index to write. The
// NamedRow part supplies the suffix that row_name gives the test.
struct PatchCase : NamedRow {
    std::string before;
    std::uint8_t colour_index;
};

using PatchStartupPicture = testing::TestWithParam<PatchCase>;

TEST_P(PatchStartupPicture, ChangesOnlyTheColourByte)
{
    // Each row gets its own temporary folder, so no row can see a file left by another.
    TempDir dir;
    const std::string picture = dir.file("logo.sys");
    write_file(picture, GetParam().before);
    // The expected bytes are worked out from the starting content alone, so the same check covers
    // files that are bitmaps, files that are not, and files shorter than byte 50.
    const std::string after = patched(GetParam().before, GetParam().colour_index);

    // The outcome must be opened even for the Empty and ShortText rows, so the patch does not
    // require the file to reach byte 50 before writing.
    EXPECT_EQ(patch_startup_picture(picture.c_str(), GetParam().colour_index),
              PatchOutcome::opened);
    EXPECT_TRUE(same_bytes(read_file(picture), after));
    // Running again with the same colour changes nothing further.
    EXPECT_EQ(patch_startup_picture(picture.c_str(), GetParam().colour_index),
              PatchOutcome::opened);
    EXPECT_TRUE(same_bytes(read_file(picture), after));
}

// biClrImportant is tried at 0, with upper bytes set (256 and all ones) and at the startup
// picture's size. Content that is no bitmap comes in lengths of 0, 10, 50, 51 and 300 bytes. A
// 50-byte file ends just before the patched offset, and a 51-byte file just holds it.
INSTANTIATE_TEST_SUITE_P(
    Table, PatchStartupPicture,
    testing::Values(PatchCase{{"ClrImportantZero"}, bitmap(8, 2, 0), 236},
                    // Only the lowest byte of biClrImportant is the tool's.
                    PatchCase{{"ClrImportant256"}, bitmap(8, 2, 256), 236},
                    PatchCase{{"ClrImportantAllOnes"}, bitmap(8, 2, 0xffffffff), 0},
                    PatchCase{{"StartupPictureSize"}, bitmap(320, 400, 0), 123},
                    PatchCase{{"NotABitmap"}, std::string(300, 'x'), 255},
                    PatchCase{{"Empty"}, "", 236}, PatchCase{{"ShortText"}, "not a bmp!", 1},
                    PatchCase{{"FiftyBytes"}, std::string(50, '\x5a'), 2},
                    PatchCase{{"FiftyOneBytes"}, std::string(51, '\x5a'), 3}),
    row_name);

// Pins the byte order. 256 is stored little-endian as 00 01 00 00 at offsets 50 to 53. Writing 236
// (0xec) must replace only the first of those bytes, giving ec 01 00 00, not a whole 32-bit field
// of 236.
TEST(PatchStartupPicture, ClrImportantBytesReadAsExpected)
{
    TempDir dir;
    const std::string picture = dir.file("logo.sys");
    write_file(picture, bitmap(8, 2, 256));
    ASSERT_EQ(patch_startup_picture(picture.c_str(), 236), PatchOutcome::opened);
    EXPECT_TRUE(same_bytes(read_file(picture).substr(50, 4), bytes_from({0xec, 0x01, 0x00, 0x00})));
}

// A missing picture must give open_failed and leave no file behind, so the patch cannot be opening
// with a create flag.
TEST(PatchStartupPicture, MissingFileIsNotCreated)
{
    TempDir dir;
    const std::string missing = dir.file("logo.sys");
    EXPECT_EQ(patch_startup_picture(missing.c_str(), 236), PatchOutcome::open_failed);
    EXPECT_FALSE(path_exists(missing));
}

// The lines of an strace log, with the padding strace puts before results
// taken out, and without the execve line, whose argument list names the
// picture too.
std::vector<std::string> trace_lines(const std::string &trace_file)
{
    // strace pads with a run of spaces before " =" to line results up. Squeezing that run to one
    // space lets lines be compared with exact strings.
    const std::regex padding(" +=");
    std::vector<std::string> lines;
    std::istringstream trace(read_file(trace_file));
    // rfind with start position 0 only asks whether the line begins with "execve(".
    for (std::string line; std::getline(trace, line);)
        if (line.rfind("execve(", 0) != 0)
            lines.push_back(std::regex_replace(line, padding, " ="));
    return lines;
}

// Returns the index of every line that contains path anywhere in it.
std::vector<std::size_t> lines_naming(const std::vector<std::string> &lines,
                                      const std::string &path)
{
    std::vector<std::size_t> found;
    for (std::size_t i = 0; i < lines.size(); ++i)
        if (lines[i].find(path) != std::string::npos)
            found.push_back(i);
    return found;
}

// The trace lines of calls on fd, from the one after its open up to and
// including its close.
std::vector<std::string> calls_on(const std::vector<std::string> &lines, std::size_t open_line,
                                  const std::string &fd)
{
    // Matches a lowercase call name whose first argument is fd, followed by a comma or a closing
    // parenthesis, so fd 3 does not also match fd 30.
    const std::regex on_fd("^[a-z0-9_]+\\(" + fd + "[,)].*");
    std::vector<std::string> calls;
    // Lines on other descriptors are skipped. The first close of fd ends the list, so a later
    // reuse of the same number is not collected.
    for (std::size_t i = open_line + 1; i < lines.size(); ++i) {
        if (!std::regex_match(lines[i], on_fd))
            continue;
        calls.push_back(lines[i]);
        if (lines[i].rfind("close(", 0) == 0)
            break;
    }
    return calls;
}

TEST(PatchStartupPicture, TouchesTheFileWithOneOpenOneWriteOneSyncOneClose)
{
    // Where strace cannot run, the test returns early and checks nothing.
    if (strace_unavailable())
        return;
    TempDir dir;
    const std::string picture = dir.file("logo.sys");
    write_file(picture, bitmap(8, 2, 0));
    const std::string trace_file = dir.file("trace");
    // "OK!\n" on standard output is required before the trace is worth reading.
    const ChildRun run = run_huespin_under_strace({}, {picture}, trace_file);
    ASSERT_EQ(run.out, "OK!\n");

    const std::vector<std::string> lines = trace_lines(trace_file);
    const std::vector<std::size_t> naming_picture = lines_naming(lines, picture);
    // Exactly one line may name the picture, so no other system call in the trace reaches the file
    // by its path.
    ASSERT_EQ(naming_picture.size(), 1U) << read_file(trace_file);

    // Accepts both open and openat with AT_FDCWD. Group 3 captures the flag list and group 4 the
    // returned descriptor.
    const std::regex open_call("^open(at)?\\((AT_FDCWD, )?\"" + picture +
                               "\", ([A-Z_|]+)\\) = ([0-9]+)$");
    std::smatch open;
    ASSERT_TRUE(std::regex_match(lines[naming_picture[0]], open, open_call))
        << lines[naming_picture[0]];
    // Wrapping the flag list in bars lets each flag be found as a whole name, never as part of a
    // longer one.
    const std::string flags = "|" + open[3].str() + "|";
    for (const char *wanted : {"|O_RDWR|", "|O_NOCTTY|"})
        EXPECT_NE(flags.find(wanted), std::string::npos) << flags;
    for (const char *unwanted : {"|O_CREAT|", "|O_TRUNC|", "|O_APPEND|"})
        EXPECT_EQ(flags.find(unwanted), std::string::npos) << flags;

    const std::string fd = open[4].str();
    // This is the whole sequence on the descriptor: one pwrite64 of a single byte, 236 written as
    // strace's octal escape \354, at offset 50; then one fdatasync; then the close. Any extra
    // read, write or seek on the descriptor makes the vectors differ.
    const std::vector<std::string> expected{"pwrite64(" + fd + R"(, "\354", 1, 50) = 1)",
                                            "fdatasync(" + fd + ") = 0", "close(" + fd + ") = 0"};
    EXPECT_EQ(calls_on(lines, naming_picture[0], fd), expected) << read_file(trace_file);
}

#ifdef _WIN32
// Windows' counterpart of the strace injections in huespin/command_test.cpp: the
// patch, linked into this program, meets a failing system call.

BOOL WINAPI write_nothing(HANDLE /*file*/, LPCVOID /*bytes*/, DWORD /*size*/, LPDWORD written,
                          LPOVERLAPPED /*position*/)
{
    *written = 0;
    // TRUE with *written set to 0 means success with nothing written, so only a check of the count
    // catches it. The file stays as it was, which is why its row has byte_written false.
    return TRUE;
}

// Fails with ERROR_IO_DEVICE after the byte has already been handed over, so the file holds the
// patched byte while the outcome must still be write_failed.
BOOL WINAPI fail_flush(HANDLE /*file*/)
{
    SetLastError(ERROR_IO_DEVICE);
    return FALSE;
}

BOOL WINAPI fail_close(HANDLE file)
{
    // The real CloseHandle is fetched from kernel32 through GetProcAddress, bypassing the import
    // the hook replaces, so the handle really is closed.
    static const auto close = reinterpret_cast<decltype(&CloseHandle)>(
        reinterpret_cast<void *>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "CloseHandle")));
    close(file);
    // The handle is closed first so it does not stay open, and only then is failure reported.
    SetLastError(ERROR_IO_DEVICE);
    return FALSE;
}

struct WindowsFaultCase : NamedRow {
    const char *function;
    void *replacement;
    bool byte_written; // whether the write itself went through
};

using WindowsFault = testing::TestWithParam<WindowsFaultCase>;

TEST_P(WindowsFault, IsReportedAsWriteFailed)
{
    TempDir dir;
    const std::string picture = dir.file("logo.sys");
    const std::string original = bitmap(8, 2, 0);
    write_file(picture, original);
    PatchOutcome outcome = PatchOutcome::opened;
    {
        // The hook lives only for this block, so reading the file back and TempDir's cleanup run
        // with the real function.
        const ImportHook hook(GetParam().function, GetParam().replacement);
        outcome = patch_startup_picture(picture.c_str(), 7);
    }
    // Every fault, including a failing close after a good write, must come back as write_failed.
    EXPECT_EQ(outcome, PatchOutcome::write_failed);
    EXPECT_TRUE(
        same_bytes(read_file(picture), GetParam().byte_written ? patched(original, 7) : original));
}

INSTANTIATE_TEST_SUITE_P(
    Table, WindowsFault,
    testing::Values(
        WindowsFaultCase{
            {"WriteWritesNothing"}, "WriteFile", reinterpret_cast<void *>(&write_nothing), false},
        WindowsFaultCase{
            {"FlushFails"}, "FlushFileBuffers", reinterpret_cast<void *>(&fail_flush), true},
        WindowsFaultCase{
            {"CloseFails"}, "CloseHandle", reinterpret_cast<void *>(&fail_close), true}),
    row_name);

#ifdef HUESPIN_TEST_WINDOWS_9X_PATH
// Only Windows 95, 98 and ME set the file pointer before they write.
DWORD WINAPI fail_seek(HANDLE /*file*/, LONG /*distance*/, PLONG /*distance_high*/,
                       DWORD /*method*/)
{
    // INVALID_SET_FILE_POINTER together with a set last error is how SetFilePointer reports
    // failure, because that value alone can also be a valid low half of a position.
    SetLastError(ERROR_SEEK);
    return INVALID_SET_FILE_POINTER;
}

// A separate instantiation, compiled only under HUESPIN_TEST_WINDOWS_9X_PATH, adds a failing
// SetFilePointer. It expects the file untouched, because the failure comes before the write.
INSTANTIATE_TEST_SUITE_P(Windows9x, WindowsFault,
                         testing::Values(WindowsFaultCase{{"SeekFails"},
                                                          "SetFilePointer",
                                                          reinterpret_cast<void *>(&fail_seek),
                                                          false}),
                         row_name);
#endif
#endif

} // namespace
