// huespin-disk on VHD and VDI images, fixed and dynamic, made by qemu-img
// from raw ones: each command does to the disk inside exactly what it does
// to the raw image, a write into blocks the container has not allocated
// allocates them, and a VHD's sector bitmap is read and kept.
#include "support/container_images.h"

#include <cctype>
#include <tuple>

namespace
{

constexpr std::uint64_t mib = std::uint64_t{1} << 20;
const std::string logo_entry_name = "LOGO    SYS";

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
    // "VHD, fixed" as vhd_fixed.
    std::string name;
    for (const char c : container_name(std::get<0>(info.param)))
        if (c != ',')
            name += c == ' ' ? '_' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return name + "_" + std::get<1>(info.param).name;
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
    const VolumeSpan volume = make_container_disk(dir, raw, command.logo);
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
    // The one byte colour writes is placed on the disk, which is the raw
    // image itself but lies elsewhere in a container's file.
    std::string told = after_first_line(raw_run.out);
    if (const auto at = told.find(" of the image\n"); at != std::string::npos)
        told.replace(at, 13, " of the disk inside the image");
    EXPECT_EQ(after_first_line(run.out), told);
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
    const VolumeSpan volume = make_container_disk(dir, raw, logo);
    convert_to(Container::vhd_dynamic, raw, image);
    std::string bytes = read_image(image);
    const std::size_t data = bytes.find(logo.substr(0, 4096));
    ASSERT_NE(data, std::string::npos);
    // LOGO.SYS lies after ZEROS.BIN, in a block of nothing else; its
    // bitmap is the sector before the block's data.
    const std::size_t table = qemu_vhd_table(bytes);
    std::size_t bitmap = 0;
    for (std::size_t i = 0; i < 8; ++i) {
        const std::size_t start = std::size_t{read_be32(bytes, table + i * 4)} * 512;
        if (read_be32(bytes, table + i * 4) != 0xffffffff && start < data &&
            data < start + 512 + 2 * mib)
            bitmap = start;
    }
    ASSERT_NE(bitmap, 0U);
    bytes.replace(bitmap, 512, 512, '\0');
    write_file(image, bytes);

    const ChildRun zeros = run_disk({image, "get", "LOGO.SYS", dir.file("zeros")});
    EXPECT_EQ(zeros.exit_code, 0) << zeros.err;
    EXPECT_TRUE(same_bytes(read_image(dir.file("zeros")), std::string(logo.size(), '\0')));

    // 100 bytes into the file's first sector, whose old bytes must not
    // show once its bit is set.
    write_file(dir.file("short"), std::string(100, 'x'));
    const ChildRun short_put = run_disk({image, "put", dir.file("short"), "LOGO.SYS"});
    EXPECT_EQ(short_put.exit_code, 0) << short_put.err;
    const std::string short_image = read_image(image);
    EXPECT_EQ(short_image.substr(data, 512), std::string(100, 'x') + std::string(412, '\0'));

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

} // namespace
