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
    std::string letter = "c:"; // a drive letter for the volume in paths, in lower case
    std::string drive = "C:";  // how reports name the volume when no letter is given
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
         "volume: partition 5, FAT16, 15728640 bytes from byte 7340032",
         "d:",
         ""},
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

// Where the volume's data area (cluster 2) begins in the image, from its
// boot sector.
std::uint64_t data_first(const std::string &image, const VolumeSpan &volume)
{
    const auto field = [&](std::size_t at, std::size_t size) {
        std::uint64_t value = 0;
        for (std::size_t i = size; i-- > 0;)
            value = value << 8U | static_cast<unsigned char>(image[volume.first + at + i]);
        return value;
    };
    const std::uint64_t sector = field(11, 2);
    const std::uint64_t fat_sectors = field(22, 2) != 0 ? field(22, 2) : field(36, 4);
    const std::uint64_t root_sectors = (field(17, 2) * 32 + sector - 1) / sector;
    return volume.first + (field(14, 2) + field(16, 1) * fat_sectors + root_sectors) * sector;
}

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
                  line("wrote " + GetParam().drive + "\\LOGO.SYS, 129078 bytes, a new file"));
    EXPECT_TRUE(fsck_clean(image, volume));
    EXPECT_TRUE(same_bytes(mtype(image, volume, "::/LOGO.SYS"), picture));
    EXPECT_TRUE(same_bytes(outside(read_image(image), volume), outside(before, volume)));

    // Replacing it with a picture of the same size touches only its own
    // clusters and its entry: the FATs stay as they were.
    const std::string replaced = startup_picture(200, 100);
    write_file(dir.file("other.sys"), replaced);
    const std::string placed = read_image(image);
    run = disk({"put", "other.sys", GetParam().letter + "\\logo.sys"});
    ASSERT_EQ(run.exit_code, 0) << run.err;
    // The letter given names the volume in the report.
    std::string letter = GetParam().letter;
    letter[0] = static_cast<char>(letter[0] - 'a' + 'A');
    EXPECT_EQ(run.out.substr(run.out.rfind("wrote")),
              line("wrote " + letter + "\\LOGO.SYS, 129078 bytes"));
    EXPECT_TRUE(fsck_clean(image, volume));
    EXPECT_TRUE(same_bytes(mtype(image, volume, "::/LOGO.SYS"), replaced));
    const std::vector<std::uint64_t> changed = differing_offsets(placed, read_image(image));
    ASSERT_FALSE(changed.empty());
    // Before the data area, only the root entry's 32 bytes on FAT12 and
    // FAT16; nothing on FAT32, whose root lies in the data area.
    std::vector<std::uint64_t> tables;
    for (const std::uint64_t at : changed) {
        if (at < data_first(placed, volume))
            tables.push_back(at);
    }
    if (!tables.empty()) {
        EXPECT_LT(tables.back() - tables.front(), 32U);
    }
    EXPECT_GE(changed.front(), volume.first);
    // Put back, the old picture leaves the whole image as it was but for
    // the entry's dates and times: nothing else in the volume was touched.
    run = disk({"put", "LOGO.SYS"});
    ASSERT_EQ(run.exit_code, 0) << run.err;
    const std::vector<std::uint64_t> back = differing_offsets(placed, read_image(image));
    if (!back.empty()) {
        EXPECT_LT(back.back() - back.front(), 8U);
    }
    run = disk({"put", "other.sys", GetParam().letter + "\\logo.sys"});
    ASSERT_EQ(run.exit_code, 0) << run.err;

    // colour writes one byte, byte 50 of the file.
    const std::string coloured_before = read_image(image);
    run = disk({"colour", "7"});
    ASSERT_EQ(run.exit_code, 0) << run.err;
    const std::vector<std::uint64_t> one = differing_offsets(coloured_before, read_image(image));
    ASSERT_EQ(one.size(), 1U);
    EXPECT_EQ(run.out.substr(run.out.rfind("wrote")),
              line("wrote " + GetParam().drive + "\\LOGO.SYS's start colour, 7, at byte " +
                   std::to_string(one[0]) + " of the image"));
    EXPECT_EQ(mtype(image, volume, "::/LOGO.SYS"), patched(replaced, 7));

    run = disk({"put", "other.sys", "LOGOW.SYS"});
    ASSERT_EQ(run.exit_code, 0) << run.err;
    EXPECT_TRUE(fsck_clean(image, volume));
    EXPECT_TRUE(same_bytes(mtype(image, volume, "::/WINDOWS/LOGOW.SYS"), replaced));

    run = disk({"get", GetParam().letter + "\\WINDOWS\\LOGOW.SYS", "back.sys"});
    ASSERT_EQ(run.exit_code, 0) << run.err;
    EXPECT_TRUE(same_bytes(read_file(dir.file("back.sys")), replaced));

    run = disk({});
    ASSERT_EQ(run.exit_code, 0) << run.err;
    EXPECT_NE(
        run.out.find(line(GetParam().drive + "\\LOGO.SYS: 129078 bytes, shown, start colour 7")),
        std::string::npos)
        << run.out;
    EXPECT_NE(run.out.find(line(GetParam().drive +
                                "\\WINDOWS\\LOGOW.SYS: 129078 bytes, shown, as a still picture")),
              std::string::npos)
        << run.out;
}

INSTANTIATE_TEST_SUITE_P(Disk, Volumes, testing::ValuesIn(volume_cases()), row_name);

} // namespace
