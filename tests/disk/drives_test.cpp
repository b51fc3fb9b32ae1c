// Which volume a drive letter and -p name: C: is the first visible
// primary FAT partition, never a hidden one; another letter is refused
// unless -p chooses that volume, and reports name the volume used.
#include "support/disk_images.h"

namespace
{

constexpr std::uint64_t mib = 1 << 20;

// Partition 1 hidden FAT16 (type 0x16), partition 2 FAT16: DOS letters
// only the second, C:.
VolumeSpan hidden_then_visible(const std::string &image)
{
    make_partitioned(image, 40,
                     "label: dos\nstart=2048, size=30720, type=16\nstart=32768, size=40960, "
                     "type=6\n",
                     {mib, std::uint64_t{30720} * 512}, 16);
    run_tool({"mkfs.fat", "-F", "16", "--offset", "32768", image, "20480"});
    return {std::uint64_t{32768} * 512, std::uint64_t{40960} * 512};
}

struct DriveCase : NamedRow {
    std::vector<std::string> args; // after the image; LOGO.SYS is the test's picture
    int exit_code = 0;
    std::string out; // the last line of standard output
    std::string err; // after "huespin-disk: IMAGE: ", for a refusal
};

class Drives : public testing::TestWithParam<DriveCase>
{
};

TEST_P(Drives, NameTheVolumeUsed)
{
    if (disk_tools_lacking())
        return;
    const TempDir dir;
    const std::string image = dir.file("disk.img");
    const VolumeSpan c_drive = hidden_then_visible(image);
    write_file(dir.file("LOGO.SYS"), startup_picture(236));
    mcopy_in(image, c_drive, dir.file("LOGO.SYS"), "::/LOGO.SYS");
    const std::string before = read_image(image);
    std::vector<std::string> args;
    for (const std::string &arg : GetParam().args)
        args.push_back(arg == "IMAGE" ? image : arg == "LOGO.SYS" ? dir.file(arg) : arg);
    const ChildRun run = run_disk(args);
    EXPECT_EQ(run.exit_code, GetParam().exit_code);
    if (GetParam().exit_code == 0) {
        EXPECT_EQ(run.out.substr(run.out.rfind('\n', run.out.size() - 2) + 1),
                  line(GetParam().out));
        EXPECT_EQ(run.err, "");
    } else {
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, line("huespin-disk: " + image + ": " + GetParam().err));
        EXPECT_TRUE(same_bytes(read_image(image), before));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Disk, Drives,
    testing::Values(
        DriveCase{
            {"default_is_the_visible_partition"}, {"IMAGE"}, 0, "C:\\MSDOS.SYS: not present", ""},
        DriveCase{{"c_named_by_its_number"},
                  {"-p", "2", "IMAGE", "put", "LOGO.SYS"},
                  0,
                  "wrote C:\\LOGO.SYS, 129078 bytes",
                  ""},
        DriveCase{{"hidden_partition_by_its_number"},
                  {"-p", "1", "IMAGE", "put", "LOGO.SYS"},
                  0,
                  "wrote \\LOGO.SYS, 129078 bytes, a new file",
                  ""},
        DriveCase{{"hidden_partition_by_a_letter"},
                  {"-p", "1", "IMAGE", "put", "LOGO.SYS", "e:\\new.sys"},
                  0,
                  "wrote E:\\NEW.SYS, 129078 bytes, a new file",
                  ""},
        DriveCase{{"another_letter_without_p"},
                  {"IMAGE", "put", "LOGO.SYS", "D:\\NEW.SYS"},
                  1,
                  "",
                  "D: is not the volume used, C:; choose its partition with -p"},
        DriveCase{{"another_letter_to_get"},
                  {"IMAGE", "get", "Q:LOGO.SYS", "out"},
                  1,
                  "",
                  "Q: is not the volume used, C:; choose its partition with -p"},
        DriveCase{{"c_on_another_partition"},
                  {"-p", "1", "IMAGE", "put", "LOGO.SYS", "C:\\LOGO.SYS"},
                  1,
                  "",
                  "C: is not partition 1, the volume used; leave out the drive letter"}),
    row_name);

// The listing's volume line says which partition C: is.
TEST(DiskDrives, HiddenPartitionsAreNotC)
{
    if (disk_tools_lacking())
        return;
    const TempDir dir;
    const std::string image = dir.file("disk.img");
    hidden_then_visible(image);
    const ChildRun run = run_disk({image});
    ASSERT_EQ(run.exit_code, 0) << run.err;
    EXPECT_NE(run.out.find(line("volume: partition 2, FAT16, 20971520 bytes from byte 16777216")),
              std::string::npos)
        << run.out;
}

} // namespace
