// Opening a VDI, checked field by field, and allocating its blocks.
#include "disk/vdi.h"

#include "disk/bytes.h"

#include <array>
#include <vector>

namespace
{

// The version field at offset 68 holds the major version in its high half and the minor in its low
// half.
constexpr std::uint32_t version_1_1 = 0x00010001;
constexpr std::size_t header_start = 72; // where the header proper begins
// With header_start, the buffer covers the first 456 bytes of the file, every field read here
// included.
constexpr std::size_t header_size = 384; // the fields read here
constexpr std::uint32_t normal = 1;
constexpr std::uint32_t fixed = 2;
constexpr std::uint32_t first_unallocated = 0xfffffffe; // and 0xffffffff: zeros
constexpr std::size_t allocated_field = 388;

// Offsets are counted from the start of the file, not of the header proper; 376, for instance, is
// the block size.
std::uint64_t field(std::string_view header, std::size_t offset)
{
    return little_endian(header, offset, 4);
}

std::uint64_t disk_size(std::string_view header)
{
    // The disk size is 64 bits, stored as a low half at 368 and a high half at 372.
    return field(header, 368) | field(header, 372) << 32U;
}

std::string check_type(std::string_view header)
{
    if (field(header, 68) != version_1_1)
        return "its VDI version is not 1.1";
    const std::uint64_t type = field(header, 76);
    // Types 3 and 4 are refused with advice; normal and fixed are the only two types opened.
    if (type == 3 || type == 4)
        return "it is a VDI of changes to another image (undo or differencing); merge it "
               "into its parent first";
    if (type != normal && type != fixed)
        return "its VDI image type " + std::to_string(type) + " is unknown";
    return {};
}

// Every size and offset of the header against the others and the file,
// before any of them is used.
std::string check_header(std::string_view header, std::uint64_t file_size)
{
    if (std::string problem = check_type(header); !problem.empty())
        return problem;
    const std::uint64_t map_at = field(header, 340);
    const std::uint64_t data_at = field(header, 344);
    const std::uint64_t block_size = field(header, 376);
    const std::uint64_t blocks = field(header, 384);
    // Field 72 is the header proper's own size, which must cover the fields read; the sector size
    // at 360 must be 512, and the field at 380 must be zero.
    if (field(header, 72) < header_size || field(header, 360) != 512 || field(header, 380) != 0)
        return "its VDI header has fields huespin-disk does not know";
    if (std::string problem = block_size_problem("VDI", block_size, 4096); !problem.empty())
        return problem;
    // The map must begin after the header proper and its four bytes per block must end by data_at.
    if (map_at < header_start + field(header, 72) || !within(map_at, blocks * 4, data_at))
        return "its VDI block map overlaps its header or its data";
    // For example, 1000 blocks of 1 MiB cover at most 1000 MiB of disk.
    if (disk_size(header) > blocks * block_size)
        return "its VDI block map is too short for the disk";
    // The allocated count can be no more than the map's entries, and that many blocks must fit in
    // the file from data_at.
    if (field(header, allocated_field) > blocks ||
        !within(data_at, field(header, allocated_field) * block_size, file_size))
        return "its VDI blocks lie past the end of the file";
    return {};
}

std::string check_map(const BlockMap &map)
{
    // One flag per allocated block; an entry past them is caught before it indexes the vector.
    std::vector<bool> used(map.vdi_allocated);
    for (const std::uint32_t entry : map.entries) {
        if (!vdi_allocated(entry))
            continue;
        if (entry >= map.vdi_allocated)
            return "its VDI block map points past the end of the file";
        // Two entries with one block number would make two parts of the disk share their bytes.
        if (used[entry])
            return "its VDI block map puts two blocks in one place";
        used[entry] = true;
    }
    return {};
}

} // namespace

std::string open_vdi(Disk &disk)
{
    std::string header(header_start + header_size, '\0');
    std::string error;
    // The size check comes first, so a short file is refused without a read.
    if (disk.file->size < header.size())
        return "its VDI header is cut short";
    if (!read_image(*disk.file, 0, header.data(), header.size(), error)) {
        // read_failed marks a failure to read, as against content that does not add up.
        disk.read_failed = true;
        return "cannot read it: " + error;
    }
    if (std::string problem = check_header(header, disk.file->size); !problem.empty())
        return problem;
    BlockMap &map = disk.map;
    map.block_size = field(header, 376);
    map.map_offset = field(header, 340);
    map.vdi_data = field(header, 344);
    map.vdi_allocated = static_cast<std::uint32_t>(field(header, allocated_field));
    const auto count = static_cast<std::size_t>(field(header, 384));
    std::string table(count * 4, '\0');
    if (!read_image(*disk.file, map.map_offset, table.data(), table.size(), error)) {
        disk.read_failed = true;
        return "cannot read it: " + error;
    }
    for (std::size_t i = 0; i < count; ++i)
        map.entries.push_back(little_endian(table, i * 4, 4));
    disk.size = disk_size(header);
    disk.dynamic = field(header, 76) == normal;
    // The map is checked only once every entry is loaded, so any entry can be compared with the
    // allocated count.
    return check_map(map);
}

bool vdi_allocated(std::uint32_t entry)
{
    // Both 0xfffffffe and 0xffffffff fall outside, so both read as unallocated.
    return entry < first_unallocated;
}

std::uint64_t vdi_block_data(const BlockMap &map, std::uint32_t entry)
{
    // Blocks lie from data_at in number order: entry 3 of 1 MiB blocks is at vdi_data plus 3 MiB.
    return map.vdi_data + entry * map.block_size;
}

bool add_vdi_block(Disk &disk, std::size_t block, const BlockPart &part, std::string &error)
{
    BlockMap &map = disk.map;
    // The new block's number is the count of blocks already allocated, so it lies right after the
    // last.
    const std::uint32_t number = map.vdi_allocated;
    if (number >= first_unallocated) {
        error = "the VDI has as many blocks as its map can number";
        return false;
    }
    // The block's data is on disk before the map names it, so a failure here leaves only an
    // unnamed block in the file.
    if (!write_new_block(disk, vdi_block_data(map, number), map.block_size, part, error) ||
        !sync_image(*disk.file, error))
        return false;
    std::string entry(4, '\0');
    put_little_endian(entry, 0, 4, number);
    std::string allocated(4, '\0');
    put_little_endian(allocated, 0, 4, number + 1);
    // The map entry and then the allocated count are written and synced; the in-memory map changes
    // only once all of that has succeeded.
    if (!write_image(*disk.file, map.map_offset + block * 4, entry.data(), 4, error) ||
        !write_image(*disk.file, allocated_field, allocated.data(), 4, error) ||
        !sync_image(*disk.file, error))
        return false;
    map.entries[block] = number;
    map.vdi_allocated = number + 1;
    return true;
}
