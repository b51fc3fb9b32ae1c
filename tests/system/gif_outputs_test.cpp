// huespin-preview's GIF as a file: an old GIF is replaced whole, through
// links, with its mode; an output that cannot be written is told; and no
// temporary is left however a run ends.
#include "support/gif_reader.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <filesystem>

#ifndef _WIN32
#include <csignal>

#include <sys/stat.h>
#include <unistd.h>
#endif

namespace
{

// A startup picture that Windows 95 shows, to be kept.
std::string good_picture()
{
    static const std::string picture = startup_picture(236);
    return picture;
}

const std::string no_such_file = ": No such file or directory";

TEST(Output, ThroughAMissingFolderIsNotWrittenElsewhere)
{
    TempDir dir;
    write_file(dir.file("LOGO.SYS"), good_picture());
    RunOptions in_dir;
    in_dir.working_dir = dir.path;
    const ChildRun run = run_preview({"-o", "nodir/../x.gif", "LOGO.SYS"}, in_dir);
#ifdef _WIN32
    // Windows itself takes nodir/.. as the folder it is in.
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_TRUE(path_exists(dir.file("x.gif")));
#else
    EXPECT_EQ(run.exit_code, 2);
    EXPECT_EQ(run.err, line("huespin-preview: cannot write nodir/../x.gif" + no_such_file));
    EXPECT_EQ(folder_entries(dir.path), std::vector<std::string>{"LOGO.SYS"});
#endif
}

TEST(Output, ThatCannotBeWrittenIsReported)
{
    TempDir dir;
    const std::string picture = dir.file("LOGO.SYS");
    write_file(picture, good_picture());
    const std::string nowhere = dir.file("missing folder") + "/LOGO.gif";
    const ChildRun run = run_preview({"-o", nowhere, picture});
    EXPECT_EQ(run.exit_code, 2);
    EXPECT_EQ(run.err.rfind("huespin-preview: cannot write " + nowhere + ": ", 0), 0U) << run.err;
    EXPECT_FALSE(path_exists(nowhere));
    RunOptions unread;
    unread.output_unread = true;
    const ChildRun gone = run_preview({"-o", "-", picture}, unread);
    EXPECT_EQ(gone.exit_code, 2);
    EXPECT_NE(gone.err.find("huespin-preview: cannot write standard output: "), std::string::npos)
        << gone.err;
#ifndef _WIN32
    if (!lacking(!path_exists("/dev/full"), "/dev/full")) {
        const ChildRun full = run_preview({"-o", "/dev/full", picture});
        EXPECT_EQ(full.exit_code, 2);
        EXPECT_EQ(full.err.rfind("huespin-preview: cannot write /dev/full: ", 0), 0U) << full.err;
        // A small GIF through standard output to a full device.
        RunOptions to_full;
        to_full.output = Redirect{"/dev/full", false};
        const ChildRun small = run_preview({"-o", "-", picture}, to_full);
        EXPECT_EQ(small.exit_code, 2);
        // The report has gone to standard error before it.
        EXPECT_NE(small.err.find(line("huespin-preview: cannot write standard output: No space "
                                      "left on device")),
                  std::string::npos)
            << small.err;
    }
#endif
    EXPECT_TRUE(same_bytes(read_file(picture), good_picture()));
    EXPECT_EQ(folder_entries(dir.path), std::vector<std::string>{"LOGO.SYS"});
}

TEST(Output, ReplacesAnOldGifWhole)
{
    TempDir dir;
    const std::string picture = dir.file("LOGO.SYS");
    const std::string gif = dir.file("LOGO.gif");
    write_file(picture, good_picture());
    write_file(gif, std::string(1 << 20, 'x'));
    ASSERT_EQ(run_preview({"-o", gif, picture}).exit_code, 0);
    EXPECT_EQ(play_gif(read_file(gif), {}).error, "");
    EXPECT_EQ(folder_entries(dir.path), (std::vector<std::string>{"LOGO.SYS", "LOGO.gif"}));
    const ChildRun to_stdout = run_preview({"-o", "-", picture});
    EXPECT_EQ(to_stdout.exit_code, 0);
    EXPECT_TRUE(to_stdout.out == read_file(gif)) << "the GIF on standard output differs";
    // The report then goes to standard error, out of the GIF's way.
    EXPECT_NE(to_stdout.err.find(line("gif: standard output, 20 frames of 640 x 480, " +
                                      std::to_string(to_stdout.out.size()) + " bytes")),
              std::string::npos)
        << to_stdout.err;
#ifndef _WIN32
    // So it does when the GIF is named by a path that is standard output.
    write_file(dir.file("stdout.gif"), "");
    RunOptions to_file;
    to_file.output = Redirect{dir.file("stdout.gif"), false};
    const ChildRun through_path = run_preview({"-o", "/dev/stdout", picture}, to_file);
    EXPECT_EQ(through_path.exit_code, 0) << through_path.err;
    EXPECT_TRUE(read_file(dir.file("stdout.gif")) == read_file(gif));
    EXPECT_NE(through_path.err.find(line("gif: /dev/stdout, 20 frames of 640 x 480, " +
                                         std::to_string(to_stdout.out.size()) + " bytes")),
              std::string::npos)
        << through_path.err;
#endif
}

// A name as long as a file system allows: the temporary beside it needs
// a short name of its own.
TEST(Output, LongestNameIsWritten)
{
    TempDir dir;
    const std::string picture = dir.file("LOGO.SYS");
    write_file(picture, good_picture());
    const std::string gif = dir.file(std::string(251, 'g') + ".gif");
    const ChildRun run = run_preview({"-o", gif, picture});
    EXPECT_EQ(run.exit_code, 0) << run.err;
    EXPECT_EQ(play_gif(read_file(gif), {}).error, "");
}

#ifndef _WIN32
mode_t mode_of(const std::string &path)
{
    struct stat status {
    };
    EXPECT_EQ(stat(path.c_str(), &status), 0);
    return status.st_mode & 07777;
}

TEST(Output, KeepsTheModeOfTheFileItReplaces)
{
    TempDir dir;
    const std::string picture = dir.file("LOGO.SYS");
    write_file(picture, good_picture());
    const std::string old_gif = dir.file("old.gif");
    write_file(old_gif, "old");
    ASSERT_EQ(chmod(old_gif.c_str(), 0600), 0);
    RunOptions umask_027;
    umask_027.before_start = [] { umask(027); };

    EXPECT_EQ(run_preview({"-o", old_gif, picture}, umask_027).exit_code, 0);
    EXPECT_EQ(mode_of(old_gif), 0600U);
    const std::string new_gif = dir.file("new.gif");
    EXPECT_EQ(run_preview({"-o", new_gif, picture}, umask_027).exit_code, 0);
    EXPECT_EQ(mode_of(new_gif), 0640U);
}

// The link stays; the file it leads to gets the GIF.
TEST(Output, ThroughASymbolicLinkReplacesWhatItLeadsTo)
{
    namespace fs = std::filesystem;
    TempDir dir;
    const std::string picture = dir.file("LOGO.SYS");
    write_file(picture, good_picture());
    fs::create_directory(dir.file("gifs"));
    write_file(dir.file("gifs/old.gif"), "old");
    fs::create_symlink("gifs/old.gif", dir.file("link.gif"));
    fs::create_symlink("gifs/new.gif", dir.file("dangling.gif"));

    EXPECT_EQ(run_preview({"-o", dir.file("link.gif"), picture}).exit_code, 0);
    EXPECT_TRUE(fs::is_symlink(dir.file("link.gif")));
    EXPECT_EQ(play_gif(read_file(dir.file("gifs/old.gif")), {}).error, "");
    EXPECT_EQ(run_preview({"-o", dir.file("dangling.gif"), picture}).exit_code, 0);
    EXPECT_TRUE(fs::is_symlink(dir.file("dangling.gif")));
    EXPECT_EQ(play_gif(read_file(dir.file("gifs/new.gif")), {}).error, "");
    EXPECT_EQ(folder_entries(dir.file("gifs")), (std::vector<std::string>{"new.gif", "old.gif"}));
}

// Temporary files left by runs that were killed take names this run
// would try first; it picks others and leaves theirs alone.
TEST(Output, LeftoverTemporaryFilesDoNotStopARun)
{
    TempDir dir;
    const std::string picture = dir.file("LOGO.SYS");
    write_file(picture, good_picture());
    const std::string folder = dir.path;
    RunOptions leftovers;
    leftovers.before_start = [folder] {
        for (int attempt = 0; attempt < 3; ++attempt)
            write_file(folder + "/.huespin-" + std::to_string(getpid()) + "-" +
                           std::to_string(attempt),
                       "left over");
    };
    const ChildRun run = run_preview({"-o", dir.file("LOGO.gif"), picture}, leftovers);
    EXPECT_EQ(run.exit_code, 0) << run.err;
    EXPECT_EQ(play_gif(read_file(dir.file("LOGO.gif")), {}).error, "");
    EXPECT_EQ(folder_entries(dir.path).size(), 5U);
}

struct InterruptedCase : NamedRow {
    std::vector<std::string> runner; // the program the preview runs under, with its options
    int signal;                      // what ends the run, if anything
    std::string error;               // how the message ends, if it fails
};

using Interrupted = testing::TestWithParam<InterruptedCase>;

// The old GIF stays whole and no temporary is left, however the run ends.
TEST_P(Interrupted, LeavesTheOldGifAndNoTemporary)
{
    const std::string runner = GetParam().runner.front();
    if (runner == "strace" ? strace_unavailable() : lacking(find_program(runner).empty(), runner))
        return;
    TempDir dir;
    const std::string picture = dir.file("LOGO.SYS");
    const std::string gif = dir.file("LOGO.gif");
    write_file(picture, good_picture());
    write_file(gif, "old");
    std::vector<std::string> argv = GetParam().runner;
    argv.front() = find_program(runner);
    for (const auto &arg : {preview_binary(), std::string("-o"), gif, picture})
        argv.push_back(arg);
    const ChildRun run = run_program(argv);
    if (GetParam().signal != 0) {
        EXPECT_EQ(run.signal, GetParam().signal) << run.err;
    } else {
        EXPECT_EQ(run.exit_code, 2);
        EXPECT_EQ(run.err, line("huespin-preview: cannot write " + gif + ": " + GetParam().error));
    }
    EXPECT_TRUE(same_bytes(read_file(gif), "old"));
    EXPECT_EQ(folder_entries(dir.path), (std::vector<std::string>{"LOGO.SYS", "LOGO.gif"}));
}

// strace, with LeakSanitizer kept off, as it cannot run under a tracer.
InterruptedCase traced(const std::string &name, const std::string &injection, int signal,
                       const std::string &error)
{
    return {{name},
            {"strace", "-qq", "-o", "/dev/null", "-E", "ASAN_OPTIONS=detect_leaks=0", "-e",
             "inject=" + injection},
            signal,
            error};
}

INSTANTIATE_TEST_SUITE_P(
    Table, Interrupted,
    testing::Values(
        traced("RenameFails", "rename,renameat,renameat2:error=EIO", 0, "Input/output error"),
        traced("SyncFails", "fsync:error=EIO", 0, "Input/output error"),
        // The GIF is larger than the limit, the report is not.
        InterruptedCase{{"FileSizeLimit"}, {"prlimit", "--fsize=1000"}, 0, "File too large"},
        traced("Interrupt", "fsync:signal=SIGINT", SIGINT, ""),
        traced("Terminate", "fsync:signal=SIGTERM", SIGTERM, ""),
        traced("HangUp", "fsync:signal=SIGHUP", SIGHUP, "")),
    row_name);
#endif

} // namespace
