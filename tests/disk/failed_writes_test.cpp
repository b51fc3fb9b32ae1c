// A put that fails part way, at each of its steps and with each error a
// full or failing host disk gives: status 2, nothing reported as
// written, and one message that says the image may be partly written,
// which file is affected, and what to do.
#include "support/disk_images.h"

namespace
{

struct Failure : NamedRow {
    std::string injected; // strace's inject= for the step that fails
    std::string cause;    // the message's start, after "IMAGE: "
};

class FailedWrites : public testing::TestWithParam<Failure>
{
};

TEST_P(FailedWrites, SayTheFileMayBeDamagedAndToPutItAgain)
{
    if (disk_tools_lacking() || strace_unavailable())
        return;
    const TempDir dir;
    const std::string image = dir.file("disk.img");
    const VolumeSpan volume = make_floppy(image);
    run_tool({"mmd", "-i", mtools_image(image, volume), "::/WINDOWS"});
    write_file(dir.file("LOGOW.SYS"), startup_picture(236));
    const std::string call = GetParam().injected.substr(0, GetParam().injected.find(':'));
    const ChildRun run = run_program({find_program("strace"), "-qq", "-o", dir.file("trace"), "-E",
                                      "ASAN_OPTIONS=detect_leaks=0", "-e", "trace=" + call, "-e",
                                      "inject=" + GetParam().injected, disk_binary(), image, "put",
                                      dir.file("LOGOW.SYS")});
    EXPECT_EQ(run.exit_code, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, line("huespin-disk: " + image + ": " + GetParam().cause +
                            "; the image may be partly written, and C:\\WINDOWS\\LOGOW.SYS "
                            "damaged: put it again"));
}

INSTANTIATE_TEST_SUITE_P(
    Disk, FailedWrites,
    testing::Values(Failure{{"data_host_full"},
                            "pwrite64:error=ENOSPC:when=5",
                            "the file's data cannot be written: No space left on device"},
                    // A floppy's picture takes 253 clusters, each one write; then come the FATs.
                    Failure{{"second_fat"},
                            "pwrite64:error=EIO:when=255",
                            "a FAT cannot be written: Input/output error"},
                    Failure{{"entry"},
                            "pwrite64:error=EIO:when=256",
                            "the folder entry cannot be written: Input/output error"},
                    Failure{{"sync_after_data"},
                            "fdatasync:error=EIO:when=1",
                            "the image cannot be synced: Input/output error"},
                    Failure{{"last_sync"},
                            "fdatasync:error=EIO:when=3",
                            "cannot write it: Input/output error"}),
    row_name);

} // namespace
