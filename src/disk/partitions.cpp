// Reading the master boot record and the chain of extended boot records.
#include "disk/partitions.h"

#include "disk/bytes.h"

#include <algorithm>
#include <array>
#include <set>

namespace
{

constexpr std::size_t table_offset = 446;
constexpr std::size_t entry_size = 16;
constexpr std::size_t primary_entries = 4;
constexpr std::size_t signature_offset = 510;
// Far beyond the logical drives DOS letters (D: to Z:); bounds a chain
// made to run on.
constexpr std::size_t most_logical_partitions = 128;

struct Entry {
    std::uint8_t status = 0;
    std::uint8_t type = 0;
    std::uint64_t first_sector = 0; // as the entry counts it, from its base
    std::uint64_t sectors = 0;
};

bool is_extended_type(std::uint8_t type)
{
    return type == 0x05 || type == 0x0f || type == 0x85;
}

Entry entry_at(std::string_view sector, std::size_t index)
{
    const std::size_t at = table_offset + index * entry_size;
    return {static_cast<std::uint8_t>(sector[at]), static_cast<std::uint8_t>(sector[at + 4]),
            little_endian(sector, at + 8, 4), little_endian(sector, at + 12, 4)};
}

bool read_sector(const Disk &disk, std::uint64_t sector_number, std::string &sector,
                 std::string &error)
{
    sector.assign(mbr_sector_size, '\0');
    return read_disk(disk, sector_number * mbr_sector_size, sector.data(), sector.size(), error);
}

bool has_signature(std::string_view sector)
{
    return sector[signature_offset] == '\x55' && sector[signature_offset + 1] == '\xaa';
}

// A partition entry's span, in bytes, if it lies inside the span it must.
std::string place(const Entry &entry, std::uint64_t base_sector, std::uint64_t limit_first,
                  std::uint64_t limit_size, Partition &partition)
{
    partition.type = entry.type;
    partition.active = entry.status == 0x80;
    partition.first = (base_sector + entry.first_sector) * mbr_sector_size;
    partition.size = entry.sectors * mbr_sector_size;
    if (entry.first_sector == 0 || entry.sectors == 0)
        return "a partition starts at its own table or has no sectors";
    if (partition.first < limit_first ||
        !within(partition.first - limit_first, partition.size, limit_size))
        return "a partition reaches past the end of the disk or of its extended partition";
    return "";
}

// Whether a logical partition covers another's extended boot record,
// which a write to it would overwrite.
std::string covered_record(const std::vector<Partition> &partitions,
                           const std::set<std::uint64_t> &records)
{
    for (const Partition &partition : partitions) {
        const auto covered = records.lower_bound(partition.first / mbr_sector_size);
        if (covered != records.end() &&
            *covered * mbr_sector_size < partition.first + partition.size)
            return "partition " + std::to_string(partition.number) +
                   " covers an extended boot record";
    }
    return "";
}

// The logical partitions, numbered from 5 as Linux numbers them: only
// the records that hold one count.
std::string read_logical(const Disk &disk, const Partition &extended,
                         std::vector<Partition> &partitions)
{
    const std::uint64_t extended_sector = extended.first / mbr_sector_size;
    std::set<std::uint64_t> visited;
    std::uint64_t ebr_sector = extended_sector;
    for (unsigned number = 5;;) {
        if (visited.size() == most_logical_partitions)
            return "the chain of logical partitions is longer than " +
                   std::to_string(most_logical_partitions);
        if (!visited.insert(ebr_sector).second)
            return "the chain of logical partitions loops";
        std::string sector;
        std::string error;
        if (!read_sector(disk, ebr_sector, sector, error))
            return "an extended boot record cannot be read: " + error;
        if (!has_signature(sector))
            return "an extended boot record lacks its signature";
        const Entry logical = entry_at(sector, 0);
        const Entry next = entry_at(sector, 1);
        if (logical.type != 0) {
            Partition partition;
            partition.number = number++;
            std::string problem =
                place(logical, ebr_sector, extended.first, extended.size, partition);
            if (!problem.empty())
                return problem;
            partitions.push_back(partition);
        }
        if (!is_extended_type(next.type) || next.sectors == 0)
            return covered_record(partitions, visited);
        Partition link;
        if (std::string problem = place(next, extended_sector, extended.first, extended.size, link);
            !problem.empty())
            return problem;
        ebr_sector = link.first / mbr_sector_size;
    }
}

std::string overlap_problem(std::vector<Partition> spans)
{
    std::sort(spans.begin(), spans.end(),
              [](const Partition &a, const Partition &b) { return a.first < b.first; });
    for (std::size_t i = 1; i < spans.size(); ++i) {
        if (spans[i].first < spans[i - 1].first + spans[i - 1].size)
            return "partitions " + std::to_string(spans[i - 1].number) + " and " +
                   std::to_string(spans[i].number) + " overlap";
    }
    return "";
}

// Whether sector 0's entries are meant as a table: every status byte one
// that a table holds, and some entry in use. A FAT boot sector has code
// or nothing there.
std::string table_shape_problem(std::string_view mbr)
{
    bool used = false;
    for (std::size_t i = 0; i < primary_entries; ++i) {
        const Entry entry = entry_at(mbr, i);
        if (entry.status != 0x00 && entry.status != 0x80)
            return "a partition entry's status is neither 0 nor 80h";
        used = used || entry.type != 0;
    }
    return used ? "" : "the partition table is empty";
}

// The primary entries, checked; the extended one, if any, in extended.
std::string read_primary(const Disk &disk, std::string_view mbr, std::vector<Partition> &primary,
                         std::vector<Partition> &extended)
{
    for (std::size_t i = 0; i < primary_entries; ++i) {
        const Entry entry = entry_at(mbr, i);
        if (entry.type == 0)
            continue;
        Partition partition;
        partition.number = static_cast<unsigned>(i + 1);
        if (std::string problem = place(entry, 0, 0, disk.size, partition); !problem.empty())
            return problem;
        (is_extended_type(entry.type) ? extended : primary).push_back(partition);
    }
    if (extended.size() > 1)
        return "the partition table has more than one extended partition";
    return "";
}

} // namespace

bool is_fat_type(std::uint8_t type)
{
    // FAT12, FAT16 below and above 32 MiB, FAT32, FAT32 and FAT16 by LBA,
    // then each of them hidden.
    constexpr std::array<std::uint8_t, 12> fat_types{0x01, 0x04, 0x06, 0x0b, 0x0c, 0x0e,
                                                     0x11, 0x14, 0x16, 0x1b, 0x1c, 0x1e};
    return std::find(fat_types.begin(), fat_types.end(), type) != fat_types.end();
}

bool is_visible_fat_type(std::uint8_t type)
{
    // The hidden types are the visible ones with 0x10 added.
    return is_fat_type(type) && (type & 0x10U) == 0;
}

PartitionTable read_partition_table(const Disk &disk)
{
    PartitionTable table;
    std::string mbr;
    std::string error;
    if (!read_sector(disk, 0, mbr, error)) {
        table.problem = "its first sector cannot be read: " + error;
        return table;
    }
    if (!has_signature(mbr)) {
        table.problem = "its first sector holds no partition table";
        return table;
    }
    table.problem = table_shape_problem(mbr);
    if (!table.problem.empty())
        return table;
    table.present = true;
    std::vector<Partition> extended;
    table.problem = read_primary(disk, mbr, table.partitions, extended);
    if (!table.problem.empty())
        return table;
    std::vector<Partition> spans = table.partitions;
    spans.insert(spans.end(), extended.begin(), extended.end());
    table.problem = overlap_problem(spans);
    if (table.problem.empty() && !extended.empty()) {
        table.extended = extended.front().number;
        std::vector<Partition> logical;
        table.problem = read_logical(disk, extended.front(), logical);
        if (table.problem.empty())
            table.problem = overlap_problem(logical);
        table.partitions.insert(table.partitions.end(), logical.begin(), logical.end());
    }
    return table;
}
