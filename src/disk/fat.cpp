// The boot sector's fields, each checked before the next is used, and the
// file allocation table.
#include "disk/fat.h"

#include "disk/bytes.h"

#include <array>

namespace
{

constexpr std::size_t boot_sector_size = 512;
// The FAT type follows from the cluster count alone: 4084 clusters is FAT12, 4085 is FAT16, and
// 65525 is FAT32.
constexpr std::uint32_t most_fat12_clusters = 4084;
constexpr std::uint32_t most_fat16_clusters = 65524;
constexpr std::uint32_t most_fat32_clusters = 0x0ffffff5 - 2;
constexpr std::uint32_t most_fat_copies = 16;
// Bounds sectors_per_cluster × sector: 512 × 128 = 65536 passes; 4096 × 32 = 131072 does not.
constexpr std::uint32_t most_cluster_bytes = 65536;

bool is_power_of_two(std::uint32_t value)
{
    return value != 0 && (value & (value - 1)) == 0;
}

std::uint64_t entry_bits(FatType type)
{
    // Bits per FAT entry; used for the table's size and for the check that the FAT is large
    // enough.
    return type == FatType::fat12 ? 12 : type == FatType::fat16 ? 16 : 32;
}

struct BootFields {
    std::uint32_t sector = 0;
    std::uint32_t sectors_per_cluster = 0;
    std::uint32_t reserved = 0;
    std::uint32_t fat_count = 0;
    std::uint32_t root_entries = 0;
    std::uint64_t total_sectors = 0;
    std::uint64_t fat_sectors = 0;
};

BootFields boot_fields(std::string_view boot)
{
    BootFields fields;
    // Fields at their boot-sector byte offsets: bytes per sector at 11, sectors per cluster at 13,
    // reserved sectors at 14, FAT count at 16, root entries at 17.
    fields.sector = little_endian(boot, 11, 2);
    fields.sectors_per_cluster = little_endian(boot, 13, 1);
    fields.reserved = little_endian(boot, 14, 2);
    fields.fat_count = little_endian(boot, 16, 1);
    fields.root_entries = little_endian(boot, 17, 2);
    // A 16-bit count of 0 means the 32-bit one is used: total sectors at 32, and FAT sectors at
    // 36.
    fields.total_sectors = little_endian(boot, 19, 2);
    if (fields.total_sectors == 0)
        fields.total_sectors = little_endian(boot, 32, 4);
    fields.fat_sectors = little_endian(boot, 22, 2);
    if (fields.fat_sectors == 0)
        fields.fat_sectors = little_endian(boot, 36, 4);
    return fields;
}

std::string field_problem(const BootFields &fields, std::uint64_t size)
{
    // The sector size is checked first, since later checks divide by it.
    if (fields.sector < 512 || fields.sector > 4096 || !is_power_of_two(fields.sector))
        return "its bytes per sector are not a power of two from 512 to 4096";
    if (!is_power_of_two(fields.sectors_per_cluster) ||
        fields.sectors_per_cluster * fields.sector > most_cluster_bytes)
        return "its sectors per cluster are not a power of two of at most 64 KiB";
    if (fields.reserved == 0)
        return "it has no reserved sector";
    if (fields.fat_count == 0 || fields.fat_count > most_fat_copies)
        return "its number of FATs is not 1 to 16";
    if (fields.total_sectors == 0 || fields.fat_sectors == 0)
        return "its total sectors or FAT sectors are 0";
    // Compares in sectors rather than multiplying, so no product can overflow.
    if (fields.total_sectors > size / fields.sector)
        return "it is larger than its partition or image";
    return "";
}

// The fields that follow from the checked ones, and their own checks.
std::string derive(const BootFields &fields, std::string_view boot, FatGeometry &geometry)
{
    // Root sectors round up: 512 entries × 32 = 16384 bytes, which is 32 sectors of 512.
    const std::uint64_t root_sectors =
        (std::uint64_t{fields.root_entries} * 32 + fields.sector - 1) / fields.sector;
    const std::uint64_t data_sector =
        fields.reserved + fields.fat_count * fields.fat_sectors + root_sectors;
    // Ensures that the subtraction below cannot wrap.
    if (data_sector >= fields.total_sectors)
        return "its FATs and root folder fill the whole volume";
    const std::uint64_t clusters =
        (fields.total_sectors - data_sector) / fields.sectors_per_cluster;
    geometry.type = clusters <= most_fat12_clusters   ? FatType::fat12
                    : clusters <= most_fat16_clusters ? FatType::fat16
                                                      : FatType::fat32;
    // Checked after the type is set, so the cast below keeps all of clusters.
    if (clusters > most_fat32_clusters)
        return "it has more clusters than FAT32 allows";
    geometry.cluster_count = static_cast<std::uint32_t>(clusters);
    geometry.sector = fields.sector;
    geometry.cluster = fields.sector * fields.sectors_per_cluster;
    geometry.fat_count = fields.fat_count;
    // All offsets are in bytes from the disk's start, counted from the volume's first byte.
    geometry.fat_first = geometry.first + std::uint64_t{fields.reserved} * fields.sector;
    geometry.fat_bytes = fields.fat_sectors * fields.sector;
    geometry.root_first = geometry.fat_first + fields.fat_count * geometry.fat_bytes;
    geometry.root_entries = fields.root_entries;
    geometry.data_first = geometry.first + data_sector * fields.sector;
    // The FAT needs room for the clusters plus the 2 reserved entries. FAT16 with 1000 clusters
    // needs 1002 × 16 bits, or 2004 bytes.
    if (geometry.fat_bytes * 8 < (clusters + 2) * entry_bits(geometry.type))
        return "its FAT is too small for its clusters";
    // FAT32's fields: no fixed root entries, and a 16-bit FAT size of 0.
    const bool fat32_fields = fields.root_entries == 0 && little_endian(boot, 22, 2) == 0;
    if (geometry.type != FatType::fat32 && fat32_fields)
        return "it has FAT32 fields with a " + fat_name(geometry.type) + "'s cluster count (" +
               std::to_string(clusters) + "), which Windows reads as " + fat_name(geometry.type);
    // FAT12 and FAT16 end here; they need root entries.
    if (geometry.type != FatType::fat32)
        return fields.root_entries == 0 ? "it has no root folder" : "";
    if (!fat32_fields)
        return "it has a FAT32's cluster count but not a FAT32's fields";
    // Bit 7 of the extended flags turns mirroring off; bits 0-3 then
    // name the one copy in use.
    const std::uint32_t flags = little_endian(boot, 40, 2);
    geometry.mirrored = (flags & 0x80U) == 0;
    geometry.active_fat = geometry.mirrored ? 0 : flags & 0x0fU;
    // Mirrored gives copy 0, which always passes because fat_count is at least 1.
    if (geometry.active_fat >= geometry.fat_count)
        return "its active FAT is not one of its " + std::to_string(geometry.fat_count) + " copies";
    geometry.root_cluster = little_endian(boot, 44, 4);
    // The root folder's cluster must be a data cluster: 2 up to cluster_count + 1.
    if (!is_data_cluster(geometry, geometry.root_cluster))
        return "its root folder's cluster is out of range";
    const std::uint32_t fsinfo = little_endian(boot, 48, 2);
    // An FSInfo sector outside the reserved area, or at 0, leaves geometry.fsinfo unchanged.
    if (fsinfo != 0 && fsinfo < fields.reserved)
        geometry.fsinfo = geometry.first + std::uint64_t{fsinfo} * fields.sector;
    return "";
}

std::uint64_t table_bytes(const FatGeometry &geometry)
{
    // Rounds up to whole bytes: FAT12 with 100 clusters needs 102 × 12 = 1224 bits, which is 153
    // bytes.
    return ((std::uint64_t{geometry.cluster_count} + 2) * entry_bits(geometry.type) + 7) / 8;
}

} // namespace

std::string fat_name(FatType type)
{
    switch (type) {
    case FatType::fat12:
        return "FAT12";
    case FatType::fat16:
        return "FAT16";
    case FatType::fat32:
        break;
    }
    return "FAT32";
}

std::string read_fat_geometry(const Disk &disk, std::uint64_t first, std::uint64_t size,
                              FatGeometry &geometry)
{
    if (size < boot_sector_size)
        return "it is too small to hold a boot sector";
    std::string boot(boot_sector_size, '\0');
    std::string error;
    if (!read_disk(disk, first, boot.data(), boot.size(), error))
        return "its boot sector cannot be read: " + error;
    // The boot sector's last 2 bytes must be 0x55, 0xAA.
    if (boot[510] != '\x55' || boot[511] != '\xaa')
        return "its boot sector lacks its signature";
    const BootFields fields = boot_fields(boot);
    if (std::string problem = field_problem(fields, size); !problem.empty())
        return problem;
    // Set before derive, which computes every offset from it.
    geometry.first = first;
    return derive(fields, boot, geometry);
}

std::string open_fat_volume(Disk &disk, std::uint64_t first, std::uint64_t size, FatVolume &volume)
{
    volume.disk = &disk;
    if (std::string problem = read_fat_geometry(disk, first, size, volume.geometry);
        !problem.empty())
        return "not a FAT volume that adds up: " + problem;
    // Only the active copy is read. It is sized from the cluster count, which may be less than
    // fat_bytes.
    volume.table.assign(static_cast<std::size_t>(table_bytes(volume.geometry)), '\0');
    std::string error;
    const FatGeometry &geometry = volume.geometry;
    // The active copy lies active_fat × fat_bytes past the first.
    if (!read_disk(disk, geometry.fat_first + geometry.active_fat * geometry.fat_bytes,
                   volume.table.data(), volume.table.size(), error))
        return "its FAT cannot be read: " + error;
    return "";
}

bool is_data_cluster(const FatGeometry &geometry, std::uint32_t cluster)
{
    // Clusters 0 and 1 fail the first test. The unsigned subtraction then accepts 2 up to
    // cluster_count + 1.
    return cluster >= 2 && cluster - 2 < geometry.cluster_count;
}

std::uint32_t fat_entry(const FatVolume &volume, std::uint32_t cluster)
{
    switch (volume.geometry.type) {
    case FatType::fat12: {
        // A FAT12 entry n starts at byte n + n / 2. Cluster 3 reads bytes 4 and 5 and takes the
        // top 12 bits; even clusters take the low 12.
        const std::uint32_t pair = little_endian(volume.table, cluster + cluster / 2, 2);
        return (cluster & 1U) != 0 ? pair >> 4U : pair & 0xfffU;
    }
    case FatType::fat16:
        return little_endian(volume.table, std::size_t{cluster} * 2, 2);
    case FatType::fat32:
        return little_endian(volume.table, std::size_t{cluster} * 4, 4) & 0x0fffffffU;
    }
    return 0;
}

void set_fat_entry(FatVolume &volume, std::uint32_t cluster, std::uint32_t value)
{
    switch (volume.geometry.type) {
    case FatType::fat12: {
        const std::size_t at = cluster + cluster / 2;
        const std::uint32_t pair = little_endian(volume.table, at, 2);
        // The nibble shared with the neighbouring entry is kept: the low 4 bits for an odd
        // cluster, the top 4 for an even one.
        const std::uint32_t updated = (cluster & 1U) != 0 ? (pair & 0x000fU) | (value << 4U)
                                                          : (pair & 0xf000U) | (value & 0xfffU);
        put_little_endian(volume.table, at, 2, updated);
        break;
    }
    case FatType::fat16:
        put_little_endian(volume.table, std::size_t{cluster} * 2, 2, value);
        break;
    case FatType::fat32: {
        // The top four bits are reserved, and kept as they are.
        const std::size_t at = std::size_t{cluster} * 4;
        const std::uint32_t kept = little_endian(volume.table, at, 4) & 0xf0000000U;
        put_little_endian(volume.table, at, 4, kept | (value & 0x0fffffffU));
        break;
    }
    }
}

std::uint32_t end_of_chain(const FatVolume &volume)
{
    const FatType type = volume.geometry.type;
    // The value written to end a chain. read_chain also accepts the 7 values below it.
    return type == FatType::fat12 ? 0xfff : type == FatType::fat16 ? 0xffff : 0x0fffffff;
}

std::string read_chain(const FatVolume &volume, std::uint32_t first, std::uint64_t longest,
                       std::vector<std::uint32_t> &chain)
{
    chain.clear();
    // Values from end_of_chain - 7 up end a chain: FAT16 0xfff8 and above.
    const std::uint32_t end_marks = end_of_chain(volume) - 7;
    std::uint64_t length = 0;
    // first of 0 is an empty chain: it returns "" with chain empty.
    for (std::uint32_t cluster = first; cluster != 0;) {
        if (!is_data_cluster(volume.geometry, cluster))
            return "a cluster chain points outside the volume";
        // Every cluster appears once in a chain without a loop. The chain
        // is followed to its end, but what is kept is bounded by the caller.
        if (length == volume.geometry.cluster_count)
            return "a cluster chain loops";
        ++length;
        // At most longest + 1 clusters are kept. With longest 2, the pushes happen at sizes 0, 1
        // and 2, so a chain longer than longest shows 3 entries.
        if (chain.size() <= longest)
            chain.push_back(cluster);
        const std::uint32_t next = fat_entry(volume, cluster);
        if (next >= end_marks)
            return "";
        // An entry of 0 or 1 mid-chain is an error. Any value past the volume is caught by the
        // next pass's range test.
        if (next < 2)
            return "a cluster chain runs into a free cluster";
        cluster = next;
    }
    return "";
}

std::uint64_t cluster_offset(const FatGeometry &geometry, std::uint32_t cluster)
{
    // Cluster 2 is the first in the data area, at data_first.
    return geometry.data_first + std::uint64_t{cluster - 2} * geometry.cluster;
}

std::vector<std::uint32_t> free_clusters(const FatVolume &volume, std::uint32_t wanted)
{
    std::vector<std::uint32_t> found;
    // Lowest-numbered free clusters first. Fewer than wanted come back when the volume runs out.
    for (std::uint32_t cluster = 2;
         found.size() < wanted && cluster - 2 < volume.geometry.cluster_count; ++cluster) {
        if (fat_entry(volume, cluster) == 0)
            found.push_back(cluster);
    }
    return found;
}

std::uint32_t free_cluster_count(const FatVolume &volume)
{
    std::uint32_t count = 0;
    // Scans every data cluster's entry, counting the 0s.
    for (std::uint32_t cluster = 2; cluster - 2 < volume.geometry.cluster_count; ++cluster)
        count += fat_entry(volume, cluster) == 0 ? 1 : 0;
    return count;
}
