// Reading and writing the disk inside a container that holds it in
// blocks (dynamic VHD, VDI): each block found through the block map, an
// unallocated one read as zeros and allocated by the container's own rule
// when first written.
#ifndef HUESPIN_DISK_BLOCKS_H
#define HUESPIN_DISK_BLOCKS_H

#include "disk/disk.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// Why the container's block size will not do, if it will not: it must be
// a power of two from smallest to 32 MiB, so that a new block's writes
// stay within reason whatever the header says. container is "VHD" or
// "VDI".
std::string block_size_problem(std::string_view container, std::uint64_t size,
                               std::uint64_t smallest);

// Reads or writes size bytes at the disk's offset, checked by the caller
// to lie inside the disk.
bool read_blocks(const Disk &disk, std::uint64_t offset, char *buffer, std::size_t size,
                 std::string &error);
bool write_blocks(Disk &disk, std::uint64_t offset, const char *bytes, std::size_t size,
                  std::string &error);

// A part of a block being written: size bytes at offset into the block.
struct BlockPart {
    std::uint64_t offset = 0;
    const char *bytes = nullptr;
    std::size_t size = 0;
};

// Writes a new block of length bytes at the file's offset at: zeros but
// for the part, which lies inside it.
bool write_new_block(Disk &disk, std::uint64_t at, std::uint64_t length, const BlockPart &part,
                     std::string &error);

#endif
