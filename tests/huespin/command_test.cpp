// huespin as a user meets it: the built binary's output, exit status and
// effect on the picture for every kind of run, and for what disks, pipes,
// limits, terminals and Windows names throw at it.
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#ifdef _WIN32
#include "system/wide_text.h"

#include <windows.h>
#else
#include <cstdlib>

#include <fcntl.h>
#include <sys/stat.h>
#endif

namespace
{

const std::string usage = line(" Huespin v1.0") + line(" !!THIS PRG TAMPERS WITH YOUR LOGO.SYS!!") +
                          line(" Enables color animation on a w95 startup picture (logo.sys).") +
                          line(" Needs to know where logo.sys is located, and (optional)") +
                          line(" first color (of 256 possible) to be animated (236 default)") +
                          line(R"( ex. "huespin c:\logo.sys 123" )") + line("") +
                          line("Written by:") + line(" The huespin developers.");

void expect_printed(const ChildRun &run, const std::string &out)
{
    EXPECT_EQ(run.out, out);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.exit_code, 0);
}

TEST(Usage, WrongArgumentCountPrintsUsageAndTouchesNothing)
{
    TempDir dir;
    const std::string picture = dir.file("logo.sys");
    const std::string original = bitmap(8, 2, 0);
    write_file(picture, original);
    const std::vector<std::vector<std::string>> calls{
        {}, {picture, "1", "2"}, {picture, "123", picture}, {picture, "1", "2", "3"}};
    for (const auto &args : calls) {
        SCOPED_TRACE(testing::Message() << args.size() << " arguments");
        expect_printed(run_huespin(args), usage);
        EXPECT_TRUE(same_bytes(read_file(picture), original));
    }
}

struct AcceptedCase {
    std::vector<std::string> colour; // empty: the default
    std::uint8_t written;
};

void PrintTo(const AcceptedCase &row, std::ostream *out)
{
    *out << testing::PrintToString(row.colour);
}

using AcceptedColour = testing::TestWithParam<AcceptedCase>;

TEST_P(AcceptedColour, WritesTheByteAndSaysOk)
{
    TempDir dir;
    const std::string picture = dir.file("LOGO.SYS");
    const std::string original = bitmap(320, 400, 0);
    write_file(picture, original);
    std::vector<std::string> args{picture};
    args.insert(args.end(), GetParam().colour.begin(), GetParam().colour.end());

    expect_printed(run_huespin(args), line("OK!"));
    EXPECT_TRUE(same_bytes(read_file(picture), patched(original, GetParam().written)));
}

INSTANTIATE_TEST_SUITE_P(Table, AcceptedColour,
                         testing::Values(AcceptedCase{{}, 236}, AcceptedCase{{"0"}, 0},
                                         AcceptedCase{{"255"}, 255}, AcceptedCase{{"123"}, 123},
                                         AcceptedCase{{"0000000000236"}, 236}));

struct RefusedCase {
    std::string colour;
    std::string printed;
};

void PrintTo(const RefusedCase &row, std::ostream *out)
{
    *out << testing::PrintToString(row.colour);
}

using RefusedColour = testing::TestWithParam<RefusedCase>;

TEST_P(RefusedColour, PrintsItsMessageAndNeverOpensThePicture)
{
    TempDir dir;
    const std::string picture = dir.file("logo.sys");
    const std::string original = bitmap(8, 2, 0);
    write_file(picture, original);
    const std::string missing = dir.file("missing.sys");

    expect_printed(run_huespin({picture, GetParam().colour}), GetParam().printed);
    EXPECT_TRUE(same_bytes(read_file(picture), original));
    // Against a missing picture only the colour is complained about, and
    // no file appears.
    expect_printed(run_huespin({missing, GetParam().colour}), GetParam().printed);
    EXPECT_FALSE(path_exists(missing));
}

const std::string too_large_message = line("Number must be less than 256!");

RefusedCase not_correct(const std::string &colour)
{
    return {colour, line(colour + " Was not correct.")};
}

INSTANTIATE_TEST_SUITE_P(Table, RefusedColour,
                         testing::Values(RefusedCase{"256", too_large_message},
                                         RefusedCase{"99999999999999999999", too_large_message},
                                         RefusedCase{"18446744073709551852", too_large_message},
                                         not_correct("12a"), not_correct("-1"), not_correct("+5"),
                                         not_correct("1.5"), not_correct(" 7"), not_correct(""),
                                         // Superscript 2 is no ASCII digit, whatever a code
                                         // page would make of it.
                                         not_correct("\xc2\xb2"),
                                         // Echoed as given: only the message's own line
                                         // end is CR LF on Windows.
                                         not_correct("1\n2"), not_correct("1\r\n2")));

// Full-width 12 and Arabic-Indic 12, which no single-byte ANSI code page
// holds: on Windows 95, 98 and ME no one types them; elsewhere they come
// as they are, in UTF-16 on Windows, and are no ASCII digits either.
#ifndef HUESPIN_TEST_WINDOWS_9X_PATH
INSTANTIATE_TEST_SUITE_P(OtherScripts, RefusedColour,
                         testing::Values(not_correct("\xef\xbc\x91\xef\xbc\x92"),
                                         not_correct("\xd9\xa1\xd9\xa2")));
#endif

#ifndef _WIN32
// Arguments on POSIX systems are bytes and come back as such; Windows passes
// only UTF-16, which cannot carry these.
INSTANTIATE_TEST_SUITE_P(NotUtf8, RefusedColour, testing::Values(not_correct("\xff\xfe")));
#endif

// Names with blanks, outside any one code page, and, on POSIX systems, not
// even UTF-8. Windows 95, 98 and ME name files in the ANSI code page alone.
std::vector<std::string> unusual_names()
{
    std::vector<std::string> names{"logo with blanks.sys", "ünïcödé.sys"};
    if (!windows_9x_path)
        names.emplace_back("日本語.sys");
#ifndef _WIN32
    names.emplace_back("not utf-8 \xe9.sys");
#endif
    return names;
}

TEST(UnusualName, IsOpenedAndEchoedExactly)
{
    TempDir dir;
    const std::string original = bitmap(8, 2, 0);
    for (const auto &name : unusual_names()) {
        SCOPED_TRACE(testing::PrintToString(name));
        const std::string picture = dir.file(name);
        write_file(picture, original);
        expect_printed(run_huespin({picture, "7"}), line("OK!"));
        EXPECT_TRUE(same_bytes(read_file(picture), patched(original, 7)));

        const std::string missing = dir.file("missing " + name);
        expect_printed(run_huespin({missing, "7"}), line("Failed to open " + missing));
        EXPECT_FALSE(path_exists(missing));
    }
}

TEST(OpenFailure, PathIsEchoedAsGiven)
{
    TempDir dir;
    // A line break in a path is printed raw; on Windows only the message's
    // own line end is CR LF.
    for (const std::string &path : {dir.path, std::string(), dir.file("line\nbreak.sys"),
                                    dir.file("carriage\r\nreturn.sys")}) {
        SCOPED_TRACE(testing::PrintToString(path));
        expect_printed(run_huespin({path, "7"}), line("Failed to open " + path));
    }
}

TEST(OpenFailure, ReadOnlyPictureIsLeftAlone)
{
    TempDir dir;
    const std::string original = bitmap(8, 2, 0);
    const std::string writable = dir.file("writable.sys");
    const std::string read_only = dir.file("read-only.sys");
    write_file(writable, original);
    write_file(read_only, original);
    std::filesystem::permissions(std::filesystem::u8path(writable), std::filesystem::perms::all);
    make_read_only(read_only);

    const auto control = run_huespin_unprivileged(dir, {writable, "7"});
    if (lacking(!control, "a way to keep huespin from writing a read-only file (setpriv, when "
                          "the tests or Wine run as root)"))
        return;
    // The same user can patch a writable file in the same folder, so the
    // failure below comes from the file's own permissions.
    expect_printed(*control, line("OK!"));
    expect_printed(*run_huespin_unprivileged(dir, {read_only, "7"}),
                   line("Failed to open " + read_only));
    EXPECT_TRUE(same_bytes(read_file(read_only), original));
}

#ifndef _WIN32
// Windows has no write-only permission; HeldOpen.ReadingNotShared shows
// there that the open asks for reading.
TEST(OpenFailure, WriteOnlyPictureIsLeftAlone)
{
    TempDir dir;
    const std::string original = bitmap(8, 2, 0);
    const std::string readable = dir.file("read-write.sys");
    const std::string write_only = dir.file("write-only.sys");
    write_file(readable, original);
    write_file(write_only, original);
    ASSERT_EQ(chmod(readable.c_str(), 0666), 0);
    ASSERT_EQ(chmod(write_only.c_str(), 0222), 0);

    const auto control = run_huespin_unprivileged(dir, {readable, "7"});
    if (lacking(!control, "setpriv, to run huespin as a user whom permissions bind"))
        return;
    // The same user can patch a file it may also read, so the failure
    // below comes from the open asking for reading as well as writing.
    expect_printed(*control, line("OK!"));
    expect_printed(*run_huespin_unprivileged(dir, {write_only, "7"}),
                   line("Failed to open " + write_only));
    ASSERT_EQ(chmod(write_only.c_str(), 0644), 0);
    EXPECT_TRUE(same_bytes(read_file(write_only), original));
}
#endif

// Windows 95, 98 and ME cannot name such a file at all: the name opens the
// device, or nothing, and the device gets no byte.
void expect_no_patch(const ChildRun &run, const std::string &name)
{
    EXPECT_TRUE(run.out == line("Failed to open " + name) ||
                run.out == line("Failed to write " + name))
        << run.out;
    EXPECT_EQ(run.exit_code, 0);
}

// Windows takes these names as devices, in whatever folder they stand.
// A file that has one is still the file patched, named from its folder or
// by its full path; with no such file no device is opened in its place.
TEST(DeviceName, FileOfThatNameIsPatched)
{
    TempDir dir;
    const std::string original = bitmap(8, 2, 0);
    RunOptions in_dir;
    in_dir.working_dir = dir.path;
    if (windows_9x_path) {
        for (const std::string name : {"aux.sys", "nul.sys", "NUL"}) {
            SCOPED_TRACE(name);
            if (name != "NUL")
                write_file(dir.file(name), original);
            expect_no_patch(run_huespin({name, "7"}, in_dir), name);
            EXPECT_TRUE(name == "NUL" || same_bytes(read_file(dir.file(name)), original));
        }
        return;
    }
    for (const std::string name : {"aux.sys", "nul.sys", "com1.sys", "CON"}) {
        SCOPED_TRACE(name);
        write_file(dir.file(name), original);
        expect_printed(run_huespin({name, "7"}, in_dir), line("OK!"));
        EXPECT_TRUE(same_bytes(read_file(dir.file(name)), patched(original, 7)));
        expect_printed(run_huespin({dir.file(name), "8"}), line("OK!"));
        EXPECT_TRUE(same_bytes(read_file(dir.file(name)), patched(original, 8)));
    }
    for (const std::string name : {"lpt1.sys", "NUL"}) {
        SCOPED_TRACE(name);
        expect_printed(run_huespin({name, "7"}, in_dir), line("Failed to open " + name));
        EXPECT_FALSE(path_exists(dir.file(name)));
    }
}

TEST(WriteFailure, FullDeviceIsReported)
{
#ifdef _WIN32
    GTEST_SKIP() << "Windows has no /dev/full";
#else
    if (lacking(!path_exists("/dev/full"), "/dev/full"))
        return;
    expect_printed(run_huespin({"/dev/full"}), line("Failed to write /dev/full"));
#endif
}

#ifdef _WIN32
// Windows' counterpart of a FIFO: a pipe would take the byte as data.
TEST(WriteFailure, NamedPipeGetsNoByte)
{
    const std::wstring name =
        L"\\\\.\\pipe\\huespin-test-" + std::to_wstring(GetCurrentProcessId());
    const HANDLE pipe = CreateNamedPipeW(name.c_str(), PIPE_ACCESS_DUPLEX, PIPE_TYPE_BYTE, 1, 4096,
                                         4096, 0, nullptr);
    ASSERT_NE(pipe, INVALID_HANDLE_VALUE);
    const std::string path = utf8_from_wide(name);
    expect_printed(run_huespin({path, "7"}), line("Failed to write " + path));
    // Once huespin has let go the pipe is broken and the peek fails, which
    // leaves nothing waiting; a byte written would still be there.
    DWORD waiting = 0;
    (void)PeekNamedPipe(pipe, nullptr, 0, nullptr, &waiting, nullptr);
    EXPECT_EQ(waiting, 0U) << "the pipe got the byte";
    CloseHandle(pipe);
}

struct HeldOpenCase : NamedRow {
    DWORD access;     // what the other program opened the picture for
    DWORD share;      // and what it lets others do meanwhile
    bool opens;       // on Windows NT and later
    bool opens_on_9x; // on the path of Windows 95, 98 and ME, which knows no share-delete
};

using HeldOpen = testing::TestWithParam<HeldOpenCase>;

// huespin shares the picture for everything, so it opens whenever the
// other program lets it read and write. Windows 95, 98 and ME know no
// sharing for deletion, so there a program that holds the picture open
// for deleting keeps huespin out.
TEST_P(HeldOpen, OpensWhenTheOtherProgramShares)
{
    TempDir dir;
    const std::string picture = dir.file("logo.sys");
    const std::string original = bitmap(8, 2, 0);
    write_file(picture, original);
    const HANDLE held = CreateFileW(wide_from_utf8(picture).c_str(), GetParam().access,
                                    GetParam().share, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    const ChildRun run = run_huespin({picture, "7"});
    CloseHandle(held);
    if (windows_9x_path ? GetParam().opens_on_9x : GetParam().opens) {
        expect_printed(run, line("OK!"));
        EXPECT_TRUE(same_bytes(read_file(picture), patched(original, 7)));
    } else {
        expect_printed(run, line("Failed to open " + picture));
        EXPECT_TRUE(same_bytes(read_file(picture), original));
    }
}

constexpr DWORD share_all = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

INSTANTIATE_TEST_SUITE_P(
    Table, HeldOpen,
    testing::Values(
        HeldOpenCase{
            {"SharedForAll"}, GENERIC_READ | GENERIC_WRITE | DELETE, share_all, true, false},
        HeldOpenCase{{"SharedForReadingAndWriting"},
                     GENERIC_READ | GENERIC_WRITE,
                     FILE_SHARE_READ | FILE_SHARE_WRITE,
                     true,
                     true},
        HeldOpenCase{
            {"ReadingNotShared"}, GENERIC_READ, FILE_SHARE_WRITE | FILE_SHARE_DELETE, false, false},
        HeldOpenCase{
            {"WritingNotShared"}, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, false, false}),
    row_name);
#endif

TEST(WriteFailure, FifoIsReportedWithoutWaitingForAReader)
{
#ifdef _WIN32
    GTEST_SKIP() << "Windows has no FIFOs in its file system";
#else
    TempDir dir;
    const std::string fifo = dir.file("logo.sys");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const ChildRun run = run_huespin({fifo, "7"});
    EXPECT_EQ(run.signal, 0) << "huespin hung on the FIFO and was killed";
    expect_printed(run, line("Failed to write " + fifo));
#endif
}

// With no one left to read standard output, the message is lost; the
// patch and the exit status are not.
TEST(OutputUnread, RunEndsAsUsual)
{
    TempDir dir;
    const std::string picture = dir.file("logo.sys");
    const std::string original = bitmap(8, 2, 0);
    write_file(picture, original);
    RunOptions unread;
    unread.output_unread = true;
    for (const auto &args : {std::vector<std::string>{picture, "7"}, std::vector<std::string>{}}) {
        SCOPED_TRACE(testing::Message() << args.size() << " arguments");
        const ChildRun run = run_huespin(args, unread);
        EXPECT_EQ(run.signal, 0);
        EXPECT_EQ(run.exit_code, 0);
        EXPECT_EQ(run.err, "");
    }
    EXPECT_TRUE(same_bytes(read_file(picture), patched(original, 7)));
}

#ifndef _WIN32
struct FileSizeLimitCase : NamedRow {
    std::string limit; // bytes, as prlimit takes it
    std::string picture;
};

using FileSizeLimit = testing::TestWithParam<FileSizeLimitCase>;

// A write past the limit raises SIGXFSZ, whose default is to end the
// process with nothing said.
TEST_P(FileSizeLimit, IsReportedAsFailedWrite)
{
    if (lacking(find_program("prlimit").empty(), "prlimit"))
        return;
    TempDir dir;
    const std::string picture = dir.file("logo.sys");
    write_file(picture, GetParam().picture);
    const ChildRun run =
        run_program({"prlimit", "--fsize=" + GetParam().limit, huespin_binary(), picture, "7"});
    EXPECT_EQ(run.signal, 0);
    expect_printed(run, line("Failed to write " + picture));
    EXPECT_TRUE(same_bytes(read_file(picture), GetParam().picture));
}

INSTANTIATE_TEST_SUITE_P(Table, FileSizeLimit,
                         testing::Values(FileSizeLimitCase{{"NoWritesAtAll"}, "0", bitmap(8, 2, 0)},
                                         FileSizeLimitCase{
                                             {"NoGrowthPastTheOffset"}, "50", "short file"}),
                         row_name);

bool appears_within(const std::string &path, std::chrono::seconds limit)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!path_exists(path)) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

// A session leader with no controlling terminal that opens a terminal
// takes it as its controlling terminal, unless the open says O_NOCTTY; as
// it exits, every other process in its group is then hung up. Here huespin
// is such a leader, with a companion in its group that leaves a mark once
// huespin has gone, unless the hangup ended it first.
TEST(Terminal, NamedAsThePictureIsNotTakenOver)
{
    if (lacking(find_program("setsid").empty(), "setsid"))
        return;
    const int terminal = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_NE(terminal, -1);
    ASSERT_EQ(grantpt(terminal), 0);
    ASSERT_EQ(unlockpt(terminal), 0);
    const std::string pts = ptsname(terminal);
    TempDir dir;
    const std::string mark = dir.file("companion survived");
    // The companion's exec lets go of the output pipes for good, so the run
    // ends when huespin does.
    const std::string script = R"(( exec </dev/null >/dev/null 2>&1)"
                               R"(; while kill -0 $$; do sleep 0.01; done; : >"$2" ) &)"
                               R"( exec "$0" "$1")";
    const ChildRun run = run_program({"setsid", "sh", "-c", script, huespin_binary(), pts, mark});
    expect_printed(run, line("Failed to write " + pts));
    EXPECT_TRUE(appears_within(mark, std::chrono::seconds(5)))
        << "huespin took " << pts << " as its controlling terminal and hung up its group";
    close(terminal);
}
#endif

struct InjectedCase : NamedRow {
    std::string injection; // strace's -e inject= argument
    bool byte_written;     // whether the write itself went through
};

using InjectedError = testing::TestWithParam<InjectedCase>;

TEST_P(InjectedError, IsReportedAsFailedWrite)
{
    if (strace_unavailable())
        return;
    TempDir dir;
    const std::string picture = dir.file("logo.sys");
    const std::string original = bitmap(8, 2, 0);
    write_file(picture, original);
    // -P limits the failure to calls on the picture, whatever else the
    // process does at start-up.
    const ChildRun run = run_huespin_under_strace(
        {"-P", picture, "-e", "inject=" + GetParam().injection}, {picture, "7"}, dir.file("trace"));
    expect_printed(run, line("Failed to write " + picture));
    EXPECT_TRUE(
        same_bytes(read_file(picture), GetParam().byte_written ? patched(original, 7) : original));
}

INSTANTIATE_TEST_SUITE_P(Table, InjectedError,
                         testing::Values(InjectedCase{{"WriteFails"}, "pwrite64:error=EIO", false},
                                         InjectedCase{
                                             {"WriteWritesNothing"}, "pwrite64:retval=0", false},
                                         // The page cache took the byte; the storage did not.
                                         InjectedCase{{"SyncFails"}, "fdatasync:error=EIO", true},
                                         InjectedCase{{"CloseFails"}, "close:error=EIO", true}),
                         row_name);

} // namespace
