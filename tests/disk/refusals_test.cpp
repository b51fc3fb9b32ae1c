// What huespin-disk refuses, and that a refused image is left as it was:
// a volume or root folder that is full, a missing \WINDOWS, an image in
// use or read-only, formats not handled, and images that do not add up.
#include "support/disk_images.h"

#include <functional>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace
{

// One row of the table below: options go before the image path, make builds the image in dir and
// returns the arguments that follow it, and the test expects exit_code and "huespin-disk: IMAGE: "
// followed by message on standard error.
struct Refusal : NamedRow {
    std::vector<std::string> options; // before the image
    // Makes the image in dir; returns huespin-disk's arguments after it.
    std::function<std::vector<std::string>(const TempDir &dir, const std::string &image)> make;
    // Each row in refusals() sets 1 here. The read-only case, which expects 2, is a separate test.
    int exit_code = 1;
    std::string message; // after "huespin-disk: IMAGE: "
};

// Writes a 236 startup picture and returns the arguments that put it, so most rows below are
// refused while putting the same file.
std::vector<std::string> put_logo(const TempDir &dir)
{
    write_file(dir.file("LOGO.SYS"), startup_picture(236));
    return {"put", dir.file("LOGO.SYS")};
}

// A disk of 4 MiB with the four primary entries given as (type, first
// sector, sectors), and sectors placed over it at their numbers.
std::string mbr_disk(const std::vector<std::array<std::uint32_t, 3>> &entries)
{
    // 4 MiB is 8192 sectors of 512. A partition from 2048 that is 100000 sectors long therefore
    // runs past the end.
    std::string disk(4 << 20, '\0');
    for (std::size_t i = 0; i < entries.size(); ++i) {
        // Entry i lies at 446 + i * 16. Its type is at byte 4, and its first sector and sector
        // count are little-endian at bytes 8 and 12. First sector 2048 (0x800), for example, is
        // stored as 00 08 00 00.
        const std::size_t at = 446 + i * 16;
        disk[at + 4] = static_cast<char>(entries[i][0]);
        for (std::size_t byte = 0; byte < 4; ++byte) {
            disk[at + 8 + byte] = static_cast<char>(entries[i][1] >> (8 * byte));
            disk[at + 12 + byte] = static_cast<char>(entries[i][2] >> (8 * byte));
        }
    }
    // Without the 0x55 0xAA signature at bytes 510-511, the sector is not a partition table at
    // all.
    disk[510] = '\x55';
    disk[511] = '\xaa';
    return disk;
}

// An extended boot record at sector, its logical partition 10 sectors
// at 63 after it, linking to the next record at next (from the extended
// partition's start), none if 0.
void place_ebr(std::string &disk, std::uint32_t sector, std::uint32_t next)
{
    // Reuses mbr_disk's layout for a record whose second entry, type 5, links onward. With next 0
    // that entry gets type 0, which ends the chain.
    std::string ebr = mbr_disk({{6, 63, 10}, {next == 0 ? 0U : 5U, next, 100}});
    // Only the first sector of the built disk is kept, so it overwrites just the one sector.
    disk.replace(std::size_t{sector} * 512, 512, ebr.substr(0, 512));
}

// A floppy holding LOGO.SYS, its FAT12 entry for cluster 3 set to value.
std::vector<std::string> floppy_chain(const TempDir &dir, const std::string &image,
                                      std::uint32_t value)
{
    // LOGO.SYS is copied in first, so its clusters are allocated before one FAT entry is
    // rewritten.
    const VolumeSpan volume = make_floppy(image);
    write_file(dir.file("LOGO.SYS"), startup_picture(236));
    mcopy_in(image, volume, dir.file("LOGO.SYS"), "::/LOGO.SYS");
    std::string bytes = read_image(image);
    // Cluster 3, an odd one, in both FATs, which begin at sectors 1 and 10.
    for (const std::size_t fat : {std::size_t{512}, std::size_t{10} * 512}) {
        // A FAT12 entry for cluster n starts at byte n + n / 2, so cluster 3 starts at byte 4 of
        // each FAT.
        const std::size_t at = fat + 3 + 3 / 2;
        // An odd cluster's 12 bits take the high nibble of its first byte and all of the next. The
        // low nibble belongs to cluster 2 and is kept. Value 2 gives 0x20 | nibble, then 0x00.
        // Value 0xff0 gives 0x0? with the nibble, then 0xff.
        const std::uint32_t pair = (static_cast<unsigned char>(bytes[at]) & 0x0fU) | (value << 4U);
        bytes[at] = static_cast<char>(pair & 0xffU);
        bytes[at + 1] = static_cast<char>(pair >> 8U);
    }
    // Both copies are written, so they still agree with each other.
    write_file(image, bytes);
    // colour reads LOGO.SYS through its chain, so the broken entry is reached.
    return {"colour"};
}

std::vector<Refusal> refusals()
{
    // Appended to the two cluster-chain messages below.
    const std::string repair = "; repair the volume first (ScanDisk, or fsck.fat)";
    // The test appends the image path and " disk.img" to any message that names qemu-img.
    const std::string convert = ", which huespin-disk cannot open yet; convert it to a raw one "
                                "with qemu-img convert -O raw ";
    // Builds a 1 MiB image of zeros with head placed at byte at. Nothing else in it is filled in.
    auto magic = [](const std::string &head, std::size_t at = 0) {
        return [head, at](const TempDir &, const std::string &image) {
            std::string bytes(1 << 20, '\0');
            bytes.replace(at, head.size(), head);
            write_file(image, bytes);
            return std::vector<std::string>{};
        };
    };
    return {
        {{"full_volume"},
         {},
         [](const TempDir &dir, const std::string &image) {
             const VolumeSpan volume = make_floppy(image);
             // 1400 KiB fills most of the 1.44 MB floppy, which leaves too little room for the
             // picture.
             write_file(dir.file("big"), std::string(std::size_t{1400} * 1024, 'b'));
             mcopy_in(image, volume, dir.file("big"), "::/BIG");
             return put_logo(dir);
         },
         1,
         "the volume is full: C:\\LOGO.SYS needs 105472 bytes more than are free"},
        {{"full_root_folder"},
         {},
         [](const TempDir &dir, const std::string &image) {
             const VolumeSpan volume = make_floppy(image);
             std::vector<std::string> mcopy{"mcopy", "-i", mtools_image(image, volume)};
             // 224 one-byte files use every entry of the floppy's fixed root folder.
             for (int i = 0; i < 224; ++i) {
                 mcopy.push_back(dir.file("F" + std::to_string(i)));
                 write_file(mcopy.back(), "x");
             }
             mcopy.emplace_back("::/");
             run_tool(mcopy);
             return put_logo(dir);
         },
         1,
         "the root folder is full: no place is left after its last entry, and deleted entries "
         "are kept"},
        {{"no_windows_folder"},
         {},
         [](const TempDir &dir, const std::string &image) {
             make_floppy(image);
             // Put with no path on the image. The expected message shows this name is meant for
             // \WINDOWS.
             write_file(dir.file("logow.sys"), startup_picture(0));
             return std::vector<std::string>{"put", dir.file("logow.sys")};
         },
         1,
         "there is no folder C:\\WINDOWS"},
        {{"chain_that_loops"},
         {},
         [](const TempDir &dir, const std::string &image) { return floppy_chain(dir, image, 2); },
         1,
         "C:\\LOGO.SYS: a cluster chain loops" + repair},
        {{"chain_that_leaves_the_volume"},
         {},
         [](const TempDir &dir, const std::string &image) {
             return floppy_chain(dir, image, 0xff0);
         },
         1,
         "C:\\LOGO.SYS: a cluster chain points outside the volume" + repair},
        {{"zero_bytes_per_sector"},
         {},
         [](const TempDir &dir, const std::string &image) {
             make_floppy(image);
             std::string bytes = read_image(image);
             // Bytes 11-12 of the boot sector hold bytes per sector. Zero is not a power of two.
             bytes[11] = bytes[12] = '\0';
             write_file(image, bytes);
             return put_logo(dir);
         },
         1,
         "it holds neither a partition table nor a FAT volume that adds up: its bytes per "
         "sector are not a power of two from 512 to 4096"},
        {{"overlapping_partitions"},
         {},
         [](const TempDir &dir, const std::string &image) {
             // Partition 1 covers sectors 2048 to 6143, and partition 2 starts at 4000, inside it.
             write_file(image, mbr_disk({{6, 2048, 4096}, {6, 4000, 1000}}));
             return put_logo(dir);
         },
         1,
         "its partition table does not add up: partitions 1 and 2 overlap"},
        {{"partition_past_the_end"},
         {},
         [](const TempDir &dir, const std::string &image) {
             write_file(image, mbr_disk({{6, 2048, 100000}}));
             return put_logo(dir);
         },
         1,
         "its partition table does not add up: a partition reaches past the end of the disk "
         "or of its extended partition"},
        {{"logical_partitions_in_a_loop"},
         {},
         [](const TempDir &dir, const std::string &image) {
             std::string disk = mbr_disk({{5, 2048, 6000}});
             // Links run from the extended partition's start at 2048: 2048 to 3048, 3048 to 4048,
             // then 4048 back to 3048.
             place_ebr(disk, 2048, 1000);
             place_ebr(disk, 3048, 2000);
             place_ebr(disk, 4048, 1000);
             write_file(image, disk);
             return put_logo(dir);
         },
         1,
         "its partition table does not add up: the chain of logical partitions loops"},
        {{"no_such_partition"},
         {"-p", "3"},
         [](const TempDir &dir, const std::string &image) {
             write_file(image, mbr_disk({{6, 2048, 4096}}));
             return put_logo(dir);
         },
         1,
         "it has no partition 3"},
        {{"extended_partition_chosen"},
         {"-p", "2"},
         [](const TempDir &dir, const std::string &image) {
             // Partition 2 is the type 5 entry, so -p 2 names the extended partition itself.
             std::string disk = mbr_disk({{6, 2048, 2048}, {5, 4096, 2000}});
             place_ebr(disk, 4096, 0);
             write_file(image, disk);
             return put_logo(dir);
         },
         1,
         "partition 2 is the extended partition, which holds the logical ones: 5 and up"},
        {{"qcow2"},
         {},
         magic(std::string("QFI\xfb\0\0\0\3", 8)),
         1,
         "it is a QCOW2 image" + convert},
        {{"qcow_version_1"},
         {},
         magic(std::string("QFI\xfb\0\0\0\1", 8)),
         1,
         "it is a QCOW image" + convert},
        {{"vmdk_sparse"}, {}, magic("KDMV"), 1, "it is a VMDK image" + convert},
        {{"vmdk_descriptor"},
         {},
         magic("# Disk DescriptorFile\n"),
         1,
         "it is a VMDK image" + convert},
        {{"vhdx"}, {}, magic("vhdxfile"), 1, "it is a VHDX image" + convert},
        {{"vhd_fixed"},
         {},
         magic("conectix", (1 << 20) - 512),
         1,
         "its VHD footer's checksum is wrong"},
        {{"vdi"},
         {},
         magic(std::string("<<< Oracle VM VirtualBox Disk Image >>>\n").append(24, '\0') +
               "\x7f\x10\xda\xbe"),
         1,
         "its VDI version is not 1.1"},
    };
}

class Refusals : public testing::TestWithParam<Refusal>
{
};

TEST_P(Refusals, TellWhyAndLeaveTheImageAsItWas)
{
    if (disk_tools_lacking())
        return;
    const TempDir dir;
    const std::string image = dir.file("disk.img");
    const std::vector<std::string> command = GetParam().make(dir, image);
    // Taken after make, so the comparison at the end covers only what huespin-disk did.
    const std::string before = read_image(image);
    std::vector<std::string> args = GetParam().options;
    args.push_back(image);
    args.insert(args.end(), command.begin(), command.end());
    const ChildRun run = run_disk(args);
    EXPECT_EQ(run.exit_code, GetParam().exit_code);
    std::string expected = "huespin-disk: " + image + ": " + GetParam().message;
    // The conversion hint ends with the source path and a target file name.
    if (GetParam().message.find("qemu-img") != std::string::npos)
        expected += image + " disk.img";
    // A refusal is the one line on standard error, and nothing is written to standard output.
    EXPECT_EQ(run.err, line(expected));
    EXPECT_EQ(run.out, "");
    EXPECT_TRUE(same_bytes(read_image(image), before));
}

INSTANTIATE_TEST_SUITE_P(Disk, Refusals, testing::ValuesIn(refusals()), row_name);

TEST(DiskInUse, AnImageLockedByAnotherProgramIsNotWritten)
{
    if (disk_tools_lacking())
        return;
    const TempDir dir;
    const std::string image = dir.file("disk.img");
    make_floppy(image);
    const std::vector<std::string> put = put_logo(dir);
    const std::string before = read_image(image);
    // QEMU holds open file description locks on single bytes of a running
    // machine's image; this test holds one as it would.
    const int fd = open(image.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_NE(fd, -1);
    // A read lock on one byte, 201, taken through an open file description. This is unlike the
    // flock in the next test.
    struct flock lock {
    };
    lock.l_type = F_RDLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = 201;
    lock.l_len = 1;
    ASSERT_EQ(fcntl(fd, F_OFD_SETLK, &lock), 0);
    const ChildRun run = run_disk({image, put[0], put[1]});
    // Closing the descriptor drops the lock, so the listing below runs with no lock held.
    close(fd);
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_EQ(run.err, line("huespin-disk: " + image +
                            ": another program holds a lock on it; shut the virtual machine "
                            "down first"));
    EXPECT_TRUE(same_bytes(read_image(image), before));
    // The listing only reads, and takes no lock.
    EXPECT_EQ(run_disk({image}).exit_code, 0);
}

// Some emulators and scripts lock with flock(2), which fcntl locks do not see.
TEST(DiskInUse, AnImageFlockedByAnotherProgramIsNotWritten)
{
    if (disk_tools_lacking())
        return;
    const TempDir dir;
    const std::string image = dir.file("disk.img");
    make_floppy(image);
    const std::vector<std::string> put = put_logo(dir);
    const std::string before = read_image(image);
    const int fd = open(image.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_NE(fd, -1);
    // A shared flock, which a fcntl lock check would not see.
    ASSERT_EQ(flock(fd, LOCK_SH), 0);
    const ChildRun run = run_disk({image, put[0], put[1]});
    close(fd);
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_NE(run.err.find("another program holds a lock on it"), std::string::npos) << run.err;
    EXPECT_TRUE(same_bytes(read_image(image), before));
}

TEST(DiskReadOnly, AnImageThatCannotBeWrittenIsToldAndLeftAlone)
{
    if (disk_tools_lacking())
        return;
    const TempDir dir;
    const std::string image = dir.file("disk.img");
    make_floppy(image);
    const std::vector<std::string> put = put_logo(dir);
    const std::string before = read_image(image);
    // The permissions are changed only after before is read.
    make_read_only(image);
    // The run drops privileges, because a privileged process could still open the read-only file
    // for writing. When setpriv is not available, no run is returned and the test ends.
    const auto run = run_unprivileged(dir, {disk_binary(), image, put[0], put[1]});
    if (lacking(!run, "setpriv"))
        return;
    // Failing to open the image gives 2 rather than the 1 that the refusals above give.
    EXPECT_EQ(run->exit_code, 2);
    EXPECT_EQ(run->err,
              line("huespin-disk: " + image + ": cannot open it to write: Permission denied"));
    EXPECT_TRUE(same_bytes(read_image(image), before));
}

} // namespace
