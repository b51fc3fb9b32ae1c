// Converting test images with qemu-img, and mending a VHD's checksums.
#include "support/container_images.h"

#include <cstdint>
#include <vector>

bool container_tools_lacking()
{
    // The disk tools are checked first, and by short-circuit qemu-img is looked up and reported
    // only when none of them is lacking.
    return disk_tools_lacking() ||
           lacking(find_program("qemu-img").empty(), "qemu-img (qemu-utils)");
}

std::string container_name(Container container)
{
    switch (container) {
    case Container::vhd_fixed:
        return "VHD, fixed";
    case Container::vhd_dynamic:
        return "VHD, dynamic";
    case Container::vdi_fixed:
        return "VDI, fixed";
    case Container::vdi_dynamic:
        return "VDI, dynamic";
    }
    // Reached only by a value outside the four enumerators, which gets an empty name.
    return "";
}

void convert_to(Container container, const std::string &raw, const std::string &path)
{
    std::vector<std::string> argv{"qemu-img", "convert", "-f", "raw"};
    switch (container) {
    case Container::vhd_fixed:
        // force_size=on makes qemu-img keep the raw image's exact size rather than rounding it to
        // a disk geometry; the dynamic case differs only in subformat.
        argv.insert(argv.end(), {"-O", "vpc", "-o", "subformat=fixed,force_size=on"});
        break;
    case Container::vhd_dynamic:
        argv.insert(argv.end(), {"-O", "vpc", "-o", "subformat=dynamic,force_size=on"});
        break;
    case Container::vdi_fixed:
        // static=on gives a fully allocated VDI, while the dynamic case passes no option and takes
        // qemu-img's default.
        argv.insert(argv.end(), {"-O", "vdi", "-o", "static=on"});
        break;
    case Container::vdi_dynamic:
        argv.insert(argv.end(), {"-O", "vdi"});
        break;
    }
    argv.insert(argv.end(), {raw, path});
    run_tool(argv);
}

void convert_to_raw(Container container, const std::string &path, const std::string &raw)
{
    // The input format is always named: a fixed VHD has only a footer at its end, so qemu-img left
    // to probe would read it as raw.
    const bool vhd = container == Container::vhd_fixed || container == Container::vhd_dynamic;
    run_tool({"qemu-img", "convert", "-f", vhd ? "vpc" : "vdi", "-O", "raw", path, raw});
}

VolumeSpan make_container_disk(const TempDir &dir, const std::string &image,
                               const std::string &logo)
{
    constexpr std::uint64_t mib = std::uint64_t{1} << 20;
    const VolumeSpan volume = make_partitioned(
        image, 16, "label: dos\nstart=2048, type=6, bootable\n", {mib, 15 * mib}, 16);
    write_file(dir.file("ZEROS.BIN"), std::string(4 * mib, '\0'));
    // ZEROS.BIN is copied first so that its 4 MiB of zero clusters come before LOGO.SYS on the
    // volume.
    mcopy_in(image, volume, dir.file("ZEROS.BIN"), "::/ZEROS.BIN");
    // With an empty logo the volume gets no LOGO.SYS at all.
    if (!logo.empty()) {
        write_file(dir.file("OLD.SYS"), logo);
        mcopy_in(image, volume, dir.file("OLD.SYS"), "::/LOGO.SYS");
    }
    return volume;
}

std::uint32_t read_be32(const std::string &bytes, std::size_t at)
{
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 4; ++i)
        value = (value << 8U) | static_cast<unsigned char>(bytes[at + i]);
    return value;
}

void write_be32(std::string &bytes, std::size_t at, std::uint32_t value)
{
    // Fills from the last byte backward while shifting value right by 8, so 0x12345678 is written
    // as 12 34 56 78.
    for (std::size_t i = 4; i > 0; --i, value >>= 8U)
        bytes[at + i - 1] = static_cast<char>(value & 0xffU);
}

std::uint32_t read_le32(const std::string &bytes, std::size_t at)
{
    std::uint32_t value = 0;
    // Starts from the highest-addressed byte, so bytes 78 56 34 12 read as 0x12345678.
    for (std::size_t i = 4; i > 0; --i)
        value = (value << 8U) | static_cast<unsigned char>(bytes[at + i - 1]);
    return value;
}

void write_le32(std::string &bytes, std::size_t at, std::uint32_t value)
{
    // Lowest byte first: 0x12345678 is written as 78 56 34 12.
    for (std::size_t i = 0; i < 4; ++i, value >>= 8U)
        bytes[at + i] = static_cast<char>(value & 0xffU);
}

std::size_t qemu_vhd_table(const std::string &image)
{
    // The header's table offset is 64 bits; qemu-img's fits in the low 32.
    return read_be32(image, qemu_vhd_header + 20);
}

void mend_vhd_checksum(std::string &image, std::size_t offset, std::size_t size, std::size_t field)
{
    std::uint32_t sum = 0;
    // Every byte of the structure is summed except the four of the checksum field itself, so the
    // old checksum does not enter the new one.
    for (std::size_t i = 0; i < size; ++i)
        if (i < field || i >= field + 4)
            sum += static_cast<unsigned char>(image[offset + i]);
    // The stored value is the one's complement of the byte sum, written big-endian into the field.
    write_be32(image, offset + field, ~sum);
}
