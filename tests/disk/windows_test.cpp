// huespin-disk.exe under Wine. The lock and read-only refusals need no
// file system. The rest works on images that the host's mkfs.fat and
// sfdisk made before this program ran (tests/disk/wine_images.sh make),
// and leaves them, with the bytes each should now hold as LOGO.SYS, for
// the host's fsck.fat and mtype to check after it (... check).
#include "support/test_support.h"
#include "system/wide_text.h"

#include <windows.h>

namespace
{

std::string disk_binary()
{
    return built_file(HUESPIN_DISK_BINARY_NAME);
}

// Puts the built binary first, so callers pass only huespin-disk's own arguments; options default
// to a plain run in the current folder.
ChildRun run_disk(const std::vector<std::string> &args, const RunOptions &options = {})
{
    std::vector<std::string> argv{disk_binary()};
    argv.insert(argv.end(), args.begin(), args.end());
    return run_program(argv, options);
}

// Passes each text through line() so every one ends with the platform's line end; an empty list
// gives "".
std::string lines(const std::vector<std::string> &texts)
{
    std::string all;
    for (const std::string &text : texts)
        all += line(text);
    return all;
}

// 1440 × 1024 = 1474560 bytes, the size of the floppy image whose volume line is expected below.
const std::string floppy_size = std::to_string(1440 * 1024);

// Another program's hold on the image, as a running virtual machine has it.
struct Holder : NamedRow {
    // The access and share flags are handed as they stand to CreateFileW for the holding handle.
    DWORD access = 0;
    DWORD share = 0;
    // When set, one byte at offset 201 is locked through the holding handle as well.
    bool lock_a_byte = false;
};

class DiskHeldOnWindows : public testing::TestWithParam<Holder>
{
};

TEST_P(DiskHeldOnWindows, IsNotWritten)
{
    const TempDir dir;
    const std::string image = dir.file("disk.img");
    // The image is 1474560 bytes of 0xf6, kept as the copy that the image must still equal after
    // the refused put.
    const std::string before(1440 * 1024, '\xf6');
    write_file(image, before);
    write_file(dir.file("LOGO.SYS"), startup_picture(236));
    const Holder &holder = GetParam();
    const HANDLE held = CreateFileW(wide_from_utf8(image).c_str(), holder.access, holder.share,
                                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    // LockFileEx takes its offset from the OVERLAPPED, so this names byte 201 for a lock of length
    // 1.
    OVERLAPPED byte_201{};
    byte_201.Offset = 201;
    if (holder.lock_a_byte) {
        // With no LOCKFILE_EXCLUSIVE_LOCK flag this is a shared lock, and
        // LOCKFILE_FAIL_IMMEDIATELY makes the assert fail instead of waiting if the byte cannot be
        // locked.
        ASSERT_NE(LockFileEx(held, LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &byte_201), 0);
    }
    const ChildRun run = run_disk({image, "put", dir.file("LOGO.SYS")});
    // The lock and the handle are let go before the expectations, so the hold lasts only through
    // the run.
    if (holder.lock_a_byte)
        UnlockFileEx(held, 0, 1, 0, &byte_201);
    CloseHandle(held);
    // Exit code 1 for a held image, where a read-only image below gives 2.
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, line("huespin-disk: " + image +
                            ": another program holds a lock on it; shut the virtual machine "
                            "down first"));
    EXPECT_TRUE(same_bytes(read_file(image), before));
}

// Two kinds of hold are tried: a reader with one locked byte, and a handle open for writing with
// no lock; both must be refused with the same message.
INSTANTIATE_TEST_SUITE_P(Disk, DiskHeldOnWindows,
                         testing::Values(Holder{{"a_byte_locked"},
                                                GENERIC_READ,
                                                FILE_SHARE_READ | FILE_SHARE_WRITE,
                                                true},
                                         Holder{{"open_to_write"},
                                                GENERIC_READ | GENERIC_WRITE,
                                                FILE_SHARE_READ | FILE_SHARE_WRITE,
                                                false}),
                         row_name);

TEST(DiskReadOnlyOnWindows, IsToldAndLeftAlone)
{
    const TempDir dir;
    const std::string image = dir.file("disk.img");
    const std::string before(1440 * 1024, '\xf6');
    write_file(image, before);
    write_file(dir.file("LOGO.SYS"), startup_picture(236));
    make_read_only(image);
    // The run is made as a user that the read-only bit binds; when no such run is possible,
    // lacking reports it and the test returns early.
    const auto run = run_unprivileged(dir, {disk_binary(), image, "put", dir.file("LOGO.SYS")});
    if (lacking(!run, "a read-only file that binds (Wine run as an unprivileged user)"))
        return;
    EXPECT_EQ(run->exit_code, 2);
    EXPECT_EQ(run->err,
              line("huespin-disk: " + image + ": cannot open it to write: Permission denied"));
    EXPECT_TRUE(same_bytes(read_file(image), before));
}

// What is not an image to open, named as the image.
struct NotAnImage : NamedRow {
    // When true, a folder is made at the image's path before the run.
    bool folder = false; // else nothing of that name
    std::vector<std::string> command;
    int exit_code = 0;
    std::string message; // after "huespin-disk: IMAGE: "
};

class DiskNotAnImageOnWindows : public testing::TestWithParam<NotAnImage>
{
};

TEST_P(DiskNotAnImageOnWindows, IsToldAsOnOtherSystems)
{
    const TempDir dir;
    const std::string image = dir.file("disk.img");
    // With folder false nothing is created, so the path names no file at all.
    if (GetParam().folder) {
        ASSERT_NE(CreateDirectoryW(wide_from_utf8(image).c_str(), nullptr), 0);
    }
    std::vector<std::string> args{image};
    args.insert(args.end(), GetParam().command.begin(), GetParam().command.end());
    const ChildRun run = run_disk(args);
    EXPECT_EQ(run.exit_code, GetParam().exit_code);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, line("huespin-disk: " + image + ": " + GetParam().message));
}

// Listing a missing image fails at opening it, colouring it fails at opening it to write, and both
// exit with 2; a folder exits with 1.
INSTANTIATE_TEST_SUITE_P(
    Disk, DiskNotAnImageOnWindows,
    testing::Values(
        NotAnImage{{"missing_listed"}, false, {}, 2, "cannot open it: No such file or directory"},
        NotAnImage{{"missing_coloured"},
                   false,
                   {"colour", "5"},
                   2,
                   "cannot open it to write: No such file or directory"},
        NotAnImage{{"folder_listed"}, true, {}, 1, "not a regular file"}),
    row_name);

// An image the host made, and what huespin-disk says of its volume.
struct HostImage : NamedRow {
    std::string volume; // the listing's volume line
};

class DiskImagesFromTheHost : public testing::TestWithParam<HostImage>
{
};

// list, put (new, then replacing), colour, get and list again, each
// answer byte for byte, the image's bytes compared around the colour.
TEST_P(DiskImagesFromTheHost, ListPutColourGet)
{
    // The images lie in the build's disk-images folder; when the host has not made them, the test
    // reports this and stops.
    const std::string folder = built_file("disk-images");
    const std::string name = GetParam().name + ".img";
    if (lacking(!path_exists(folder + "\\" + name),
                "the images the host makes first (dosfstools, mtools, fdisk)"))
        return;
    RunOptions in_folder;
    // Runs in the image folder so the image is named by its bare file name, the same name the
    // heading shows.
    in_folder.working_dir = folder;
    const TempDir dir;
    const std::string first = startup_picture(236);
    const std::string second = startup_picture(200, 199);
    write_file(dir.file("first.sys"), first);
    write_file(dir.file("second.sys"), second);
    // The heading's byte count is the image file's actual size, read before any run.
    const std::string heading =
        lines({"image: " + name + ", raw, " +
                   std::to_string(read_file(folder + "\\" + name).size()) + " bytes",
               GetParam().volume});
    const std::string others =
        lines({"C:\\WINDOWS\\LOGOW.SYS: not present", "C:\\WINDOWS\\LOGOS.SYS: not present",
               "C:\\MSDOS.SYS: not present"});

    ChildRun run = run_disk({name}, in_folder);
    EXPECT_EQ(run.exit_code, 0) << run.err;
    EXPECT_EQ(run.out, heading + line("C:\\LOGO.SYS: not present") + others);

    run = run_disk({name, "put", dir.file("first.sys"), "LOGO.SYS"}, in_folder);
    EXPECT_EQ(run.exit_code, 0) << run.err;
    // Only the first put reports "a new file"; the second, naming the same file as C:\LOGO.SYS,
    // replaces it.
    EXPECT_EQ(run.out, heading + line("wrote C:\\LOGO.SYS, 129078 bytes, a new file"));
    run = run_disk({name, "put", dir.file("second.sys"), "C:\\LOGO.SYS"}, in_folder);
    EXPECT_EQ(run.exit_code, 0) << run.err;
    EXPECT_EQ(run.out, heading + line("wrote C:\\LOGO.SYS, 129078 bytes"));

    // Taken after both puts, so the comparison below sees only what colour changed.
    const std::string before = read_file(folder + "\\" + name);
    run = run_disk({name, "colour", "100"}, in_folder);
    EXPECT_EQ(run.exit_code, 0) << run.err;
    const std::string told = "wrote C:\\LOGO.SYS's start colour, 100, at byte ";
    // rfind at position 0 checks that the output begins with heading and message; stoul then reads
    // the digits after it, for example 12345 from "at byte 12345 of the image".
    ASSERT_EQ(run.out.rfind(heading + told, 0), 0U) << run.out;
    const std::size_t at = std::stoul(run.out.substr(heading.size() + told.size()));
    const std::string after = read_file(folder + "\\" + name);
    EXPECT_EQ(run.out, heading + line(told + std::to_string(at) + " of the image"));
    std::string expected = before;
    ASSERT_LT(at, expected.size());
    // Every other byte of the image must be unchanged: only the reported offset may now hold 100.
    expected[at] = 100;
    EXPECT_TRUE(same_bytes(after, expected)) << "colour 100 at byte " << at;

    run = run_disk({name, "get", "LOGO.SYS", dir.file("got.sys")}, in_folder);
    EXPECT_EQ(run.exit_code, 0) << run.err;
    EXPECT_EQ(run.out, line("wrote " + dir.file("got.sys") + ", 129078 bytes"));
    // The file read back must be the second picture as patched() makes it with colour 100, not the
    // first.
    EXPECT_TRUE(same_bytes(read_file(dir.file("got.sys")), patched(second, 100)));
    run = run_disk({name}, in_folder);
    EXPECT_EQ(run.exit_code, 0) << run.err;
    EXPECT_EQ(run.out,
              heading + line("C:\\LOGO.SYS: 129078 bytes, shown, start colour 100") + others);
    // What the host's mtype must read back.
    write_file(folder + "\\" + GetParam().name + ".expected", patched(second, 100));
}

// The floppy's volume is the whole image from byte 0; the FAT16 volume is partition 1, 15728640
// bytes (15 MiB) starting at byte 1048576 (1 MiB).
INSTANTIATE_TEST_SUITE_P(
    Disk, DiskImagesFromTheHost,
    testing::Values(
        HostImage{{"floppy"},
                  "volume: the whole image, FAT12, " + floppy_size + " bytes from byte 0"},
        HostImage{{"fat16"}, "volume: partition 1, FAT16, 15728640 bytes from byte 1048576"}),
    row_name);

} // namespace
