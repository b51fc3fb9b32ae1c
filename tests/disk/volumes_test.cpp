// huespin-disk on each kind of volume a machine boots from: a FAT12
// floppy, FAT16 and FAT32 in an MBR, and a logical partition. Every write
// is checked with fsck.fat and mtools, and against the image before it.
#include "support/disk_images.h"

#include <functional>

namespace
{

constexpr std::uint64_t mib = 1 << 20;

struct VolumeCase : NamedRow {
    std::function<VolumeSpan(const std::string &)> make;
    std::vector<std::string> partition; // the -p option, if the volume needs one
    std::string volume_line;
};

VolumeSpan fat16_partition(const std::string &image)
{
    return make_partitioned(image, 16, "label: dos\nstart=2048, size=30720, type=6, bootable\n",
                            {mib, std::uint64_t{30720} * 512}, 16);
}

VolumeSpan fat32_partition(const std::string &image)
{
    // One sector per cluster: the smallest volume FAT32 allows is 33 MiB.
    return make_partitioned(image, 36, "label: dos\nstart=2048, type=c, bootable\n",
                            {mib, 35 * mib}, 32, {"-s", "1"});
}

// A FAT16 logical partition, the 5th, after a FAT12 primary one: C: is
// the primary, so the logical one is chosen with -p 5.
VolumeSpan logical_partition(const std::string &image)
{
    make_partitioned(image, 24,
                     "label: dos\nstart=2048, size=10240, type=1\nstart=12288, type=5\n"
                     "start=14336, size=30720, type=6\n",
                     {mib, std::uint64_t{10240} * 512}, 12);
    const VolumeSpan logical{std::uint64_t{14336} * 512, std::uint64_t{30720} * 512};
    run_tool({"mkfs.fat", "-F", "16", "--offset", "14336", image, "15360"});
    return logical;
}

std::vector<VolumeCase> volume_cases()
{
    return {
        {{"fat12_floppy"},
         make_floppy,
         {},
         "volume: the whole image, FAT12, 1474560 bytes from byte 0"},
        {{"fat16_partition"},
         fat16_partition,
         {},
         "volume: partition 1, FAT16, 15728640 bytes from byte 1048576"},
        {{"fat32_partition"},
         fat32_partition,
         {},
         "volume: partition 1, FAT32, 36700160 bytes from byte 1048576"},
        {{"logical_partition"},
         logical_partition,
         {"-p", "5"},
         "volume: partition 5, FAT16, 15728640 bytes from byte 7340032"},
    };
}

class Volumes : public testing::TestWithParam<VolumeCase>
{
  public:
    [[nodiscard]] ChildRun disk(std::vector<std::string> args) const
    {
        std::vector<std::string> all = GetParam().partition;
        all.push_back(image);
        all.insert(all.end(), args.begin(), args.end());
        RunOptions options;
        options.working_dir = dir.path;
        return run_disk(all, options);
    }

    TempDir dir;
    std::string image = dir.file("disk.img");
};

std::string outside(const std::string &image, const VolumeSpan &volume)
{
    std::string bytes = image;
    return bytes.erase(volume.first, volume.size);
}

TEST_P(Volumes, PutGetAndColourReadBackWithTheVolumeClean)
{
    if (disk_tools_lacking())
        return;
    const VolumeSpan volume = GetParam().make(image);
    run_tool({"mmd", "-i", mtools_image(image, volume), "::/WINDOWS"});
    const std::string picture = startup_picture(236);
    write_file(dir.file("LOGO.SYS"), picture);
    const std::string before = read_image(image);

    ChildRun run = disk({"put", "LOGO.SYS"});
    ASSERT_EQ(run.exit_code, 0) << run.err;
    EXPECT_EQ(run.out,
              line("image: " + image + ", raw, " + std::to_string(before.size()) + " bytes") +
                  line(GetParam().volume_line) +
                  line("wrote C:\\LOGO.SYS, 129078 bytes, a new file"));
    EXPECT_TRUE(fsck_clean(image, volume));
    EXPECT_TRUE(same_bytes(mtype(image, volume, "::/LOGO.SYS"), picture));
    EXPECT_TRUE(same_bytes(outside(read_image(image), volume), outside(before, volume)));

    // Replacing it with a picture of the same size touches only its own
    // clusters and its entry: the FATs stay as they were.
    const std::string replaced = startup_picture(200, 100);
    write_file(dir.file("other.sys"), replaced);
    const std::string placed = read_image(image);
    run = disk({"put", "other.sys", "c:\\logo.sys"});
    ASSERT_EQ(run.exit_code, 0) << run.err;
    EXPECT_TRUE(fsck_clean(image, volume));
    EXPECT_TRUE(same_bytes(mtype(image, volume, "::/LOGO.SYS"), replaced));
    const std::vector<std::uint64_t> changed = differing_offsets(placed, read_image(image));
    ASSERT_FALSE(changed.empty());
    const std::size_t clean_sectors =
        std::size_t{2} * 512; // the boot sector and what follows it at least
    EXPECT_GE(changed.front(), volume.first + clean_sectors);

    // colour writes one byte, byte 50 of the file.
    const std::string coloured_before = read_image(image);
    run = disk({"colour", "7"});
    ASSERT_EQ(run.exit_code, 0) << run.err;
    const std::vector<std::uint64_t> one = differing_offsets(coloured_before, read_image(image));
    ASSERT_EQ(one.size(), 1U);
    EXPECT_EQ(run.out.substr(run.out.rfind("wrote")),
              line("wrote C:\\LOGO.SYS's start colour, 7, at byte " + std::to_string(one[0]) +
                   " of the image"));
    EXPECT_EQ(mtype(image, volume, "::/LOGO.SYS"), patched(replaced, 7));

    run = disk({"put", "other.sys", "LOGOW.SYS"});
    ASSERT_EQ(run.exit_code, 0) << run.err;
    EXPECT_TRUE(fsck_clean(image, volume));
    EXPECT_TRUE(same_bytes(mtype(image, volume, "::/WINDOWS/LOGOW.SYS"), replaced));

    run = disk({"get", "C:\\WINDOWS\\LOGOW.SYS", "back.sys"});
    ASSERT_EQ(run.exit_code, 0) << run.err;
    EXPECT_TRUE(same_bytes(read_file(dir.file("back.sys")), replaced));

    run = disk({});
    ASSERT_EQ(run.exit_code, 0) << run.err;
    EXPECT_NE(run.out.find(line("C:\\LOGO.SYS: 129078 bytes, shown, start colour 7")),
              std::string::npos)
        << run.out;
    EXPECT_NE(run.out.find(line("C:\\WINDOWS\\LOGOW.SYS: 129078 bytes, shown, as a still picture")),
              std::string::npos)
        << run.out;
}

INSTANTIATE_TEST_SUITE_P(Disk, Volumes, testing::ValuesIn(volume_cases()), row_name);

} // namespace
