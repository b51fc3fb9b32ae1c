// Telling an image's format by its magic numbers, and the raw disk.
#include "disk/disk.h"

#include "disk/blocks.h"
#include "disk/bytes.h"
#include "disk/vdi.h"
#include "disk/vhd.h"

#include <array>

namespace
{

// The footer is the file's last 512 bytes; ends_in_vhd_footer reads its cookie there.
constexpr std::size_t vhd_footer_size = 512;
constexpr std::uint32_t vdi_signature = 0xbeda107f;
// VDI's signature is read little-endian at byte 64, after the header's text opening.
constexpr std::size_t vdi_signature_offset = 64;

bool starts_with(std::string_view bytes, std::string_view magic)
{
    // substr clamps to the head's length, so a head shorter than the magic compares unequal and is
    // never read past.
    return bytes.substr(0, magic.size()) == magic;
}

ImageFormat format_of_head(std::string_view head)
{
    // QEMU's first format, version 1, and QCOW2's versions 2 and 3 share
    // the magic; the version follows it, big-endian.
    if (starts_with(head, "QFI\xfb"))
        return starts_with(head.substr(4), std::string_view("\0\0\0\1", 4)) ? ImageFormat::qcow
                                                                            : ImageFormat::qcow2;
    if (starts_with(head, "KDMV") || starts_with(head, "# Disk DescriptorFile"))
        return ImageFormat::vmdk;
    if (starts_with(head, "vhdxfile"))
        return ImageFormat::vhdx;
    // The length test comes first, so that little_endian reads inside head for a short file.
    if (starts_with(head, "<<< ") && head.size() >= vdi_signature_offset + 4 &&
        little_endian(head, vdi_signature_offset, 4) == vdi_signature)
        return ImageFormat::vdi;
    // A dynamic VHD begins with a copy of its footer.
    if (starts_with(head, "conectix"))
        return ImageFormat::vhd;
    // No magic here. image_format still looks for a fixed VHD's footer before settling on raw.
    return ImageFormat::raw;
}

// A fixed VHD is a raw disk with a footer after it: the footer is what
// tells it.
bool ends_in_vhd_footer(const ImageFile &file, std::string &error)
{
    // A file under 512 bytes cannot hold a footer: false, with no error.
    if (file.size < vhd_footer_size)
        return false;
    std::array<char, 8> cookie{};
    if (!read_image(file, file.size - vhd_footer_size, cookie.data(), cookie.size(), error))
        return false;
    return std::string_view(cookie.data(), cookie.size()) == "conectix";
}

} // namespace

std::string_view format_name(ImageFormat format)
{
    switch (format) {
    case ImageFormat::raw:
        return "raw";
    case ImageFormat::vhd:
        return "VHD";
    case ImageFormat::vdi:
        return "VDI";
    case ImageFormat::qcow:
        return "QCOW";
    case ImageFormat::qcow2:
        return "QCOW2";
    case ImageFormat::vmdk:
        return "VMDK";
    case ImageFormat::vhdx:
        return "VHDX";
    }
    return "raw";
}

ImageFormat image_format(const ImageFile &file, std::string &error)
{
    std::array<char, 512> head{};
    // A file shorter than 512 bytes is read whole. With 100 bytes, format_of_head sees just those
    // 100.
    const auto length = static_cast<std::size_t>(std::min<std::uint64_t>(file.size, head.size()));
    if (!read_image(file, 0, head.data(), length, error))
        return ImageFormat::raw;
    const ImageFormat format = format_of_head(std::string_view(head.data(), length));
    // Only an image with no head magic has its tail read. That read's error also lands in error.
    if (format == ImageFormat::raw && ends_in_vhd_footer(file, error))
        return ImageFormat::vhd;
    return format;
}

std::string container_name(const Disk &disk)
{
    std::string name(format_name(disk.format));
    // Only VHD and VDI say fixed or dynamic: "VDI, dynamic", but plain "QCOW2".
    if (disk.format != ImageFormat::vhd && disk.format != ImageFormat::vdi)
        return name;
    return name + (disk.dynamic ? ", dynamic" : ", fixed");
}

Disk open_disk(ImageFile &file, const std::string &path, std::string &problem)
{
    Disk disk;
    disk.file = &file;
    disk.format = image_format(file, problem);
    // On a read error the disk holds only file and format.
    if (!problem.empty())
        return disk;
    switch (disk.format) {
    case ImageFormat::raw:
        disk.size = file.size;
        break;
    case ImageFormat::vhd:
        problem = open_vhd(disk);
        break;
    case ImageFormat::vdi:
        problem = open_vdi(disk);
        break;
    case ImageFormat::qcow:
    case ImageFormat::qcow2:
    case ImageFormat::vmdk:
    case ImageFormat::vhdx:
        // These formats are told apart but not opened. The problem names the convert command, with
        // the user's own path.
        problem = std::string("it is a ") + std::string(format_name(disk.format)) +
                  " image, which huespin-disk cannot open yet; convert it to a raw one with "
                  "qemu-img convert -O raw " +
                  path + " disk.img";
        break;
    }
    return disk;
}

bool within(std::uint64_t offset, std::uint64_t size, std::uint64_t limit)
{
    // offset is tested first, so that limit - offset cannot wrap. offset 10, size 5, limit 12: 5 >
    // 2, false.
    return offset <= limit && size <= limit - offset;
}

bool read_disk(const Disk &disk, std::uint64_t offset, char *buffer, std::size_t size,
               std::string &error)
{
    if (!within(offset, size, disk.size)) {
        error = "a read past the end of the disk";
        return false;
    }
    // An empty map means disk offsets are file offsets; otherwise read_blocks goes through the
    // block map.
    const bool read = disk.map.entries.empty() ? read_image(*disk.file, offset, buffer, size, error)
                                               : read_blocks(disk, offset, buffer, size, error);
    if (read)
        return true;
    // Only reads set read_failed; write failures leave it as it was.
    disk.read_failed = true;
    return false;
}

bool write_disk(Disk &disk, std::uint64_t offset, const char *bytes, std::size_t size,
                std::string &error)
{
    if (!within(offset, size, disk.size)) {
        error = "a write past the end of the disk";
        return false;
    }
    if (disk.map.entries.empty())
        return write_image(*disk.file, offset, bytes, size, error);
    return write_blocks(disk, offset, bytes, size, error);
}

bool sync_disk(Disk &disk, std::string &error)
{
    return sync_image(*disk.file, error);
}
