// The block map's walk shared by the VHD and VDI containers.
#include "disk/blocks.h"

#include "disk/vdi.h"
#include "disk/vhd.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace
{

// A VHD part is read through the VHD code, while a VDI part lies at the block's data offset plus
// the part's offset within the block.
bool read_allocated(const Disk &disk, std::uint32_t entry, const BlockPart &part, char *buffer,
                    std::string &error)
{
    if (disk.format == ImageFormat::vhd)
        return read_vhd_part(disk, entry, part, buffer, error);
    return read_image(*disk.file, vdi_block_data(disk.map, entry) + part.offset, buffer, part.size,
                      error);
}

bool write_allocated(Disk &disk, std::uint32_t entry, const BlockPart &part, std::string &error)
{
    if (disk.format == ImageFormat::vhd)
        return write_vhd_part(disk, entry, part, error);
    return write_image(*disk.file, vdi_block_data(disk.map, entry) + part.offset, part.bytes,
                       part.size, error);
}

// What counts as an unallocated entry is decided by each container's own rule.
bool allocated(const Disk &disk, std::uint32_t entry)
{
    return disk.format == ImageFormat::vhd ? vhd_allocated(entry) : vdi_allocated(entry);
}

// Given the block's number, not its entry, since an unallocated block has no usable entry yet.
bool add_block(Disk &disk, std::size_t block, const BlockPart &part, std::string &error)
{
    return disk.format == ImageFormat::vhd ? add_vhd_block(disk, block, part, error)
                                           : add_vdi_block(disk, block, part, error);
}

} // namespace

std::string block_size_problem(std::string_view container, std::uint64_t size,
                               std::uint64_t smallest)
{
    // The largest allowed block size is 32 MiB. A power of two has a single bit set, so size &
    // (size - 1) is 0: 65536 & 65535 = 0 passes, but 3 & 2 = 2 does not.
    constexpr std::uint64_t largest = std::uint64_t{32} << 20;
    if (size >= smallest && size <= largest && (size & (size - 1)) == 0)
        return {};
    // Example: smallest 512 reads "512 bytes", while 4096 reads "4 KiB".
    const std::string from = smallest < 1024 ? std::to_string(smallest) + " bytes"
                                             : std::to_string(smallest >> 10) + " KiB";
    return "its " + std::string(container) + " block size is not a power of two from " + from +
           " to " + std::to_string(largest >> 20) + " MiB";
}

bool read_blocks(const Disk &disk, std::uint64_t offset, char *buffer, std::size_t size,
                 std::string &error)
{
    const BlockMap &map = disk.map;
    // The range is split at block boundaries. With 2 MiB blocks, offset 2 MiB - 512 and size 1024,
    // the first part is the last 512 bytes of block 0, and the second is the first 512 bytes of
    // block 1.
    while (size > 0) {
        const auto block = static_cast<std::size_t>(offset / map.block_size);
        const std::uint64_t in_block = offset % map.block_size;
        const auto part =
            static_cast<std::size_t>(std::min<std::uint64_t>(size, map.block_size - in_block));
        // Entries are indexed without a check, so the range must lie inside the disk.
        const std::uint32_t entry = map.entries[block];
        // An unallocated block reads as zeros without touching the file.
        if (!allocated(disk, entry))
            std::memset(buffer, 0, part);
        else if (!read_allocated(disk, entry, {in_block, nullptr, part}, buffer, error))
            return false;
        offset += part;
        buffer += part;
        size -= part;
    }
    return true;
}

bool write_blocks(Disk &disk, std::uint64_t offset, const char *bytes, std::size_t size,
                  std::string &error)
{
    const BlockMap &map = disk.map;
    while (size > 0) {
        const auto block = static_cast<std::size_t>(offset / map.block_size);
        const std::uint64_t in_block = offset % map.block_size;
        const auto part =
            static_cast<std::size_t>(std::min<std::uint64_t>(size, map.block_size - in_block));
        const std::uint32_t entry = map.entries[block];
        // An allocated block is written in place. An unallocated one is created by the container
        // with this part's bytes in it.
        const bool written = allocated(disk, entry)
                                 ? write_allocated(disk, entry, {in_block, bytes, part}, error)
                                 : add_block(disk, block, {in_block, bytes, part}, error);
        // Stops at the first failure, and parts already written stay written.
        if (!written)
            return false;
        offset += part;
        bytes += part;
        size -= part;
    }
    return true;
}

bool write_new_block(Disk &disk, std::uint64_t at, std::uint64_t length, const BlockPart &part,
                     std::string &error)
{
    // A new block is written in 64 KiB chunks, so no buffer the size of the block is needed.
    constexpr std::uint64_t chunk_size = 1 << 16;
    std::vector<char> chunk(chunk_size);
    for (std::uint64_t done = 0; done < length; done += chunk_size) {
        // The last chunk may be shorter than 64 KiB when length is not a multiple of it.
        const std::uint64_t count = std::min(chunk_size, length - done);
        // Clearing the chunk on every round keeps bytes of the part copied in an earlier round
        // from reappearing in parts of the block that should be zero.
        std::fill(chunk.begin(), chunk.end(), '\0');
        // The part's bytes that fall in this chunk.
        const std::uint64_t from = std::max(done, part.offset);
        const std::uint64_t to = std::min(done + count, part.offset + part.size);
        if (from < to)
            std::memcpy(chunk.data() + (from - done), part.bytes + (from - part.offset),
                        static_cast<std::size_t>(to - from));
        if (!write_image(*disk.file, at + done, chunk.data(), static_cast<std::size_t>(count),
                         error))
            return false;
    }
    return true;
}
