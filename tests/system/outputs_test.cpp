// The outputs of huespin-convert and huespin-preview as their users see
// them: a file its user could not write is refused and left whole, and a
// signal that ends a run leaves no temporary behind.
#include "support/converter_runs.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <filesystem>

#ifndef _WIN32
#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace
{

namespace fs = std::filesystem;

struct ReadOnlyCase : NamedRow {
    std::string program;           // the built program's file name
    std::string input;             // what it reads: a picture, or a startup picture
    std::vector<std::string> args; // TARGET, NEW and INPUT filled in
};

// The program's command line, the target, a new file beside it and the
// input filled in.
std::vector<std::string> command_line(const ReadOnlyCase &row, const std::string &target,
                                      const std::string &input)
{
    std::vector<std::string> argv{built_file(row.program)};
    for (const std::string &arg : row.args) {
        if (arg == "TARGET")
            argv.push_back(target);
        else if (arg == "NEW")
            argv.push_back(fs::u8path(target).replace_filename("new").u8string());
        else
            argv.push_back(arg == "INPUT" ? input : arg);
    }
    return argv;
}

using ReadOnlyTarget = testing::TestWithParam<ReadOnlyCase>;

// A file its user could not write is refused as huespin refuses it, and
// neither it nor a hard link to it changes; the same user replaces a
// writable file beside it, so the refusal comes from the file alone.
TEST_P(ReadOnlyTarget, IsRefusedAndLeftWhole)
{
    const ReadOnlyCase &row = GetParam();
    TempDir dir;
    const std::string input = dir.file("input");
    write_file(input, row.input == "picture" ? small_png() : startup_picture(236));
    const std::string folder = dir.file("out");
    fs::create_directory(fs::u8path(folder));
    fs::permissions(fs::u8path(folder), fs::perms::all);
    const std::string writable = folder + "/writable";
    const std::string read_only = folder + "/read-only";
    const std::string old = "old bytes";
    write_file(writable, old);
    write_file(read_only, old);
    make_read_only(read_only);
#ifndef _WIN32
    // Owned by the user the programs run as, so only the mode refuses it.
    for (const std::string &file : {writable, read_only})
        ASSERT_EQ(chown(file.c_str(), 65534, 65534), 0);
    fs::create_hard_link(read_only, folder + "/link");
#endif
    const std::vector<std::string> before = folder_entries(folder);
    const auto refused = run_unprivileged(dir, command_line(row, read_only, input));
    if (lacking(!refused, "a way to run as a user whom a read-only file binds (setpriv, when "
                          "the tests or Wine run as root)"))
        return;
    EXPECT_EQ(refused->exit_code, 2);
    const std::string program = fs::u8path(row.program).stem().u8string();
    const std::string message = program + ": cannot write " + read_only + ": ";
    EXPECT_EQ(refused->err.rfind(message, 0), 0U) << refused->err;
#ifndef _WIN32
    EXPECT_EQ(refused->err, line(message + "Permission denied"));
    EXPECT_EQ(read_file(folder + "/link"), old);
#endif
    EXPECT_EQ(refused->out, "");
    EXPECT_EQ(read_file(read_only), old);
    EXPECT_EQ(folder_entries(folder), before);

    const auto control = run_unprivileged(dir, command_line(row, writable, input));
    ASSERT_TRUE(control);
    EXPECT_EQ(control->exit_code, 0) << control->err;
    EXPECT_NE(read_file(writable), old);
}

INSTANTIATE_TEST_SUITE_P(Table, ReadOnlyTarget,
                         testing::Values(ReadOnlyCase{{"ConvertedPicture"},
                                                      HUESPIN_CONVERT_BINARY_NAME,
                                                      "picture",
                                                      {"-o", "TARGET", "INPUT"}},
                                         ReadOnlyCase{{"ConvertersGif"},
                                                      HUESPIN_CONVERT_BINARY_NAME,
                                                      "picture",
                                                      {"-o", "NEW", "-g", "TARGET", "INPUT"}},
                                         ReadOnlyCase{{"PreviewsGif"},
                                                      HUESPIN_PREVIEW_BINARY_NAME,
                                                      "startup picture",
                                                      {"-o", "TARGET", "INPUT"}}),
                         row_name);

#ifndef _WIN32
// Root may write any file, as it may with huespin: the file is replaced,
// and its owner, group and mode stay.
TEST(ReadOnlyTarget, IsReplacedForRootKeepingItsOwner)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "only root may write a read-only file";
    TempDir dir;
    write_file(dir.file("photo.png"), small_png());
    const std::string target = dir.file("LOGO.SYS");
    write_file(target, "old bytes");
    ASSERT_EQ(chown(target.c_str(), 65534, 65534), 0);
    ASSERT_EQ(chmod(target.c_str(), 0444), 0);
    const ChildRun run = run_convert({"-o", target, dir.file("photo.png")});
    EXPECT_EQ(run.exit_code, 0) << run.err;
    struct stat status {
    };
    ASSERT_EQ(stat(target.c_str(), &status), 0);
    EXPECT_EQ(status.st_size, 129078);
    EXPECT_EQ(status.st_uid, 65534U);
    EXPECT_EQ(status.st_gid, 65534U);
    EXPECT_EQ(status.st_mode & 07777, 0444U);
}

// huespin-convert run with args in dir, under strace injecting injection.
ChildRun traced_convert(const std::string &injection, const std::vector<std::string> &args,
                        const TempDir &dir)
{
    const std::vector<std::string> argv = traced_convert_command(injection, args);
    RunOptions options;
    options.working_dir = dir.path;
    // Signals that dump core dump none here.
    options.before_start = [] {
        const rlimit none{0, 0};
        (void)setrlimit(RLIMIT_CORE, &none);
    };
    return run_program(argv, options);
}

struct EndingSignalCase : NamedRow {
    int signal;
    bool handled_by_sanitizers = false;
};

using EndingSignal = testing::TestWithParam<EndingSignalCase>;

// Each signal that ends a run by default arrives while both outputs'
// temporaries exist: the run still ends by it, and the old startup
// picture stays, with nothing beside it.
TEST_P(EndingSignal, EndsTheRunLeavingNoTemporary)
{
#ifdef HUESPIN_SANITIZED
    if (GetParam().handled_by_sanitizers)
        GTEST_SKIP() << "AddressSanitizer reports this signal itself; the unsanitized build runs "
                        "this test";
#endif
    if (strace_unavailable())
        return;
    TempDir dir;
    write_file(dir.file("photo.png"), small_png());
    write_file(dir.file("out.sys"), "old bytes");
    const ChildRun run =
        traced_convert("fsync:signal=" + std::to_string(GetParam().signal) + ":when=1",
                       {"-o", "out.sys", "-g", "out.gif", "photo.png"}, dir);
    EXPECT_EQ(run.signal, GetParam().signal) << run.err;
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(read_file(dir.file("out.sys")), "old bytes");
    EXPECT_EQ(folder_entries(dir.path), (std::vector<std::string>{"out.sys", "photo.png"}));
}

std::vector<EndingSignalCase> ending_signals()
{
    std::vector<EndingSignalCase> rows{
        {{"Quit"}, SIGQUIT},           {{"Alarm"}, SIGALRM},
        {{"User1"}, SIGUSR1},          {{"User2"}, SIGUSR2},
        {{"VirtualAlarm"}, SIGVTALRM}, {{"Profiling"}, SIGPROF},
        {{"CpuTimeLimit"}, SIGXCPU},   {{"Poll"}, SIGIO},
        {{"BadSystemCall"}, SIGSYS},   {{"Trap"}, SIGTRAP},
        {{"Abort"}, SIGABRT},          {{"RealTimeFirst"}, SIGRTMIN},
        {{"RealTimeLast"}, SIGRTMAX},  {{"Segfault"}, SIGSEGV, true},
        {{"BusError"}, SIGBUS, true},  {{"FloatingPoint"}, SIGFPE, true},
        {{"Illegal"}, SIGILL, true},
    };
#ifdef SIGPWR
    rows.push_back({{"Power"}, SIGPWR});
#endif
#ifdef SIGSTKFLT
    rows.push_back({{"StackFault"}, SIGSTKFLT});
#endif
    return rows;
}

INSTANTIATE_TEST_SUITE_P(Table, EndingSignal, testing::ValuesIn(ending_signals()), row_name);

// SIGPIPE is ignored, so that a write to a reader gone away fails and is
// told: it ends nothing, and the run finishes.
TEST(EndingSignal, BrokenPipeIsIgnored)
{
    if (strace_unavailable())
        return;
    TempDir dir;
    write_file(dir.file("photo.png"), small_png());
    const ChildRun run = traced_convert("fsync:signal=SIGPIPE:when=1",
                                        {"-o", "out.sys", "-g", "out.gif", "photo.png"}, dir);
    EXPECT_EQ(run.exit_code, 0) << run.err;
    EXPECT_EQ(read_file(dir.file("out.sys")).size(), 129078U);
    EXPECT_EQ(folder_entries(dir.path),
              (std::vector<std::string>{"out.gif", "out.sys", "photo.png"}));
}

#endif

} // namespace
