// huespin-convert's standard streams and its last steps when the system
// slips: the report gives way to a GIF on standard output by any name, a
// failed sync of the folder fails the run, a closed standard error takes
// no message into an output, and a picture moved into the target's place
// while the output is written is kept.
#include "support/converter_runs.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#ifndef _WIN32
#include <array>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace
{

#ifndef _WIN32
// /dev/stdout is standard output itself: the GIF goes there alone, and
// the report to standard error.
TEST(Streams, GifToDevStdoutSendsTheReportToStandardError)
{
    TempDir dir;
    write_file(dir.file("photo.png"), small_png());
    RunOptions in_dir;
    in_dir.working_dir = dir.path;
    const ChildRun run = run_convert({"-o", "out.sys", "-g", "/dev/stdout", "photo.png"}, in_dir);
    EXPECT_EQ(run.exit_code, 0) << run.err;
    ASSERT_EQ(run_preview({"-o", "preview.gif", "out.sys"}, in_dir).exit_code, 0);
    EXPECT_TRUE(same_bytes(run.out, read_file(dir.file("preview.gif"))));
    EXPECT_EQ(run.err.rfind(line("picture: photo.png (PNG, 8 x 6 pixels)"), 0), 0U) << run.err;
    EXPECT_NE(run.err.find(line("gif: /dev/stdout, 20 frames of 640 x 480, " +
                                std::to_string(run.out.size()) + " bytes")),
              std::string::npos)
        << run.err;
}

// The rename is made durable by syncing the folder; when that fails, so
// does the run, and no temporary is left.
TEST(Streams, FailedSyncOfTheFolderFailsTheRun)
{
    if (strace_unavailable())
        return;
    TempDir dir;
    write_file(dir.file("photo.png"), small_png());
    RunOptions in_dir;
    in_dir.working_dir = dir.path;
    const ChildRun run = run_program(
        traced_convert_command("fsync:error=EIO:when=2", {"-o", "out.sys", "photo.png"}), in_dir);
    EXPECT_EQ(run.exit_code, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, line("huespin-convert: cannot write out.sys: Input/output error"));
    EXPECT_EQ(folder_entries(dir.path), (std::vector<std::string>{"out.sys", "photo.png"}));
}

// With standard error closed, the startup picture's output, a FIFO opened
// first, would take its descriptor; the message about the GIF must not
// land in it.
TEST(Streams, ClosedStandardErrorTakesNoMessageIntoAnOutput)
{
    TempDir dir;
    write_file(dir.file("photo.png"), small_png());
    const std::string fifo = dir.file("logo.fifo");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // Held open for reading and writing, the FIFO opens at once for the
    // program and keeps what it is given.
    const int reader = open(fifo.c_str(), O_RDWR | O_NONBLOCK);
    ASSERT_NE(reader, -1);
    RunOptions closed;
    closed.working_dir = dir.path;
    closed.before_start = [] { close(STDERR_FILENO); };
    const ChildRun run = run_convert({"-o", fifo, "-g", "nodir/x.gif", "photo.png"}, closed);
    EXPECT_EQ(run.exit_code, 2);
    std::array<char, 4096> buffer{};
    const ssize_t count = read(reader, buffer.data(), buffer.size());
    const int error = errno;
    close(reader);
    EXPECT_EQ(count, -1) << std::string(buffer.data(), count > 0 ? std::size_t(count) : 0);
    EXPECT_EQ(error, EAGAIN);
}

// Waits for a temporary file to appear in folder, then renames from over
// to; gives up after a minute.
void rename_once_written(const std::string &folder, const std::string &from, const std::string &to)
{
    for (int wait = 0; wait < 60'000; ++wait) {
        for (const std::string &name : folder_entries(folder)) {
            if (name.rfind(".huespin-", 0) == 0) {
                EXPECT_EQ(std::rename(from.c_str(), to.c_str()), 0);
                return;
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ADD_FAILURE() << "no temporary file appeared";
}

// The picture moved into the target's place while the startup picture is
// written is found there at the rename, and kept.
TEST(Streams, PictureMovedIntoTheTargetsPlaceIsKept)
{
    if (strace_unavailable())
        return;
    TempDir dir;
    const std::string picture = small_png();
    write_file(dir.file("photo.png"), picture);
    RunOptions in_dir;
    in_dir.working_dir = dir.path;
    // The first sync, the temporary's, is held for two seconds, time
    // enough for the move.
    std::thread mover(rename_once_written, dir.path, dir.file("photo.png"), dir.file("out.sys"));
    const ChildRun run = run_program(
        traced_convert_command("fsync:delay_enter=2000000:when=1", {"-o", "out.sys", "photo.png"}),
        in_dir);
    mover.join();
    EXPECT_EQ(run.exit_code, 2);
    EXPECT_EQ(run.err,
              line("huespin-convert: out.sys is the picture itself; name another file with -o"));
    EXPECT_TRUE(same_bytes(read_file(dir.file("out.sys")), picture));
    EXPECT_EQ(folder_entries(dir.path), std::vector<std::string>{"out.sys"});
}
#endif

} // namespace
