// VHD, the container of Virtual PC, Hyper-V, 86Box and PCem: a fixed one
// is the disk followed by a 512-byte footer; a dynamic one begins with a
// copy of the footer, then a dynamic header and a block allocation table
// of big-endian sector numbers, each block a sector bitmap then the data.
#ifndef HUESPIN_DISK_VHD_H
#define HUESPIN_DISK_VHD_H

#include "disk/blocks.h"
#include "disk/disk.h"

#include <cstddef>
#include <cstdint>
#include <string>

// Reads and checks the VHD in disk.file: its footer and, for a dynamic
// one, its header and table; sets the disk's size and block map, or
// says what does not add up.
std::string open_vhd(Disk &disk);

bool vhd_allocated(std::uint32_t entry);

// Reads or writes a part of the allocated block at entry. A sector whose
// bit in the block's bitmap is clear holds no data and reads as zeros; a
// write sets the bits of the sectors it wrote, after their data (the
// rest of such a sector zeros), synced.
bool read_vhd_part(const Disk &disk, std::uint32_t entry, const BlockPart &part, char *buffer,
                   std::string &error);
bool write_vhd_part(Disk &disk, std::uint32_t entry, const BlockPart &part, std::string &error);

// Allocates block where the footer is, writes the part into it, puts the
// footer after it, and only then, the file synced, points the table at
// it.
bool add_vhd_block(Disk &disk, std::size_t block, const BlockPart &part, std::string &error);

#endif
