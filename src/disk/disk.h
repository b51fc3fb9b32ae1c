// The disk inside an image file, as bytes: offset 0 is the disk's first
// sector, whatever container holds it. A raw image is the disk itself;
// the containers that map disk offsets to file offsets slot in here, so
// that the partitions and volumes above never see the file.
#ifndef HUESPIN_DISK_DISK_H
#define HUESPIN_DISK_DISK_H

#include "system/image_file.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

enum class ImageFormat { raw, vhd, vdi, qcow, qcow2, vmdk, vhdx };

// "raw", "VHD", "VDI", "QCOW", "QCOW2", "VMDK" or "VHDX".
std::string_view format_name(ImageFormat format);

// The format of the open image file, told by its magic numbers; raw when
// it shows none. Read errors come back in error.
ImageFormat image_format(const ImageFile &file, std::string &error);

// How a VHD or VDI container lays the disk out in blocks, each found
// through an entry of its block map; checked, when opened, to lie inside
// the file, with no two entries on the same block.
struct BlockMap {
    std::uint64_t block_size = 0; // bytes of the disk per block
    std::uint64_t map_offset = 0; // where the entries are in the file
    std::vector<std::uint32_t> entries;
    std::uint64_t next_block = 0;    // VHD: where in the file a new block goes
    std::uint64_t vdi_data = 0;      // VDI: the file offset of block 0
    std::uint32_t vdi_allocated = 0; // VDI: blocks in the file
    std::uint64_t vhd_bitmap = 0;    // VHD: bytes of sector bitmap before each block
    std::string vhd_footer;          // VHD: the footer, written again after a new block
};

struct Disk {
    ImageFile *file = nullptr;
    ImageFormat format = ImageFormat::raw;
    bool dynamic = false;   // a VHD or VDI that allocates blocks as they are written
    std::uint64_t size = 0; // bytes
    BlockMap map;           // empty for a disk that lies whole in the file
    // Set once a read of the file fails: a problem that follows is the
    // file's failure, not the image's content. Reads take the disk as
    // const, as they change nothing of it.
    mutable bool read_failed = false;
};

// The disk held in file, or, in problem, why it cannot be used: a read
// error, or a format not handled yet, with the command that converts it.
// path is the image's name as the user gave it, for that command.
Disk open_disk(ImageFile &file, const std::string &path, std::string &problem);

// Reads or writes size bytes at the disk's offset; false, with error set,
// if any of them lies outside the disk or the file fails.
bool read_disk(const Disk &disk, std::uint64_t offset, char *buffer, std::size_t size,
               std::string &error);
bool write_disk(Disk &disk, std::uint64_t offset, const char *bytes, std::size_t size,
                std::string &error);

// Makes every write so far durable before any later one: the barrier
// between the steps of a write.
bool sync_disk(Disk &disk, std::string &error);

// The container as the listing names it: "raw", "VHD, fixed", "VDI,
// dynamic" and so on.
std::string container_name(const Disk &disk);

// Whether offset and size lie wholly inside a span of length limit,
// without overflow.
bool within(std::uint64_t offset, std::uint64_t size, std::uint64_t limit);

#endif
