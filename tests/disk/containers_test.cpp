// huespin-disk on VHD and VDI images, fixed and dynamic, made by qemu-img
// from raw ones: each command does to the disk inside exactly what it does
// to the raw image, a write into blocks the container has not allocated
// allocates them, and a container that does not add up is refused with
// the image unchanged.
#include "support/container_images.h"

#include <functional>

namespace
{

constexpr std::uint64_t mib = std::uint64_t{1} << 20;
const std::string logo_entry_name = "LOGO    SYS";

std::uint32_t big_endian(const std::string &bytes, std::size_t at)
{
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 4; ++i)
        value = (value << 8U) | static_cast<unsigned char>(bytes[at + i]);
    return value;
}

void put_big_endian(std::string &bytes, std::size_t at, std::uint32_t value)
{
    for (std::size_t i = 4; i > 0; --i, value >>= 8U)
        bytes[at + i - 1] = static_cast<char>(value & 0xffU);
}

std::uint32_t little_endian(const std::string &bytes, std::size_t at)
{
    std::uint32_t value = 0;
    for (std::size_t i = 4; i > 0; --i)
        value = (value << 8U) | static_cast<unsigned char>(bytes[at + i - 1]);
    return value;
}

void put_little_endian(std::string &bytes, std::size_t at, std::uint32_t value)
{
    for (std::size_t i = 0; i < 4; ++i, value >>= 8U)
        bytes[at + i] = static_cast<char>(value & 0xffU);
}

// A 16 MiB disk with one FAT16 partition from 1 MiB; 4 MiB of zeros in
// ZEROS.BIN first, which qemu-img leaves out of a dynamic container, so
// that what comes after lies in blocks it has not allocated; and LOGO.SYS
// if logo is not empty.
VolumeSpan make_disk(const TempDir &dir, const std::string &image, const std::string &logo)
{
    const VolumeSpan volume = make_partitioned(
        image, 16, "label: dos\nstart=2048, type=6, bootable\n", {mib, 15 * mib}, 16);
    write_file(dir.file("ZEROS.BIN"), std::string(4 * mib, '\0'));
    mcopy_in(image, volume, dir.file("ZEROS.BIN"), "::/ZEROS.BIN");
    if (!logo.empty()) {
        write_file(dir.file("OLD.SYS"), logo);
        mcopy_in(image, volume, dir.file("OLD.SYS"), "::/LOGO.SYS");
    }
    return volume;
}

// Whether every offset at which two raw disks differ lies in the dates
// and times of LOGO.SYS's entry, which the runs wrote each at its own
// moment.
testing::AssertionResult same_but_entry_times(const std::string &actual,
                                              const std::string &expected)
{
    const std::size_t entry = expected.find(logo_entry_name);
    for (const std::uint64_t offset : differing_offsets(actual, expected)) {
        const std::uint64_t in_entry = offset - entry;
        if (entry == std::string::npos || offset < entry || in_entry >= 32 ||
            (in_entry < 13 || (in_entry > 19 && in_entry < 22) || in_entry > 25))
            return testing::AssertionFailure() << "the disks differ at byte " << offset;
    }
    if (actual.size() != expected.size())
        return testing::AssertionFailure() << "the disks' sizes differ";
    return testing::AssertionSuccess();
}

// The lines of a report after its first, which names the image.
std::string after_first_line(const std::string &text)
{
    return text.substr(std::min(text.size(), text.find('\n') + 1));
}

struct Command : NamedRow {
    std::string logo; // LOGO.SYS's bytes on the disk first; none when empty
    std::vector<std::string> args;
    bool allocates = false; // whether a dynamic container must grow
};

using Case = std::tuple<Container, Command>;

std::vector<Command> commands()
{
    return {
        {{"put_new"}, "", {"put", "LOGO.SYS"}, true},
        {{"put_replacing"}, startup_picture(236, 200), {"put", "LOGO.SYS"}, false},
        {{"colour"}, startup_picture(236), {"colour", "1"}, false},
    };
}

std::string case_name(const testing::TestParamInfo<Case> &info)
{
    const std::string containers[] = {"vhd_fixed", "vhd_dynamic", "vdi_fixed", "vdi_dynamic"};
    return containers[static_cast<int>(std::get<0>(info.param))] + "_" +
           std::get<1>(info.param).name;
}

class Containers : public testing::TestWithParam<Case>
{
};

TEST_P(Containers, ChangeTheDiskInsideAsARawImageIsChanged)
{
    if (container_tools_lacking())
        return;
    const auto &[container, command] = GetParam();
    const TempDir dir;
    const std::string raw = dir.file("disk.img");
    const std::string image = dir.file("disk.container");
    const VolumeSpan volume = make_disk(dir, raw, command.logo);
    convert_to(container, raw, image);
    const std::string container_before = read_image(image);
    write_file(dir.file("LOGO.SYS"), startup_picture(236));

    RunOptions in_dir;
    in_dir.working_dir = dir.path;
    std::vector<std::string> args{raw};
    args.insert(args.end(), command.args.begin(), command.args.end());
    const ChildRun raw_run = run_disk(args, in_dir);
    ASSERT_EQ(raw_run.exit_code, 0) << raw_run.err;
    args.front() = image;
    const ChildRun run = run_disk(args, in_dir);
    ASSERT_EQ(run.exit_code, 0) << run.err;
    EXPECT_EQ(run.out.substr(0, run.out.find('\n') + 1),
              line("image: " + image + ", " + container_name(container) + ", " +
                   std::to_string(16 * mib) + " bytes"));
    EXPECT_EQ(after_first_line(run.out), after_first_line(raw_run.out));
    EXPECT_EQ(run.err, raw_run.err);

    const std::string back = dir.file("back.img");
    convert_to_raw(container, image, back);
    EXPECT_TRUE(same_but_entry_times(read_image(back), read_image(raw)));
    EXPECT_TRUE(fsck_clean(back, volume));
    EXPECT_TRUE(same_bytes(mtype(back, volume, "::/LOGO.SYS"), mtype(raw, volume, "::/LOGO.SYS")));
    const bool dynamic = container == Container::vhd_dynamic || container == Container::vdi_dynamic;
    const std::string after = read_image(image);
    EXPECT_EQ(after.size() > container_before.size(), dynamic && command.allocates);
    if (container == Container::vhd_dynamic) {
        EXPECT_EQ(after.substr(0, 512), after.substr(after.size() - 512));
    }
    if (container == Container::vdi_fixed || container == Container::vdi_dynamic)
        run_tool({"qemu-img", "check", "-f", "vdi", image});

    const ChildRun get = run_disk({image, "get", "LOGO.SYS", dir.file("got")});
    EXPECT_EQ(get.exit_code, 0) << get.err;
    EXPECT_TRUE(same_bytes(read_image(dir.file("got")), mtype(raw, volume, "::/LOGO.SYS")));
}

INSTANTIATE_TEST_SUITE_P(
    Disk, Containers,
    testing::Combine(testing::Values(Container::vhd_fixed, Container::vhd_dynamic,
                                     Container::vdi_fixed, Container::vdi_dynamic),
                     testing::ValuesIn(commands())),
    case_name);

constexpr std::size_t vhd_header = 512; // where qemu-img puts it
constexpr std::size_t vhd_footer_checksum = 64;
constexpr std::size_t vhd_header_checksum = 36;

std::size_t vhd_table(const std::string &image)
{
    return big_endian(image, vhd_header + 20);
}

void mend_vhd_header(std::string &image)
{
    mend_vhd_checksum(image, vhd_header, 1024, vhd_header_checksum);
}

// Sets a field of both the VHD's footers, their checksums mended.
void set_vhd_footers(std::string &image, std::size_t field, std::uint32_t value)
{
    for (const std::size_t at : {std::size_t{0}, image.size() - 512}) {
        put_big_endian(image, at + field, value);
        mend_vhd_checksum(image, at, 512, vhd_footer_checksum);
    }
}

// A dynamic VHD's sector bitmap says which sectors of a block hold data:
// qemu-img sets every bit, other programs only those written.
TEST(VhdSectorBitmap, ASectorWithoutItsBitReadsAsZerosAndAWriteSetsIt)
{
    if (container_tools_lacking())
        return;
    const TempDir dir;
    const std::string raw = dir.file("disk.img");
    const std::string image = dir.file("disk.vhd");
    const std::string logo = startup_picture(236);
    const VolumeSpan volume = make_disk(dir, raw, logo);
    convert_to(Container::vhd_dynamic, raw, image);
    std::string bytes = read_image(image);
    const std::size_t data = bytes.find(logo.substr(0, 4096));
    ASSERT_NE(data, std::string::npos);
    // LOGO.SYS lies after ZEROS.BIN, in a block of nothing else; its
    // bitmap is the sector before the block's data.
    const std::size_t table = vhd_table(bytes);
    std::size_t bitmap = 0;
    for (std::size_t i = 0; i < 8; ++i) {
        const std::size_t start = std::size_t{big_endian(bytes, table + i * 4)} * 512;
        if (big_endian(bytes, table + i * 4) != 0xffffffff && start < data &&
            data < start + 512 + 2 * mib)
            bitmap = start;
    }
    ASSERT_NE(bitmap, 0U);
    bytes.replace(bitmap, 512, 512, '\0');
    write_file(image, bytes);

    const ChildRun zeros = run_disk({image, "get", "LOGO.SYS", dir.file("zeros")});
    EXPECT_EQ(zeros.exit_code, 0) << zeros.err;
    EXPECT_TRUE(same_bytes(read_image(dir.file("zeros")), std::string(logo.size(), '\0')));

    write_file(dir.file("LOGO.SYS"), logo);
    const ChildRun put = run_disk({image, "put", dir.file("LOGO.SYS")});
    EXPECT_EQ(put.exit_code, 0) << put.err;
    const ChildRun got = run_disk({image, "get", "LOGO.SYS", dir.file("got")});
    EXPECT_EQ(got.exit_code, 0) << got.err;
    EXPECT_TRUE(same_bytes(read_image(dir.file("got")), logo));
    EXPECT_EQ(read_image(image).size(), bytes.size());
    const std::string back = dir.file("back.img");
    convert_to_raw(Container::vhd_dynamic, image, back);
    EXPECT_TRUE(fsck_clean(back, volume));
    EXPECT_TRUE(same_bytes(mtype(back, volume, "::/LOGO.SYS"), logo));
}

// A hostile container: qemu-img's made to lie in one field.
struct Hostile : NamedRow {
    Container container = Container::vhd_dynamic;
    std::function<void(std::string &image)> damage;
    std::string message; // after "huespin-disk: IMAGE: "
};

std::size_t vdi_map(const std::string &image)
{
    return little_endian(image, 340);
}

std::vector<Hostile> hostiles()
{
    using C = Container;
    return {
        {{"vhd_table_past_the_file"},
         C::vhd_dynamic,
         [](std::string &image) {
             put_big_endian(image, vhd_header + 28, 0x01000000);
             mend_vhd_header(image);
         },
         "its VHD block allocation table lies past the end of the file"},
        {{"vhd_block_past_the_file"},
         C::vhd_dynamic,
         [](std::string &image) { put_big_endian(image, vhd_table(image), 0x00ffff00); },
         "its VHD block allocation table points past the end of the file"},
        {{"vhd_block_on_the_headers"},
         C::vhd_dynamic,
         [](std::string &image) { put_big_endian(image, vhd_table(image), 1); },
         "its VHD block allocation table points into the headers"},
        {{"vhd_two_blocks_in_one_place"},
         C::vhd_dynamic,
         [](std::string &image) {
             put_big_endian(image, vhd_table(image) + 4, big_endian(image, vhd_table(image)));
         },
         "its VHD block allocation table puts two blocks in one place"},
        {{"vhd_footer_checksum"},
         C::vhd_dynamic,
         [](std::string &image) { image[image.size() - 100] ^= 1; },
         "its VHD footer's checksum is wrong"},
        {{"vhd_fixed_footer_checksum"},
         C::vhd_fixed,
         [](std::string &image) { image[image.size() - 512 + 48] ^= 1; },
         "its VHD footer's checksum is wrong"},
        {{"vhd_footer_copy_differs"},
         C::vhd_dynamic,
         [](std::string &image) {
             image[100] ^= 1;
             mend_vhd_checksum(image, 0, 512, vhd_footer_checksum);
         },
         "its VHD footer and the copy at its start differ"},
        {{"vhd_header_checksum"},
         C::vhd_dynamic,
         [](std::string &image) { image[vhd_header + 600] ^= 1; },
         "its VHD dynamic header's checksum is wrong"},
        {{"vhd_block_size_absurd"},
         C::vhd_dynamic,
         [](std::string &image) {
             put_big_endian(image, vhd_header + 32, 3 * mib);
             mend_vhd_header(image);
         },
         "its VHD block size is not a power of two from 512 bytes to 256 MiB"},
        {{"vhd_differencing"},
         C::vhd_dynamic,
         [](std::string &image) { set_vhd_footers(image, 60, 4); },
         "it is a differencing VHD, which holds only the changes to a parent image; merge it "
         "into its parent first"},
        {{"vhd_fixed_larger_than_its_file"},
         C::vhd_fixed,
         [](std::string &image) {
             put_big_endian(image, image.size() - 512 + 40 + 8, 1);
             mend_vhd_checksum(image, image.size() - 512, 512, vhd_footer_checksum);
         },
         "its VHD footer gives a disk larger than the file"},
        {{"vdi_block_past_the_file"},
         C::vdi_dynamic,
         [](std::string &image) { put_little_endian(image, vdi_map(image), 100); },
         "its VDI block map points past the end of the file"},
        {{"vdi_two_blocks_in_one_place"},
         C::vdi_dynamic,
         [](std::string &image) {
             put_little_endian(image, vdi_map(image) + 4, little_endian(image, vdi_map(image)));
         },
         "its VDI block map puts two blocks in one place"},
        {{"vdi_blocks_past_the_file"},
         C::vdi_fixed,
         [](std::string &image) { image.resize(image.size() - 512); },
         "its VDI blocks lie past the end of the file"},
        {{"vdi_map_on_the_data"},
         C::vdi_dynamic,
         [](std::string &image) { put_little_endian(image, 340, little_endian(image, 344) - 4); },
         "its VDI block map overlaps its header or its data"},
        {{"vdi_block_size_absurd"},
         C::vdi_dynamic,
         [](std::string &image) { put_little_endian(image, 376, 3 * mib); },
         "its VDI block size is not a power of two from 4 KiB to 256 MiB"},
        {{"vdi_disk_larger_than_its_map"},
         C::vdi_dynamic,
         [](std::string &image) { put_little_endian(image, 372, 1); },
         "its VDI block map is too short for the disk"},
        {{"vdi_undo"},
         C::vdi_dynamic,
         [](std::string &image) { put_little_endian(image, 76, 3); },
         "it is a VDI of changes to another image (undo or differencing); merge it into its "
         "parent first"},
    };
}

class HostileContainers : public testing::TestWithParam<Hostile>
{
};

TEST_P(HostileContainers, AreRefusedAndLeftAsTheyWere)
{
    if (container_tools_lacking())
        return;
    const TempDir dir;
    const std::string raw = dir.file("disk.img");
    const std::string image = dir.file("disk.container");
    make_disk(dir, raw, startup_picture(236));
    convert_to(GetParam().container, raw, image);
    std::string bytes = read_image(image);
    GetParam().damage(bytes);
    write_file(image, bytes);
    write_file(dir.file("LOGO.SYS"), startup_picture(0));
    for (const std::vector<std::string> &command :
         {std::vector<std::string>{}, {"put", dir.file("LOGO.SYS")}, {"colour"}}) {
        std::vector<std::string> args{image};
        args.insert(args.end(), command.begin(), command.end());
        const ChildRun run = run_disk(args);
        EXPECT_EQ(run.exit_code, 1);
        EXPECT_EQ(run.err, line("huespin-disk: " + image + ": " + GetParam().message));
        EXPECT_EQ(run.out, "");
        EXPECT_TRUE(same_bytes(read_image(image), bytes));
    }
}

INSTANTIATE_TEST_SUITE_P(Disk, HostileContainers, testing::ValuesIn(hostiles()), row_name);

} // namespace
