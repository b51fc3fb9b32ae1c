// Converting test images with qemu-img, and mending a VHD's checksums.
#include "support/container_images.h"

#include <cstdint>
#include <vector>

bool container_tools_lacking()
{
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
    return "";
}

void convert_to(Container container, const std::string &raw, const std::string &path)
{
    std::vector<std::string> argv{"qemu-img", "convert", "-f", "raw"};
    switch (container) {
    case Container::vhd_fixed:
        argv.insert(argv.end(), {"-O", "vpc", "-o", "subformat=fixed,force_size=on"});
        break;
    case Container::vhd_dynamic:
        argv.insert(argv.end(), {"-O", "vpc", "-o", "subformat=dynamic,force_size=on"});
        break;
    case Container::vdi_fixed:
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
    const bool vhd = container == Container::vhd_fixed || container == Container::vhd_dynamic;
    run_tool({"qemu-img", "convert", "-f", vhd ? "vpc" : "vdi", "-O", "raw", path, raw});
}

void mend_vhd_checksum(std::string &image, std::size_t offset, std::size_t size, std::size_t field)
{
    std::uint32_t sum = 0;
    for (std::size_t i = 0; i < size; ++i)
        if (i < field || i >= field + 4)
            sum += static_cast<unsigned char>(image[offset + i]);
    sum = ~sum;
    for (std::size_t i = 0; i < 4; ++i)
        image[offset + field + i] = static_cast<char>((sum >> (8 * (3 - i))) & 0xffU);
}
