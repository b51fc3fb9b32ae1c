// VDI, VirtualBox's container: a header, a block map of little-endian
// block numbers, then the blocks in the order they were allocated.
#ifndef HUESPIN_DISK_VDI_H
#define HUESPIN_DISK_VDI_H

#include "disk/blocks.h"
#include "disk/disk.h"

#include <cstddef>
#include <cstdint>
#include <string>

// Reads and checks the VDI in disk.file: its header and block map; sets
// the disk's size and block map, or says what does not add up.
std::string open_vdi(Disk &disk);

bool vdi_allocated(std::uint32_t entry);
std::uint64_t vdi_block_data(const BlockMap &map, std::uint32_t entry);

// Writes a new block, the part in it, after the last one, and only then,
// the file synced, points the map at it and counts it in the header.
bool add_vdi_block(Disk &disk, std::size_t block, const BlockPart &part, std::string &error);

#endif
