// What huespin-disk tells beside a run that succeeds: a listing or get of
// an image another program holds a lock on warns that the machine may be
// running, a picture put that Windows cannot show is warned of; and a
// FAT32 that keeps one active FAT is read from that copy.
#include "support/disk_images.h"

#include <algorithm>
#include <functional>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace
{

const std::string held_warning =
    line("warning: another program holds a lock on the image, so its virtual machine may be "
         "running: what is read may be stale or half written");

// A lock another program holds on the image at fd, as the running
// machine would hold it.
struct Holder : NamedRow {
    std::function<bool(int fd)> hold;
};

std::vector<Holder> holders()
{
    return {
        // QEMU's open file description locks on single bytes.
        {{"ofd_read_lock"},
         [](int fd) {
             struct flock lock {
             };
             lock.l_type = F_RDLCK;
             lock.l_whence = SEEK_SET;
             lock.l_start = 201;
             lock.l_len = 1;
             return fcntl(fd, F_OFD_SETLK, &lock) == 0;
         }},
        {{"flock_shared"}, [](int fd) { return flock(fd, LOCK_SH) == 0; }},
        {{"none"}, [](int) { return true; }},
    };
}

class HeldImages : public testing::TestWithParam<Holder>
{
};

TEST_P(HeldImages, ListAndGetWarnButSucceed)
{
    if (disk_tools_lacking())
        return;
    const TempDir dir;
    const std::string image = dir.file("disk.img");
    const VolumeSpan volume = make_floppy(image);
    const std::string picture = startup_picture(236);
    write_file(dir.file("LOGO.SYS"), picture);
    mcopy_in(image, volume, dir.file("LOGO.SYS"), "::/LOGO.SYS");
    const std::string before = read_image(image);
    const int fd = open(image.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_NE(fd, -1);
    ASSERT_TRUE(GetParam().hold(fd));
    const bool held = GetParam().name != "none";
    const std::string warned = held ? held_warning : "";

    const ChildRun list = run_disk({image});
    const ChildRun got = run_disk({image, "get", "LOGO.SYS", dir.file("got.sys")});
    const ChildRun piped = run_disk({image, "get", "LOGO.SYS", "-"});
    // The lock held still refuses a write, while the warning stays a
    // reader's.
    const ChildRun colour = run_disk({image, "colour", "9"});
    close(fd);

    EXPECT_EQ(list.exit_code, 0) << list.err;
    EXPECT_EQ(list.err, "");
    EXPECT_EQ(list.out.find(held_warning) != std::string::npos, held) << list.out;
    EXPECT_EQ(got.exit_code, 0) << got.err;
    EXPECT_EQ(got.out, warned + line("wrote " + dir.file("got.sys") + ", 129078 bytes"));
    EXPECT_TRUE(same_bytes(read_file(dir.file("got.sys")), picture));
    EXPECT_EQ(piped.exit_code, 0) << piped.err;
    EXPECT_TRUE(same_bytes(piped.out, picture));
    EXPECT_EQ(piped.err, warned + line("wrote standard output, 129078 bytes"));
    EXPECT_EQ(colour.exit_code, held ? 1 : 0) << colour.err;
    if (held) {
        EXPECT_TRUE(same_bytes(read_image(image), before));
    }
}

INSTANTIATE_TEST_SUITE_P(Disk, HeldImages, testing::ValuesIn(holders()), row_name);

struct PutPicture : NamedRow {
    std::string bytes;
    std::string path;    // on the image
    std::string warning; // the line after "wrote", if any
};

std::vector<PutPicture> put_pictures()
{
    std::string wide = startup_picture(236);
    wide[18] = '\x41'; // 321 pixels wide
    wide[19] = '\x01';
    return {
        {{"shown_picture"}, startup_picture(236), "LOGO.SYS", ""},
        {{"text_as_logo"},
         "not a picture",
         "LOGO.SYS",
         "warning: Windows cannot show C:\\LOGO.SYS: not a bitmap: the file does not begin with "
         "BM, so Windows 95 will not show it"},
        {{"wrong_width_as_logos"},
         wide,
         "\\WINDOWS\\LOGOS.SYS",
         "warning: Windows cannot show C:\\WINDOWS\\LOGOS.SYS: "},
        {{"text_as_other_file"}, "not a picture", "README.TXT", ""},
    };
}

class PutPictures : public testing::TestWithParam<PutPicture>
{
};

TEST_P(PutPictures, AreWrittenAndWarnedOfWhenWindowsCannotShowThem)
{
    if (disk_tools_lacking())
        return;
    const TempDir dir;
    const std::string image = dir.file("disk.img");
    const VolumeSpan volume = make_floppy(image);
    run_tool({"mmd", "-i", mtools_image(image, volume), "::/WINDOWS"});
    write_file(dir.file("file"), GetParam().bytes);

    const ChildRun run = run_disk({image, "put", dir.file("file"), GetParam().path});
    ASSERT_EQ(run.exit_code, 0) << run.err;
    const std::string wrote =
        "wrote C:\\" + GetParam().path.substr(GetParam().path.front() == '\\' ? 1 : 0) + ", " +
        std::to_string(GetParam().bytes.size()) + " bytes, a new file\n";
    const std::string tail = run.out.substr(run.out.rfind("wrote"));
    ASSERT_EQ(tail.compare(0, wrote.size(), wrote), 0) << run.out;
    const std::string warning = tail.substr(wrote.size());
    if (GetParam().warning.empty()) {
        EXPECT_EQ(warning, "");
    } else {
        // One line, which begins as given.
        EXPECT_EQ(warning.compare(0, GetParam().warning.size(), GetParam().warning), 0) << warning;
        EXPECT_EQ(warning.find('\n'), warning.size() - 1) << warning;
    }
    std::string mtools_name = "::" + GetParam().path;
    std::replace(mtools_name.begin(), mtools_name.end(), '\\', '/');
    if (mtools_name[2] != '/')
        mtools_name.insert(2, "/");
    EXPECT_TRUE(same_bytes(mtype(image, volume, mtools_name), GetParam().bytes));
    EXPECT_TRUE(fsck_clean(image, volume));
}

INSTANTIATE_TEST_SUITE_P(Disk, PutPictures, testing::ValuesIn(put_pictures()), row_name);

// A FAT32 with mirroring off (bit 7 of its extended flags) uses only the
// copy bits 0-3 name: a file is read through that one, whatever the others hold.
TEST(DiskActiveFat, IsTheCopyReadOnAFat32NotMirrored)
{
    if (disk_tools_lacking())
        return;
    const TempDir dir;
    const std::string image = dir.file("disk.img");
    run_tool({"mkfs.fat", "-F", "32", "-s", "1", "-C", image, "40000"});
    std::string file(5000, '\0');
    for (std::size_t i = 0; i < file.size(); ++i)
        file[i] = static_cast<char>(i * 7 + i / 251);
    write_file(dir.file("D.BIN"), file);
    mcopy_in(image, {0, std::uint64_t{40000} * 1024}, dir.file("D.BIN"), "::/D.BIN");
    std::string bytes = read_image(image);
    bytes[40] = '\x81';
    // The first copy's entries past the root's cluster, the file's, freed.
    const std::size_t first_fat = std::size_t{512} * static_cast<unsigned char>(bytes[14]);
    constexpr std::size_t freed = std::size_t{40} * 4;
    bytes.replace(first_fat + std::size_t{3} * 4, freed, std::string(freed, '\0'));
    write_file(image, bytes);

    ChildRun run = run_disk({image, "get", "D.BIN", dir.file("got.bin")});
    ASSERT_EQ(run.exit_code, 0) << run.err;
    EXPECT_TRUE(same_bytes(read_file(dir.file("got.bin")), file));

    bytes[40] = '\x83'; // the fourth of two copies
    write_file(image, bytes);
    run = run_disk({image});
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_EQ(run.err, line("huespin-disk: " + image +
                            ": it holds neither a partition table nor a FAT volume that adds up: "
                            "its active FAT is not one of its 2 copies"));
}

} // namespace
