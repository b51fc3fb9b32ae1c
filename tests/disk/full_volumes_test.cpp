// huespin-disk on FAT16 and FAT32 volumes near their limits: a full
// disk and a full root folder refused with the image unchanged, a full
// FAT32 folder grown; and every write checked byte by byte inside the
// volume, so that a stray write into another file, free space or a FAT
// entry not its own is caught.
#include "support/disk_images.h"

#include <algorithm>

namespace
{

constexpr std::uint64_t mib = 1 << 20;

// The fields of a volume's boot sector a test needs, read from the image.
struct Layout {
    std::uint64_t cluster = 0;   // bytes
    std::uint64_t fat_first = 0; // from the image's start
    std::uint64_t fat_bytes = 0; // one copy
    std::uint64_t fat_count = 0;
    std::uint64_t data_first = 0; // cluster 2
    std::uint64_t cluster_count = 0;
    std::uint64_t bits = 16;  // per FAT entry
    std::uint64_t fsinfo = 0; // FAT32: the FSInfo sector, from the image's start
};

std::uint64_t field(const std::string &image, std::uint64_t at, std::size_t size)
{
    std::uint64_t value = 0;
    for (std::size_t i = size; i-- > 0;)
        value = value << 8U | static_cast<unsigned char>(image[at + i]);
    return value;
}

Layout layout_of(const std::string &image, const VolumeSpan &volume)
{
    const auto boot = [&](std::uint64_t at, std::size_t size) {
        return field(image, volume.first + at, size);
    };
    Layout layout;
    const std::uint64_t sector = boot(11, 2);
    const std::uint64_t fat_sectors = boot(22, 2) != 0 ? boot(22, 2) : boot(36, 4);
    const std::uint64_t total = boot(19, 2) != 0 ? boot(19, 2) : boot(32, 4);
    const std::uint64_t root_sectors = (boot(17, 2) * 32 + sector - 1) / sector;
    layout.cluster = sector * boot(13, 1);
    layout.fat_first = volume.first + boot(14, 2) * sector;
    layout.fat_bytes = fat_sectors * sector;
    layout.fat_count = boot(16, 1);
    const std::uint64_t data_sector = boot(14, 2) + layout.fat_count * fat_sectors + root_sectors;
    layout.data_first = volume.first + data_sector * sector;
    layout.cluster_count = (total - data_sector) / boot(13, 1);
    layout.bits = layout.cluster_count <= 4084 ? 12 : layout.cluster_count <= 65524 ? 16 : 32;
    if (layout.bits == 32)
        layout.fsinfo = volume.first + boot(48, 2) * sector;
    return layout;
}

std::uint64_t fat_entry_at(const Layout &layout, std::uint64_t cluster)
{
    return layout.fat_first + cluster * layout.bits / 8;
}

std::uint64_t fat_value(const std::string &image, const Layout &layout, std::uint64_t cluster)
{
    const std::uint64_t pair = field(image, fat_entry_at(layout, cluster), layout.bits / 8);
    return layout.bits == 32 ? pair & 0x0fffffffU : pair;
}

std::uint64_t cluster_at(const Layout &layout, std::uint64_t cluster)
{
    return layout.data_first + (cluster - 2) * layout.cluster;
}

struct Range {
    std::uint64_t first = 0;
    std::uint64_t end = 0;
};

// Where the file's new entry lies in after: the first place, on an entry
// boundary, that holds its 8.3 name and did not in before.
std::uint64_t new_entry(const std::string &before, const std::string &after,
                        const VolumeSpan &volume, const std::string &name)
{
    for (std::uint64_t at = volume.first; at + 32 <= volume.first + volume.size; at += 32) {
        if (after.compare(at, 11, name) == 0 && before.compare(at, 11, name) != 0)
            return at;
    }
    ADD_FAILURE() << "no new entry " << name;
    return 0;
}

// The ranges a new file's write may change: its entry, the clusters of
// its chain and of the folder cluster holding the entry, their FAT
// entries in every copy and the one that links to that folder cluster,
// and FSInfo's free count.
std::vector<Range> expected_ranges(const std::string &after, const Layout &layout,
                                   std::uint64_t entry)
{
    std::vector<Range> ranges{{entry, entry + 32}};
    std::vector<std::uint64_t> clusters;
    std::uint64_t cluster = field(after, entry + 26, 2);
    if (layout.bits == 32)
        cluster |= field(after, entry + 20, 2) << 16U;
    for (std::uint64_t left = layout.cluster_count; cluster >= 2 && left > 0; --left) {
        clusters.push_back(cluster);
        cluster = fat_value(after, layout, cluster);
        if (cluster >= 0x0ffffff8U || (layout.bits == 16 && cluster >= 0xfff8))
            break;
    }
    if (entry >= layout.data_first) {
        const std::uint64_t folder = (entry - layout.data_first) / layout.cluster + 2;
        clusters.push_back(folder);
        for (std::uint64_t other = 2; other < layout.cluster_count + 2; ++other) {
            if (fat_value(after, layout, other) == folder)
                clusters.push_back(other);
        }
    }
    for (const std::uint64_t each : clusters) {
        ranges.push_back({cluster_at(layout, each), cluster_at(layout, each) + layout.cluster});
        for (std::uint64_t copy = 0; copy < layout.fat_count; ++copy) {
            const std::uint64_t at = fat_entry_at(layout, each) + copy * layout.fat_bytes;
            ranges.push_back({at, at + layout.bits / 8});
        }
    }
    if (layout.fsinfo != 0)
        ranges.push_back({layout.fsinfo + 488, layout.fsinfo + 492});
    return ranges;
}

// Whether every byte that differs between before and after lies in one
// of the ranges a write of the file named name may change.
testing::AssertionResult only_expected_changes(const std::string &before, const std::string &after,
                                               const VolumeSpan &volume, const std::string &name)
{
    const Layout layout = layout_of(after, volume);
    const std::vector<Range> ranges =
        expected_ranges(after, layout, new_entry(before, after, volume, name));
    for (const std::uint64_t at : differing_offsets(before, after)) {
        const bool expected = std::any_of(ranges.begin(), ranges.end(), [&](const Range &range) {
            return at >= range.first && at < range.end;
        });
        if (!expected)
            return testing::AssertionFailure() << "byte " << at << " changed, outside the write";
    }
    return testing::AssertionSuccess();
}

VolumeSpan fat16_partition(const std::string &image, const std::vector<std::string> &options = {})
{
    return make_partitioned(image, 16, "label: dos\nstart=2048, size=30720, type=6, bootable\n",
                            {mib, std::uint64_t{30720} * 512}, 16, options);
}

VolumeSpan fat32_partition(const std::string &image)
{
    return make_partitioned(image, 36, "label: dos\nstart=2048, type=c, bootable\n",
                            {mib, 35 * mib}, 32, {"-s", "1"});
}

// Small files named F0 to Fcount-1 copied into folder ("::/", "::/WINDOWS/").
void fill_folder(const TempDir &dir, const std::string &image, const VolumeSpan &volume, int count,
                 const std::string &folder)
{
    std::vector<std::string> mcopy{"mcopy", "-i", mtools_image(image, volume)};
    for (int i = 0; i < count; ++i) {
        mcopy.push_back(dir.file("F" + std::to_string(i)));
        write_file(mcopy.back(), std::string(static_cast<std::size_t>(i) * 700, 'f'));
    }
    mcopy.push_back(folder);
    run_tool(mcopy);
}

TEST(DiskFullFat16, AFullVolumeIsRefusedAndLeftAsItWas)
{
    if (disk_tools_lacking())
        return;
    const TempDir dir;
    const std::string image = dir.file("disk.img");
    const VolumeSpan volume = fat16_partition(image);
    const Layout layout = layout_of(read_image(image), volume);
    // All but ten clusters taken, fewer than the picture needs.
    const std::uint64_t kept_free = 10;
    write_file(dir.file("big"),
               std::string((layout.cluster_count - kept_free) * layout.cluster, 'b'));
    mcopy_in(image, volume, dir.file("big"), "::/BIG");
    write_file(dir.file("LOGO.SYS"), startup_picture(236));
    const std::string before = read_image(image);

    const ChildRun run = run_disk({image, "put", dir.file("LOGO.SYS")});
    const std::uint64_t needed = (129078 + layout.cluster - 1) / layout.cluster;
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_EQ(run.err, line("huespin-disk: " + image + ": the volume is full: C:\\LOGO.SYS needs " +
                            std::to_string((needed - kept_free) * layout.cluster) +
                            " bytes more than are free"));
    EXPECT_TRUE(same_bytes(read_image(image), before));
}

TEST(DiskFullFat16, AFullRootFolderIsRefusedAndLeftAsItWas)
{
    if (disk_tools_lacking())
        return;
    const TempDir dir;
    const std::string image = dir.file("disk.img");
    const VolumeSpan volume = fat16_partition(image, {"-r", "64"});
    fill_folder(dir, image, volume, 64, "::/");
    write_file(dir.file("LOGO.SYS"), startup_picture(236));
    const std::string before = read_image(image);

    const ChildRun run = run_disk({image, "put", dir.file("LOGO.SYS")});
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_EQ(run.err, line("huespin-disk: " + image +
                            ": the root folder is full: no place is left after its last entry, "
                            "and deleted entries are kept"));
    EXPECT_TRUE(same_bytes(read_image(image), before));
}

TEST(DiskWriteBounds, ANewFileOnFat16ChangesOnlyItsOwnBytes)
{
    if (disk_tools_lacking())
        return;
    const TempDir dir;
    const std::string image = dir.file("disk.img");
    const VolumeSpan volume = fat16_partition(image);
    run_tool({"mmd", "-i", mtools_image(image, volume), "::/WINDOWS"});
    fill_folder(dir, image, volume, 20, "::/");
    // A hole in the used clusters, which the new file's chain takes first.
    run_tool({"mdel", "-i", mtools_image(image, volume), "::/F5"});
    const std::string picture = startup_picture(236);
    write_file(dir.file("LOGO.SYS"), picture);
    const std::string before = read_image(image);

    const ChildRun run = run_disk({image, "put", dir.file("LOGO.SYS")});
    ASSERT_EQ(run.exit_code, 0) << run.err;
    const std::string after = read_image(image);
    EXPECT_TRUE(only_expected_changes(before, after, volume, "LOGO    SYS"));
    EXPECT_TRUE(fsck_clean(image, volume));
    EXPECT_TRUE(same_bytes(mtype(image, volume, "::/LOGO.SYS"), picture));
}

// FAT32's folders are chains of clusters; a full one grows by a zeroed
// cluster, linked after its last, and nothing else moves.
TEST(DiskWriteBounds, AFullFat32FolderGrowsAndOnlyItsOwnBytesChange)
{
    if (disk_tools_lacking())
        return;
    const TempDir dir;
    const std::string image = dir.file("disk.img");
    const VolumeSpan volume = fat32_partition(image);
    run_tool({"mmd", "-i", mtools_image(image, volume), "::/WINDOWS"});
    // One 512-byte cluster holds 16 entries: "." and ".." and 14 files.
    fill_folder(dir, image, volume, 14, "::/WINDOWS/");
    const std::string picture = startup_picture(236);
    write_file(dir.file("LOGOS.SYS"), picture);
    const std::string before = read_image(image);

    const ChildRun run = run_disk({image, "put", dir.file("LOGOS.SYS")});
    ASSERT_EQ(run.exit_code, 0) << run.err;
    EXPECT_EQ(run.out.substr(run.out.rfind("wrote")),
              line("wrote C:\\WINDOWS\\LOGOS.SYS, 129078 bytes, a new file"));
    const std::string after = read_image(image);
    EXPECT_TRUE(only_expected_changes(before, after, volume, "LOGOS   SYS"));
    EXPECT_TRUE(fsck_clean(image, volume));
    EXPECT_TRUE(same_bytes(mtype(image, volume, "::/WINDOWS/LOGOS.SYS"), picture));
    for (int i = 0; i < 14; ++i)
        EXPECT_EQ(mtype(image, volume, "::/WINDOWS/F" + std::to_string(i)),
                  std::string(static_cast<std::size_t>(i) * 700, 'f'));
}

} // namespace
