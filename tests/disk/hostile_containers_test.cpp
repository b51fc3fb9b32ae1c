// What huespin-disk makes of a VHD or VDI whose header or block map does
// not add up: qemu-img's container made to lie in one field, refused
// with a reason by every command, and left as it was.
#include "support/container_images.h"

#include <functional>

namespace
{

constexpr std::uint64_t mib = std::uint64_t{1} << 20;

// Where each checksum sits within the VHD footer and within the dynamic header; mend_vhd_checksum
// rewrites it there after a field is changed, so the run is refused for the planted lie and not
// for a bad checksum.
constexpr std::size_t vhd_footer_checksum = 64;
constexpr std::size_t vhd_header_checksum = 36;

// Recomputes the checksum over the 1024 bytes of the dynamic header at qemu_vhd_header. Any damage
// to a header field must call this, or the expected message would become the header checksum one.
void mend_vhd_header(std::string &image)
{
    mend_vhd_checksum(image, qemu_vhd_header, 1024, vhd_header_checksum);
}

// Sets a field of both the VHD's footers, their checksums mended.
void set_vhd_footers(std::string &image, std::size_t field, std::uint32_t value)
{
    // The footer is at the file's start and in its last 512 bytes. Changing only one of them would
    // get the refusal that the two differ, so both get the value and a mended checksum.
    for (const std::size_t at : {std::size_t{0}, image.size() - 512}) {
        write_be32(image, at + field, value);
        mend_vhd_checksum(image, at, 512, vhd_footer_checksum);
    }
}

// A hostile container: qemu-img's made to lie in one field.
struct Hostile : NamedRow {
    Container container = Container::vhd_dynamic;
    // Changes the converted container's bytes in place before they are written back. Each damage
    // touches one place, so each row expects one reason.
    std::function<void(std::string &image)> damage;
    std::string message; // after "huespin-disk: IMAGE: "
};

// The VDI block map's offset in the file, read little-endian at 340; the VDI damages write their
// entries relative to it.
std::size_t vdi_map(const std::string &image)
{
    return read_le32(image, 340);
}

std::vector<Hostile> hostiles()
{
    using C = Container;
    return {
        {{"vhd_table_past_the_file"},
         C::vhd_dynamic,
         [](std::string &image) {
             // Puts the table offset beyond the file's end, then mends the header so the checksum
             // still passes.
             write_be32(image, qemu_vhd_header + 28, 0x01000000);
             mend_vhd_header(image);
         },
         "its VHD block allocation table lies past the end of the file"},
        {{"vhd_block_past_the_file"},
         C::vhd_dynamic,
         [](std::string &image) { write_be32(image, qemu_vhd_table(image), 0x00ffff00); },
         "its VHD block allocation table points past the end of the file"},
        {{"vhd_block_on_the_headers"},
         C::vhd_dynamic,
         [](std::string &image) { write_be32(image, qemu_vhd_table(image), 1); },
         "its VHD block allocation table points into the headers"},
        {{"vhd_two_blocks_in_one_place"},
         C::vhd_dynamic,
         [](std::string &image) {
             // Copies the table's first entry into its second, so two blocks name the same place
             // in the file.
             write_be32(image, qemu_vhd_table(image) + 4, read_be32(image, qemu_vhd_table(image)));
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
             // Flips a byte of the copy at the start and mends that copy's checksum. Each footer
             // then passes on its own, and only their difference is left to find.
             image[100] ^= 1;
             mend_vhd_checksum(image, 0, 512, vhd_footer_checksum);
         },
         "its VHD footer and the copy at its start differ"},
        {{"vhd_header_checksum"},
         C::vhd_dynamic,
         [](std::string &image) { image[qemu_vhd_header + 600] ^= 1; },
         "its VHD dynamic header's checksum is wrong"},
        {{"vhd_block_size_absurd"},
         C::vhd_dynamic,
         [](std::string &image) {
             // 3 MiB lies between 2 MiB and 4 MiB, so it is within range but not a power of two.
             write_be32(image, qemu_vhd_header + 32, 3 * mib);
             mend_vhd_header(image);
         },
         "its VHD block size is not a power of two from 512 bytes to 32 MiB"},
        {{"vhd_differencing"},
         C::vhd_dynamic,
         [](std::string &image) { set_vhd_footers(image, 60, 4); },
         "it is a differencing VHD, which holds only the changes to a parent image; merge it "
         "into its parent first"},
        {{"vhd_fixed_larger_than_its_file"},
         C::vhd_fixed,
         [](std::string &image) {
             // Only the footer at the end is changed and mended. The expected reason is a disk
             // larger than the file.
             write_be32(image, image.size() - 512 + 40 + 8, 1);
             mend_vhd_checksum(image, image.size() - 512, 512, vhd_footer_checksum);
         },
         "its VHD footer gives a disk larger than the file"},
        {{"vdi_block_past_the_file"},
         C::vdi_dynamic,
         [](std::string &image) { write_le32(image, vdi_map(image), 100); },
         "its VDI block map points past the end of the file"},
        {{"vdi_two_blocks_in_one_place"},
         C::vdi_dynamic,
         [](std::string &image) {
             // The VDI counterpart of two blocks in one place: the map's second entry is made
             // equal to its first.
             write_le32(image, vdi_map(image) + 4, read_le32(image, vdi_map(image)));
         },
         "its VDI block map puts two blocks in one place"},
        {{"vdi_blocks_past_the_file"},
         C::vdi_fixed,
         [](std::string &image) { image.resize(image.size() - 512); },
         "its VDI blocks lie past the end of the file"},
        {{"vdi_map_on_the_data"},
         C::vdi_dynamic,
         [](std::string &image) { write_le32(image, 340, read_le32(image, 344) - 4); },
         "its VDI block map overlaps its header or its data"},
        {{"vdi_block_size_absurd"},
         C::vdi_dynamic,
         [](std::string &image) { write_le32(image, 376, 3 * mib); },
         "its VDI block size is not a power of two from 4 KiB to 32 MiB"},
        {{"vdi_block_size_too_large"},
         C::vdi_fixed,
         [](std::string &image) { write_le32(image, 376, 64 * mib); },
         "its VDI block size is not a power of two from 4 KiB to 32 MiB"},
        {{"vdi_disk_larger_than_its_map"},
         C::vdi_dynamic,
         [](std::string &image) { write_le32(image, 372, 1); },
         "its VDI block map is too short for the disk"},
        {{"vdi_undo"},
         C::vdi_dynamic,
         [](std::string &image) { write_le32(image, 76, 3); },
         "it is a VDI of changes to another image (undo or differencing); merge it into its "
         "parent first"},
    };
}

class HostileContainers : public testing::TestWithParam<Hostile>
{
};

// Each row builds a raw disk with a picture, converts it with qemu-img, damages the bytes and
// writes them back. Every command must then refuse with exit 1 and the exact reason, print nothing
// to standard output and leave the file unchanged.
TEST_P(HostileContainers, AreRefusedAndLeftAsTheyWere)
{
    if (container_tools_lacking())
        return;
    const TempDir dir;
    const std::string raw = dir.file("disk.img");
    const std::string image = dir.file("disk.container");
    make_container_disk(dir, raw, startup_picture(236));
    convert_to(GetParam().container, raw, image);
    std::string bytes = read_image(image);
    GetParam().damage(bytes);
    write_file(image, bytes);
    // The picture to put has start colour 0, not the image's 236.
    write_file(dir.file("LOGO.SYS"), startup_picture(0));
    // The empty command is the listing; put and colour are the two writing commands.
    for (const std::vector<std::string> &command :
         {std::vector<std::string>{}, {"put", dir.file("LOGO.SYS")}, {"colour"}}) {
        std::vector<std::string> args{image};
        args.insert(args.end(), command.begin(), command.end());
        const ChildRun run = run_disk(args);
        EXPECT_EQ(run.exit_code, 1);
        EXPECT_EQ(run.err, line("huespin-disk: " + image + ": " + GetParam().message));
        EXPECT_EQ(run.out, "");
        // The check runs after each command against the same damaged bytes, so a write by any one
        // command fails at that command.
        EXPECT_TRUE(same_bytes(read_image(image), bytes));
    }
}

// Each row of hostiles() becomes one case, named by row_name from the row.
INSTANTIATE_TEST_SUITE_P(Disk, HostileContainers, testing::ValuesIn(hostiles()), row_name);

} // namespace
