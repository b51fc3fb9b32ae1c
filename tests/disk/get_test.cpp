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

TEST(DiskGetReadError, IsAFailureNotARefusal)
{
    if (disk_tools_lacking() || strace_unavailable())
        return;
    const TempDir dir;
    const std::string image = dir.file("disk.img");
    floppy_with_logo(dir, image);
    const std::string trace = dir.file("trace");
    const std::vector<std::string> strace{
        find_program("strace"),        "-qq", "-o",           trace, "-E",
        "ASAN_OPTIONS=detect_leaks=0", "-e",  "trace=pread64"};
    std::vector<std::string> argv = strace;
    for (const std::string &arg :
         std::vector<std::string>{disk_binary(), image, "get", "LOGO.SYS", dir.file("out")})
        argv.push_back(arg);
    ASSERT_EQ(run_program(argv).exit_code, 0);
    // The last read is the file's last piece; that one fails now.
    const std::string reads = read_file(trace);
    const auto count = static_cast<std::size_t>(std::count(reads.begin(), reads.end(), '\n'));
    argv.insert(argv.begin() + static_cast<long>(strace.size()),
                {"-e", "inject=pread64:error=EIO:when=" + std::to_string(count)});
    argv.back() = dir.file("again");
    const ChildRun run = run_program(argv);
    EXPECT_EQ(run.exit_code, 2);
    EXPECT_EQ(run.err,
              line("huespin-disk: " + image + ": a file cannot be read: Input/output error"));
    EXPECT_FALSE(std::filesystem::exists(dir.file("again")));
}

} // namespace
