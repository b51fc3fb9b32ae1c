// Chains of extended boot records that sfdisk does not make but other
// tools do: a record with no logical partition of its own, which Linux
// does not count, and a logical partition that covers the next record.
#include "support/disk_images.h"

#include <array>

namespace
{

constexpr std::uint32_t sector_bytes = 512;

// The partition entry at index of the sector at sector_number: type,
// first sector (from the sector's base), sectors.
void put_entry(std::string &disk, std::uint32_t sector_number, std::size_t index,
               const std::array<std::uint32_t, 3> &entry)
{
    const std::size_t at = std::size_t{sector_number} * sector_bytes + 446 + index * 16;
    disk[at + 4] = static_cast<char>(entry[0]);
    for (std::size_t byte = 0; byte < 4; ++byte) {
        disk[at + 8 + byte] = static_cast<char>(entry[1] >> (8 * byte));
        disk[at + 12 + byte] = static_cast<char>(entry[2] >> (8 * byte));
    }
    disk[std::size_t{sector_number} * sector_bytes + 510] = '\x55';
    disk[std::size_t{sector_number} * sector_bytes + 511] = '\xaa';
}

// A 4 MiB disk whose extended partition starts at sector 100; its first
// record holds first_logical (none if its type is 0) and links to a
// second record at sector 1100, which holds a logical partition 63
// sectors on, 2000 sectors long, with a FAT12 volume made in it.
std::string chained_disk(const TempDir &dir, const std::array<std::uint32_t, 3> &first_logical)
{
    std::string image = dir.file("disk.img");
    std::string disk(std::size_t{4} << 20, '\0');
    put_entry(disk, 0, 0, {5, 100, 8000});
    put_entry(disk, 100, 0, first_logical);
    put_entry(disk, 100, 1, {5, 1000, 3000});
    put_entry(disk, 1100, 0, {6, 63, 2000});
    write_file(image, disk);
    run_tool({"mkfs.fat", "-F", "12", "--offset", "1163", image, "1000"});
    return image;
}

TEST(DiskLogicalPartitions, ARecordWithoutAPartitionIsNotCounted)
{
    if (disk_tools_lacking())
        return;
    const TempDir dir;
    const std::string image = chained_disk(dir, {0, 0, 0});
    const ChildRun run = run_disk({"-p", "5", image});
    ASSERT_EQ(run.exit_code, 0) << run.err;
    EXPECT_NE(run.out.find(line("volume: partition 5, FAT12, 1024000 bytes from byte 595456")),
              std::string::npos)
        << run.out;
    EXPECT_EQ(run_disk({"-p", "6", image}).exit_code, 1);
}

TEST(DiskLogicalPartitions, OneCoveringTheNextRecordIsRefused)
{
    if (disk_tools_lacking())
        return;
    const TempDir dir;
    // Sectors 163 to 2162: over the second record, at sector 1100.
    const std::string image = chained_disk(dir, {6, 63, 2000});
    write_file(dir.file("LOGO.SYS"), startup_picture(236));
    const std::string before = read_image(image);
    const ChildRun run = run_disk({"-p", "6", image, "put", dir.file("LOGO.SYS")});
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_EQ(run.err, line("huespin-disk: " + image +
                            ": its partition table does not add up: partition 5 covers an "
                            "extended boot record"));
    EXPECT_TRUE(same_bytes(read_image(image), before));
}

} // namespace
