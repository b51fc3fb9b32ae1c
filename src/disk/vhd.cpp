// Opening a VHD, checked field by field, and allocating its blocks.
#include "disk/vhd.h"

#include <algorithm>
#include <array>
#include <vector>

namespace
{

// Table entries and the header's offsets are counted in these 512-byte sectors.
constexpr std::uint64_t sector = 512;
constexpr std::size_t footer_size = 512;
constexpr std::size_t header_size = 1024;
// A table entry of all ones marks a block that is not allocated.
constexpr std::uint32_t unallocated = 0xffffffff;

// The values of the disk type field at footer offset 60.
enum class DiskType : std::uint32_t { fixed = 2, dynamic = 3, differencing = 4 };

// Most significant byte first: bytes 00 00 02 00 give 512.
std::uint64_t big_endian(std::string_view bytes, std::size_t offset, std::size_t size)
{
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < size; ++i)
        value = (value << 8U) | static_cast<unsigned char>(bytes[offset + i]);
    return value;
}

// Fills size bytes most significant first; a value too wide for them loses its high bytes.
void put_big_endian(char *bytes, std::size_t size, std::uint32_t value)
{
    for (std::size_t i = size; i > 0; --i) {
        bytes[i - 1] = static_cast<char>(value & 0xffU);
        value >>= 8U;
    }
}

// The ones' complement of the byte sum, the checksum field counted as
// zero: what the field must hold.
bool checksum_right(std::string_view bytes, std::size_t field)
{
    // The sum wraps in 32 bits; the footer keeps its checksum at offset 64, the dynamic header at
    // 36.
    std::uint32_t sum = 0;
    for (std::size_t i = 0; i < bytes.size(); ++i)
        if (i < field || i >= field + 4)
            sum += static_cast<unsigned char>(bytes[i]);
    return static_cast<std::uint32_t>(~sum) == big_endian(bytes, field, 4);
}

// On failure, problem is set and the returned bytes are not to be used; callers test problem, not
// the bytes.
std::string read_part(const Disk &disk, std::uint64_t offset, std::size_t size,
                      std::string &problem)
{
    std::string bytes(size, '\0');
    if (!read_image(*disk.file, offset, bytes.data(), size, problem)) {
        disk.read_failed = true;
        problem = "cannot read it: " + problem;
    }
    return bytes;
}

std::string check_footer(std::string_view footer, std::uint64_t data_end)
{
    // The footer begins with the cookie "conectix"; its checksum is checked before any other field
    // is trusted.
    if (footer.substr(0, 8) != "conectix")
        return "its VHD footer is missing";
    if (!checksum_right(footer, 64))
        return "its VHD footer's checksum is wrong";
    const auto type = static_cast<DiskType>(big_endian(footer, 60, 4));
    if (type == DiskType::differencing)
        return "it is a differencing VHD, which holds only the changes to a parent image; "
               "merge it into its parent first";
    if (type != DiskType::fixed && type != DiskType::dynamic)
        return "its VHD disk type " + std::to_string(big_endian(footer, 60, 4)) + " is unknown";
    // A fixed disk is the file before the footer, so the size at offset 48 must fit there.
    if (type == DiskType::fixed && big_endian(footer, 48, 8) > data_end)
        return "its VHD footer gives a disk larger than the file";
    return {};
}

std::string check_header(std::string_view header, std::uint64_t data_end)
{
    // The dynamic header begins with "cxsparse"; its block size at 32 is checked against the
    // sector, its table offset is at 16 and its entry count at 28.
    if (header.substr(0, 8) != "cxsparse")
        return "its VHD dynamic header is missing";
    if (!checksum_right(header, 36))
        return "its VHD dynamic header's checksum is wrong";
    if (std::string problem = block_size_problem("VHD", big_endian(header, 32, 4), sector);
        !problem.empty())
        return problem;
    if (!within(big_endian(header, 16, 8), big_endian(header, 28, 4) * 4, data_end))
        return "its VHD block allocation table lies past the end of the file";
    return {};
}

// Whether two spans of the file share a byte.
bool overlap(std::uint64_t first, std::uint64_t length, std::uint64_t other,
             std::uint64_t other_length)
{
    // Spans are half open: 0 to 512 and 512 to 1024 share no byte.
    return first < other + other_length && other < first + length;
}

// Every allocated block inside the file, clear of the metadata and of
// every other block.
std::string check_blocks(const BlockMap &map, std::uint64_t header_at, std::uint64_t data_end)
{
    // Each allocated block takes its bitmap and then its data.
    const std::uint64_t length = map.vhd_bitmap + map.block_size;
    std::vector<std::uint64_t> starts;
    for (const std::uint32_t entry : map.entries) {
        if (entry == unallocated)
            continue;
        // Entries are sector numbers, so entry 3 starts at byte 1536.
        const std::uint64_t start = entry * sector;
        if (!within(start, length, data_end))
            return "its VHD block allocation table points past the end of the file";
        // Against the footer copy at offset 0, the dynamic header and the table itself.
        if (overlap(start, length, 0, footer_size) ||
            overlap(start, length, header_at, header_size) ||
            overlap(start, length, map.map_offset, map.entries.size() * 4))
            return "its VHD block allocation table points into the headers";
        starts.push_back(start);
    }
    std::sort(starts.begin(), starts.end());
    // Once sorted, two starts closer than one block's length mean the blocks share bytes.
    for (std::size_t i = 1; i < starts.size(); ++i)
        if (starts[i] - starts[i - 1] < length)
            return "its VHD block allocation table puts two blocks in one place";
    return {};
}

std::string open_dynamic(Disk &disk, const std::string &footer, std::uint64_t data_end)
{
    std::string problem;
    // The copy at the start must equal the footer at the end byte for byte; a failed read reports
    // its own problem instead.
    if (read_part(disk, 0, footer_size, problem) != footer)
        return problem.empty() ? "its VHD footer and the copy at its start differ" : problem;
    const std::uint64_t header_at = big_endian(footer, 16, 8);
    if (!within(header_at, header_size, data_end))
        return "its VHD dynamic header lies past the end of the file";
    const std::string header = read_part(disk, header_at, header_size, problem);
    if (problem.empty())
        problem = check_header(header, data_end);
    if (!problem.empty())
        return problem;
    BlockMap &map = disk.map;
    map.block_size = big_endian(header, 32, 4);
    map.map_offset = big_endian(header, 16, 8);
    const auto count = static_cast<std::size_t>(big_endian(header, 28, 4));
    // The table must cover the disk size open_vhd took from the footer: 100 entries of 2 MiB cover
    // at most 200 MiB.
    if (count * map.block_size < disk.size)
        return "its VHD block allocation table is too short for the disk";
    const std::string table = read_part(disk, map.map_offset, count * 4, problem);
    if (!problem.empty())
        return problem;
    for (std::size_t i = 0; i < count; ++i)
        map.entries.push_back(static_cast<std::uint32_t>(big_endian(table, i * 4, 4)));
    // One bit per sector, rounded up to whole sectors: a 2 MiB block has 4096 sectors, 512 bytes
    // of bits, one sector; a 4 KiB block needs one byte but takes a sector too.
    const std::uint64_t bits = map.block_size / sector;
    map.vhd_bitmap = (bits / 8 + sector - 1) / sector * sector;
    // The footer is kept to be written at the new end of the file each time a block is added.
    map.vhd_footer = footer;
    // A new block goes where the footer now lies, rounded up to a sector.
    map.next_block = (data_end + sector - 1) / sector * sector;
    disk.dynamic = true;
    return check_blocks(map, header_at, data_end);
}

std::uint64_t block_data(const BlockMap &map, std::uint32_t entry)
{
    // A block's data follows its bitmap.
    return entry * sector + map.vhd_bitmap;
}

// The bytes of a block's bitmap that hold the bits of the part's sectors,
// the first of them at sector first_byte * 8.
struct Bits {
    std::uint64_t first_byte = 0;
    std::string bytes;
};

bool read_bits(const Disk &disk, std::uint32_t entry, const BlockPart &part, Bits &bits,
               std::string &error)
{
    // For a part at offset 1000 of 100 bytes, the sectors are 1 and 2, first_byte is 0 and one
    // byte of bits is read.
    const std::uint64_t last_sector = (part.offset + part.size - 1) / sector;
    bits.first_byte = part.offset / sector / 8;
    bits.bytes.assign(static_cast<std::size_t>(last_sector / 8 - bits.first_byte + 1), '\0');
    // The bitmap lies at the block's start, entry * sector.
    return read_image(*disk.file, entry * sector + bits.first_byte, bits.bytes.data(),
                      bits.bytes.size(), error);
}

// Sector number's bit, the first sector's the byte's highest.
char &bit_byte(Bits &bits, std::uint64_t number)
{
    return bits.bytes[static_cast<std::size_t>(number / 8 - bits.first_byte)];
}

unsigned char bit_mask(std::uint64_t number)
{
    // Sector 0 gives 0x80 and sector 7 gives 0x01; sector 9 gives 0x40 in the next byte.
    return static_cast<unsigned char>(0x80U >> (number % 8));
}

bool has_bit(Bits &bits, std::uint64_t number)
{
    return (static_cast<unsigned char>(bit_byte(bits, number)) & bit_mask(number)) != 0;
}

} // namespace

std::string open_vhd(Disk &disk)
{
    if (disk.file->size < footer_size)
        return "its VHD footer is missing";
    // data_end is where the footer begins, and so where the data, blocks included, must end.
    const std::uint64_t data_end = disk.file->size - footer_size;
    std::string problem;
    const std::string footer = read_part(disk, data_end, footer_size, problem);
    if (problem.empty())
        problem = check_footer(footer, data_end);
    if (!problem.empty())
        return problem;
    disk.size = big_endian(footer, 48, 8);
    // A fixed disk needs no map: the disk is the file's first bytes.
    if (static_cast<DiskType>(big_endian(footer, 60, 4)) == DiskType::fixed)
        return {};
    return open_dynamic(disk, footer, data_end);
}

bool vhd_allocated(std::uint32_t entry)
{
    return entry != unallocated;
}

bool read_vhd_part(const Disk &disk, std::uint32_t entry, const BlockPart &part, char *buffer,
                   std::string &error)
{
    Bits bits;
    // The data is read whole first; the bitmap then decides which sectors of it are blanked.
    if (!read_image(*disk.file, block_data(disk.map, entry) + part.offset, buffer, part.size,
                    error) ||
        !read_bits(disk, entry, part, bits, error))
        return false;
    const std::uint64_t end = part.offset + part.size;
    // Every sector the part touches; those with a clear bit are zeroed only where they overlap the
    // part, so a part at 1000 clears bytes 0 to 23 of the buffer for sector 1.
    for (std::uint64_t number = part.offset / sector; number * sector < end; ++number) {
        if (has_bit(bits, number))
            continue;
        const std::uint64_t from = std::max(number * sector, part.offset);
        const std::uint64_t to = std::min(number * sector + sector, end);
        std::fill(buffer + (from - part.offset), buffer + (to - part.offset), '\0');
    }
    return true;
}

bool write_vhd_part(Disk &disk, std::uint32_t entry, const BlockPart &part, std::string &error)
{
    Bits bits;
    // The bits are read first to tell which sectors the write makes new.
    if (!read_bits(disk, entry, part, bits, error))
        return false;
    const std::uint64_t data = block_data(disk.map, entry);
    const std::uint64_t end = part.offset + part.size;
    const std::uint64_t first = part.offset / sector;
    const std::uint64_t last = (end - 1) / sector;
    // A sector without its bit reads as zeros: what the write leaves of
    // it must be zeros too once the bit is set.
    const std::string zeros(sector, '\0');
    // For a part from 1000, a new sector 1 gets zeros at bytes 512 to 999 of the block's data.
    if (!has_bit(bits, first) && part.offset > first * sector &&
        !write_image(*disk.file, data + first * sector, zeros.data(),
                     static_cast<std::size_t>(part.offset - first * sector), error))
        return false;
    // For a part ending at 1100, a new sector 2 gets zeros from 1100 to 1535.
    if (!has_bit(bits, last) && end < (last + 1) * sector &&
        !write_image(*disk.file, data + end, zeros.data(),
                     static_cast<std::size_t>((last + 1) * sector - end), error))
        return false;
    // The data goes on disk before any bit that claims it.
    if (!write_image(*disk.file, data + part.offset, part.bytes, part.size, error))
        return false;
    // Kept to tell whether any bit changed.
    const std::string before = bits.bytes;
    for (std::uint64_t number = first; number <= last; ++number)
        bit_byte(bits, number) = static_cast<char>(
            static_cast<unsigned char>(bit_byte(bits, number)) | bit_mask(number));
    // Every sector already had its bit, so there is no bitmap to write and no sync.
    if (bits.bytes == before)
        return true;
    // The sync puts the data on disk before the bitmap write sets its bits.
    return sync_image(*disk.file, error) &&
           write_image(*disk.file, entry * sector + bits.first_byte, bits.bytes.data(),
                       bits.bytes.size(), error);
}

bool add_vhd_block(Disk &disk, std::size_t block, const BlockPart &part, std::string &error)
{
    BlockMap &map = disk.map;
    // The new block starts where the footer lies; end is where the footer goes after it.
    const std::uint64_t at = map.next_block;
    const std::uint64_t end = at + map.vhd_bitmap + map.block_size;
    // The block's sector number must stay below the all-ones value that marks an unallocated
    // entry.
    if (at / sector > unallocated - 1) {
        error = "the VHD has grown as large as its table can address";
        return false;
    }
    // The footer goes first to the new end, so that the file ends in one
    // whatever happens next; then the block, every sector's bit set.
    const std::string bitmap(static_cast<std::size_t>(map.vhd_bitmap), '\xff');
    if (!write_image(*disk.file, end, map.vhd_footer.data(), map.vhd_footer.size(), error) ||
        !write_image(*disk.file, at, bitmap.data(), bitmap.size(), error) ||
        !write_new_block(disk, at + map.vhd_bitmap, map.block_size, part, error) ||
        !sync_image(*disk.file, error))
        return false;
    std::array<char, 4> entry{};
    // The table entry is the block's sector number, big-endian.
    put_big_endian(entry.data(), entry.size(), static_cast<std::uint32_t>(at / sector));
    if (!write_image(*disk.file, map.map_offset + block * 4, entry.data(), entry.size(), error) ||
        !sync_image(*disk.file, error))
        return false;
    // Memory changes only after the table entry is synced, and the next block goes where the
    // footer now is.
    map.entries[block] = static_cast<std::uint32_t>(at / sector);
    map.next_block = end;
    return true;
}
