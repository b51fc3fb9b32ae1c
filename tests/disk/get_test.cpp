// get to standard output, by "-" or by another name for it: the file's
// bytes alone there, the report on standard error. And a file the image
// cannot give back, for a read that fails, is a failure (2), not a refusal.
#include "support/disk_images.h"

#include <algorithm>
#include <filesystem>

namespace
{

std::string floppy_with_logo(const TempDir &dir, const std::string &image)
{
    const VolumeSpan volume = make_floppy(image);
    std::string picture = startup_picture(236);
    write_file(dir.file("LOGO.SYS"), picture);
    mcopy_in(image, volume, dir.file("LOGO.SYS"), "::/LOGO.SYS");
    return picture;
}

class GetToStandardOutput : public testing::TestWithParam<std::string>
{
};

TEST_P(GetToStandardOutput, KeepsTheReportOutOfTheBytes)
{
    if (disk_tools_lacking())
        return;
    const TempDir dir;
    const std::string image = dir.file("disk.img");
    const std::string picture = floppy_with_logo(dir, image);
    const ChildRun run = run_disk({image, "get", "LOGO.SYS", GetParam()});
    EXPECT_EQ(run.exit_code, 0) << run.err;
    EXPECT_TRUE(same_bytes(run.out, picture));
    const std::string shown = GetParam() == "-" ? "standard output" : GetParam();
    EXPECT_EQ(run.err, line("wrote " + shown + ", 129078 bytes"));
}

std::string output_name(const testing::TestParamInfo<std::string> &row)
{
    return row.param == "-" ? "dash" : "dev_stdout";
}

INSTANTIATE_TEST_SUITE_P(Disk, GetToStandardOutput, testing::Values("-", "/dev/stdout"),
                         output_name);

// A run of huespin-disk with args whose last read of the image fails,
// counted by a first run under strace.
ChildRun run_with_last_read_failing(const TempDir &dir, const std::vector<std::string> &args)
{
    const std::string trace = dir.file("trace");
    const std::vector<std::string> strace{
        find_program("strace"),        "-qq", "-o",           trace, "-E",
        "ASAN_OPTIONS=detect_leaks=0", "-e",  "trace=pread64"};
    std::vector<std::string> argv = strace;
    argv.push_back(disk_binary());
    argv.insert(argv.end(), args.begin(), args.end());
    EXPECT_EQ(run_program(argv).exit_code, 0);
    const std::string reads = read_file(trace);
    const auto count = static_cast<std::size_t>(std::count(reads.begin(), reads.end(), '\n'));
    argv.insert(argv.begin() + static_cast<long>(strace.size()),
                {"-e", "inject=pread64:error=EIO:when=" + std::to_string(count)});
    return run_program(argv);
}

TEST(DiskGetReadError, IsAFailureNotARefusal)
{
    if (disk_tools_lacking() || strace_unavailable())
        return;
    const TempDir dir;
    const std::string image = dir.file("disk.img");
    floppy_with_logo(dir, image);
    // The last read is the file's last piece.
    const ChildRun run =
        run_with_last_read_failing(dir, {image, "get", "LOGO.SYS", dir.file("out")});
    EXPECT_EQ(run.exit_code, 2);
    EXPECT_EQ(run.err,
              line("huespin-disk: " + image + ": a file cannot be read: Input/output error"));
    // The first run wrote out; the second must not have replaced it.
    EXPECT_TRUE(same_bytes(read_file(dir.file("out")), startup_picture(236)));
}

TEST(DiskListReadError, ShowsWhatItFoundAndFails)
{
    if (disk_tools_lacking() || strace_unavailable())
        return;
    const TempDir dir;
    const std::string image = dir.file("disk.img");
    floppy_with_logo(dir, image);
    // The last read is the root folder's, for MSDOS.SYS.
    const ChildRun run = run_with_last_read_failing(dir, {image});
    EXPECT_EQ(run.exit_code, 2);
    EXPECT_NE(run.out.find(line("C:\\LOGO.SYS: 129078 bytes, shown, start colour 236")),
              std::string::npos)
        << run.out;
    EXPECT_NE(run.out.find(line("C:\\MSDOS.SYS: cannot be read: its root folder cannot be read: "
                                "Input/output error")),
              std::string::npos)
        << run.out;
    EXPECT_EQ(run.err,
              line("huespin-disk: " + image + ": a read of it failed; the listing is not whole"));
}

} // namespace
