// Volumes that are damaged in ways a single file's checks do not see:
// chains that cross, a folder entry that names no cluster, FAT copies
// that differ. A write is refused before its first byte, and a read
// does not take the damage for something else.
#include "support/disk_images.h"

#include <functional>

namespace
{

constexpr std::size_t floppy_root =
    std::size_t{19} * 512; // the root folder's first byte on a floppy
constexpr std::size_t logo_size = 129078;
const std::string repair = "; repair the volume first (ScanDisk, or fsck.fat)";

// Where the root folder's entry named name (11 bytes) lies in bytes.
std::size_t root_entry(const std::string &bytes, std::size_t root, const std::string &name)
{
    for (std::size_t at = root; at < root + std::size_t{224} * 32; at += 32) {
        if (bytes.compare(at, 11, name) == 0)
            return at;
    }
    ADD_FAILURE() << name << " is not in the root folder";
    return root;
}

std::uint32_t entry_cluster(const std::string &bytes, std::size_t entry)
{
    return static_cast<unsigned char>(bytes[entry + 26]) |
           static_cast<unsigned>(static_cast<unsigned char>(bytes[entry + 27]) << 8U);
}

void set_entry_cluster(std::string &bytes, std::size_t entry, std::uint32_t cluster)
{
    bytes[entry + 26] = static_cast<char>(cluster & 0xffU);
    bytes[entry + 27] = static_cast<char>(cluster >> 8U);
}

// A floppy holding A.TXT, then LOGO.SYS, then \WINDOWS with LOGOW.SYS.
std::string floppy_with_files(const TempDir &dir, const std::string &image)
{
    const VolumeSpan volume = make_floppy(image);
    write_file(dir.file("A.TXT"), std::string(logo_size, 'a'));
    write_file(dir.file("LOGO.SYS"), startup_picture(236));
    mcopy_in(image, volume, dir.file("A.TXT"), "::/A.TXT");
    mcopy_in(image, volume, dir.file("LOGO.SYS"), "::/LOGO.SYS");
    run_tool({"mmd", "-i", mtools_image(image, volume), "::/WINDOWS"});
    mcopy_in(image, volume, dir.file("LOGO.SYS"), "::/WINDOWS/LOGOW.SYS");
    return read_image(image);
}

struct Damage : NamedRow {
    // Damages the floppy's bytes, made by floppy_with_files.
    std::function<void(std::string &bytes)> damage;
    std::vector<std::string> command; // after the image; LOGO.SYS is in the test's folder
    std::string message;              // after "huespin-disk: IMAGE: "
};

std::vector<Damage> damages()
{
    return {
        {{"logo_sharing_another_files_chain"},
         [](std::string &bytes) {
             const std::uint32_t a =
                 entry_cluster(bytes, root_entry(bytes, floppy_root, "A       TXT"));
             set_entry_cluster(bytes, root_entry(bytes, floppy_root, "LOGO    SYS"), a);
         },
         {"put", "LOGO.SYS"},
         "C:\\LOGO.SYS shares its clusters with another file or folder" + repair},
        {{"logo_running_through_a_folder"},
         [](std::string &bytes) {
             const std::size_t logo = root_entry(bytes, floppy_root, "LOGO    SYS");
             const std::uint32_t folder =
                 entry_cluster(bytes, root_entry(bytes, floppy_root, "WINDOWS    "));
             set_entry_cluster(bytes, logo, folder);
             bytes.replace(logo + 28, 4, std::string("\x00\x02\x00\x00", 4));
         },
         {"colour", "9"},
         "C:\\WINDOWS shares its clusters with another file or folder" + repair},
        {{"folder_entry_naming_no_cluster"},
         [](std::string &bytes) {
             set_entry_cluster(bytes, root_entry(bytes, floppy_root, "WINDOWS    "), 0);
         },
         {"put", "LOGO.SYS", "\\WINDOWS\\LOGOW.SYS"},
         "the folder C:\\WINDOWS is damaged: its entry names no cluster" + repair},
        {{"fat_copies_that_differ"},
         [](std::string &bytes) { bytes[512 + 9 * 512 + 4000] = '\x01'; },
         {"colour", "9"},
         "its FAT copies differ" + repair},
    };
}

class Damaged : public testing::TestWithParam<Damage>
{
};

TEST_P(Damaged, IsNotWrittenAndSaysWhy)
{
    if (disk_tools_lacking())
        return;
    const TempDir dir;
    const std::string image = dir.file("disk.img");
    std::string bytes = floppy_with_files(dir, image);
    GetParam().damage(bytes);
    write_file(image, bytes);
    std::vector<std::string> args{image};
    for (const std::string &arg : GetParam().command)
        args.push_back(arg == "LOGO.SYS" ? dir.file(arg) : arg);
    const ChildRun run = run_disk(args);
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_EQ(run.err, line("huespin-disk: " + image + ": " + GetParam().message));
    EXPECT_EQ(run.out, "");
    EXPECT_TRUE(same_bytes(read_image(image), bytes));
}

INSTANTIATE_TEST_SUITE_P(Disk, Damaged, testing::ValuesIn(damages()), row_name);

// Only the root has no cluster; a folder whose entry names none is not
// taken for the root by a read either.
TEST(DiskDamagedFolder, IsNotReadAsTheRoot)
{
    if (disk_tools_lacking())
        return;
    const TempDir dir;
    const std::string image = dir.file("disk.img");
    std::string bytes = floppy_with_files(dir, image);
    set_entry_cluster(bytes, root_entry(bytes, floppy_root, "WINDOWS    "), 0);
    write_file(image, bytes);
    const ChildRun get = run_disk({image, "get", "\\WINDOWS\\LOGO.SYS", dir.file("out")});
    EXPECT_EQ(get.exit_code, 1);
    EXPECT_EQ(get.err, line("huespin-disk: " + image +
                            ": the folder C:\\WINDOWS is damaged: its entry names no cluster"));
    const ChildRun list = run_disk({image});
    EXPECT_NE(list.out.find("C:\\WINDOWS\\LOGOW.SYS: cannot be read: the folder C:\\WINDOWS is "
                            "damaged: its entry names no cluster\n"),
              std::string::npos)
        << list.out;
}

} // namespace

namespace
{

struct Superfloppy : NamedRow {
    std::vector<std::string> mkfs; // mkfs.fat's options before -C
    std::size_t kib = 0;
    int flags = -1; // BPB_ExtFlags' low byte set to this; -1 leaves it
    std::vector<std::string> command;
    std::string message;
};

class Superfloppies : public testing::TestWithParam<Superfloppy>
{
};

// FAT32 volumes huespin-disk refuses: one whose cluster count makes it a
// FAT16 to Windows, and one whose FATs are not mirrored copies.
TEST_P(Superfloppies, AreRefusedAndSayWhy)
{
    if (disk_tools_lacking())
        return;
    const TempDir dir;
    const std::string image = dir.file("disk.img");
    std::vector<std::string> mkfs{"mkfs.fat"};
    mkfs.insert(mkfs.end(), GetParam().mkfs.begin(), GetParam().mkfs.end());
    mkfs.insert(mkfs.end(), {"-C", image, std::to_string(GetParam().kib)});
    run_tool(mkfs);
    std::string bytes = read_image(image);
    if (GetParam().flags >= 0)
        bytes[40] = static_cast<char>(GetParam().flags);
    write_file(image, bytes);
    std::vector<std::string> args{image};
    args.insert(args.end(), GetParam().command.begin(), GetParam().command.end());
    const ChildRun run = run_disk(args);
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_EQ(run.err, line("huespin-disk: " + image + ": " + GetParam().message));
    EXPECT_TRUE(same_bytes(read_image(image), bytes));
}

INSTANTIATE_TEST_SUITE_P(
    Disk, Superfloppies,
    testing::Values(
        Superfloppy{{"fat32_fields_on_fat16_clusters"},
                    {"-F", "32", "-s", "8"},
                    102400,
                    -1,
                    {},
                    "it holds neither a partition table nor a FAT volume that adds up: it has "
                    "FAT32 fields with a FAT16's cluster count (25546), which Windows reads as "
                    "FAT16"},
        Superfloppy{{"fat32_not_mirrored"},
                    {"-F", "32", "-s", "1"},
                    40000,
                    0x80,
                    {"colour", "9"},
                    "its FAT32 keeps one active FAT, not mirrored copies, which huespin-disk does "
                    "not write"}),
    row_name);

} // namespace

namespace
{

// Some old tools wrote short names in lower case; DOS still finds them,
// and so does put, which replaces the file rather than adding a second.
TEST(DiskLowerCaseEntry, IsTheFileOfThatName)
{
    if (disk_tools_lacking())
        return;
    const TempDir dir;
    const std::string image = dir.file("disk.img");
    std::string bytes = floppy_with_files(dir, image);
    const std::size_t logo = root_entry(bytes, floppy_root, "LOGO    SYS");
    bytes.replace(logo, 4, "logo");
    write_file(image, bytes);
    write_file(dir.file("new.sys"), startup_picture(200, 100));
    const ChildRun run = run_disk({image, "put", dir.file("new.sys"), "LOGO.SYS"});
    ASSERT_EQ(run.exit_code, 0) << run.err;
    EXPECT_EQ(run.out.substr(run.out.rfind("wrote")), line("wrote C:\\LOGO.SYS, 129078 bytes"));
    const std::string after = read_image(image);
    EXPECT_EQ(after.compare(logo, 11, "logo    SYS"), 0);
    EXPECT_TRUE(fsck_clean(image, {0, after.size()}));
}

// FAT12 and FAT16 leave bytes 20-21 of an entry to other uses (OS/2's
// extended attributes, some DOS versions' access rights); a replace keeps them.
TEST(DiskEntryHighHalf, IsKeptOnFat12)
{
    if (disk_tools_lacking())
        return;
    const TempDir dir;
    const std::string image = dir.file("disk.img");
    std::string bytes = floppy_with_files(dir, image);
    const std::size_t logo = root_entry(bytes, floppy_root, "LOGO    SYS");
    bytes.replace(logo + 20, 2, "\x34\x12");
    write_file(image, bytes);
    write_file(dir.file("new.sys"), startup_picture(200, 100));
    const ChildRun run = run_disk({image, "put", dir.file("new.sys"), "LOGO.SYS"});
    ASSERT_EQ(run.exit_code, 0) << run.err;
    EXPECT_EQ(read_image(image).compare(logo + 20, 2, "\x34\x12"), 0);
}

} // namespace
