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

enum class ImageFormat { raw, vhd, vdi, qcow2, vmdk, vhdx };

// "raw", "VHD", "VDI", "QCOW2", "VMDK" or "VHDX".
std::string_view format_name(ImageFormat format);

// The format of the open image file, told by its magic numbers; raw when
// it shows none. Read errors come back in error.
ImageFormat image_format(const ImageFile &file, std::string &error);

struct Disk {
    ImageFile *file = nullptr;
    ImageFormat format = ImageFormat::raw;
    std::uint64_t size = 0; // bytes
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

// Whether offset and size lie wholly inside a span of length limit,
// without overflow.
bool within(std::uint64_t offset, std::uint64_t size, std::uint64_t limit);

#endif
