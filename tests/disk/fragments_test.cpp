// A LOGO.SYS spread over clusters between other files, as a volume in
// use holds it, beside long names and deleted entries: huespin-disk reads
// it whole, grows it, shrinks it, and leaves every other entry of the
// folder as it was.
#include "support/disk_images.h"

namespace
{

constexpr std::uint64_t mib = 1 << 20;

unsigned field(const std::string &bytes, std::size_t at, std::size_t size)
{
    unsigned value = 0;
    for (std::size_t i = size; i > 0; --i)
        value = (value << 8U) | static_cast<unsigned char>(bytes[at + i - 1]);
    return value;
}

// Where a FAT16 volume's root folder lies, from its boot sector.
std::string root_folder(const std::string &image, const VolumeSpan &volume)
{
    const std::string boot = image.substr(volume.first, 512);
    const unsigned sector = field(boot, 11, 2);
    const std::uint64_t first =
        volume.first +
        std::uint64_t{sector} * (field(boot, 14, 2) + field(boot, 16, 1) * field(boot, 22, 2));
    return image.substr(first, std::size_t{field(boot, 17, 2)} * 32);
}

// The entries of two copies of a folder that differ, by index.
std::vector<std::size_t> changed_entries(const std::string &before, const std::string &after)
{
    std::vector<std::size_t> changed;
    for (std::size_t at = 0; at + 32 <= before.size(); at += 32) {
        if (before.compare(at, 32, after, at, 32) != 0)
            changed.push_back(at / 32);
    }
    return changed;
}

class Fragments : public testing::Test
{
  public:
    void SetUp() override
    {
        if (disk_tools_lacking())
            GTEST_SKIP();
        // One sector per cluster, so that small files leave small holes.
        volume = make_partitioned(image, 16, "label: dos\nstart=2048, type=6, bootable\n",
                                  {mib, 15 * mib}, 16, {"-s", "1"});
        for (const char *name : {"A.TXT", "B.TXT", "C.TXT", "D.TXT"}) {
            write_file(dir.file(name), std::string(700, name[0]));
            mcopy_in(image, volume, dir.file(name), std::string("::/") + name);
        }
        run_tool({"mdel", "-i", mtools_image(image, volume), "::/A.TXT", "::/C.TXT"});
        write_file(dir.file("long"), "a file with a long name");
        mcopy_in(image, volume, dir.file("long"), "::/A Long File Name.txt");
        mcopy_in(image, volume, dir.file("fragmented"), "::/LOGO.SYS");
    }

    // put of bytes as LOGO.SYS, checked with the oracles: the volume
    // clean, LOGO.SYS and the other files read back, and no entry of the
    // root folder changed but LOGO.SYS's.
    void put_and_check(const std::string &bytes)
    {
        const std::string before = root_folder(read_image(image), volume);
        write_file(dir.file("new.sys"), bytes);
        const ChildRun run = run_disk({image, "put", dir.file("new.sys"), "LOGO.SYS"});
        ASSERT_EQ(run.exit_code, 0) << run.err;
        EXPECT_TRUE(fsck_clean(image, volume));
        EXPECT_TRUE(same_bytes(mtype(image, volume, "::/LOGO.SYS"), bytes));
        EXPECT_EQ(mtype(image, volume, "::/B.TXT"), std::string(700, 'B'));
        EXPECT_EQ(mtype(image, volume, "::/D.TXT"), std::string(700, 'D'));
        EXPECT_EQ(mtype(image, volume, "::/A Long File Name.txt"), "a file with a long name");
        const std::string after = root_folder(read_image(image), volume);
        const std::vector<std::size_t> changed = changed_entries(before, after);
        ASSERT_EQ(changed.size(), 1U);
        EXPECT_EQ(after.substr(changed[0] * 32, 11), "LOGO    SYS");
    }

    TempDir dir;
    std::string image = dir.file("disk.img");
    std::string picture = startup_picture(236);
    VolumeSpan volume;

    // Written before SetUp copies it in.
    bool written = (write_file(dir.file("fragmented"), startup_picture(236)), true);
};

TEST_F(Fragments, AFragmentedPictureIsReadWhole)
{
    const ChildRun run = run_disk({image, "get", "C:\\LOGO.SYS", dir.file("out.sys")});
    ASSERT_EQ(run.exit_code, 0) << run.err;
    EXPECT_TRUE(same_bytes(read_file(dir.file("out.sys")), picture));
}

TEST_F(Fragments, AFragmentedPictureGrowsAndShrinksWithTheVolumeClean)
{
    std::string longer = startup_picture(100, 200);
    longer.append(70000, 'x');
    put_and_check(longer);
    put_and_check(std::string(3000, 's'));
    put_and_check("");
    put_and_check(picture);
}

TEST_F(Fragments, ColourWritesTheByteInTheFirstCluster)
{
    const ChildRun run = run_disk({image, "colour"});
    ASSERT_EQ(run.exit_code, 0) << run.err;
    EXPECT_TRUE(same_bytes(mtype(image, volume, "::/LOGO.SYS"), patched(picture, 236)));
}

} // namespace
