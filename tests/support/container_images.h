// VHD and VDI images for huespin-disk's tests, made from raw ones by
// qemu-img and turned back to raw by it to be checked with the raw
// images' oracles; and the checksum a test must mend after changing a
// VHD's footer or header on purpose.
#ifndef HUESPIN_TESTS_SUPPORT_CONTAINER_IMAGES_H
#define HUESPIN_TESTS_SUPPORT_CONTAINER_IMAGES_H

#include "support/disk_images.h"

#include <cstddef>
#include <cstdint>
#include <string>

enum class Container { vhd_fixed, vhd_dynamic, vdi_fixed, vdi_dynamic };

// Whether the running test must stop for want of the disk tools or
// qemu-img, as lacking() counts it.
bool container_tools_lacking();

// The listing's name of the container: "VHD, fixed" and so on.
std::string container_name(Container container);

// The raw image converted by qemu-img into a container at path, the
// disk's size kept exactly.
void convert_to(Container container, const std::string &raw, const std::string &path);

// The container's disk as a raw image at raw, by qemu-img, told the
// format: it takes a fixed VHD, which has no magic number at its start,
// for a raw image.
void convert_to_raw(Container container, const std::string &path, const std::string &raw);

// A 16 MiB disk image with one FAT16 partition from 1 MiB holding 4 MiB
// of zeros in ZEROS.BIN first, which qemu-img leaves out of a dynamic
// container, so that what comes after lies in blocks it has not
// allocated; then LOGO.SYS if logo is not empty. Files are made in dir.
VolumeSpan make_container_disk(const TempDir &dir, const std::string &image,
                               const std::string &logo);

// 32-bit numbers in a container's bytes, at an offset inside them.
std::uint32_t read_be32(const std::string &bytes, std::size_t at);
void write_be32(std::string &bytes, std::size_t at, std::uint32_t value);
std::uint32_t read_le32(const std::string &bytes, std::size_t at);
void write_le32(std::string &bytes, std::size_t at, std::uint32_t value);

// Where qemu-img puts a dynamic VHD's header, and where its block
// allocation table then is.
constexpr std::size_t qemu_vhd_header = 512;
std::size_t qemu_vhd_table(const std::string &image);

// Sets the big-endian checksum field at field of the VHD structure of
// size bytes at offset to what its bytes sum to.
void mend_vhd_checksum(std::string &image, std::size_t offset, std::size_t size, std::size_t field);

#endif
