// The partitions of a disk with a master boot record: the four primary
// entries, and the logical partitions chained through an extended one,
// numbered as Linux numbers them (1 to 4, then 5 on). Everything is
// checked before it is believed: every partition inside the disk (and a
// logical one inside its extended partition), none overlapping another,
// and the chain of extended boot records without loops and bounded.
#ifndef HUESPIN_DISK_PARTITIONS_H
#define HUESPIN_DISK_PARTITIONS_H

#include "disk/disk.h"

#include <cstdint>
#include <string>
#include <vector>

constexpr std::uint64_t mbr_sector_size = 512;

struct Partition {
    unsigned number = 0; // 1 to 4 primary, 5 and up logical
    std::uint8_t type = 0;
    std::uint64_t first = 0; // bytes from the start of the disk
    std::uint64_t size = 0;  // bytes
    bool active = false;
};

// Whether type is one of the partition types DOS and Windows give FAT.
bool is_fat_type(std::uint8_t type);

// Whether type is a FAT type DOS gives a drive letter: not a hidden one.
bool is_visible_fat_type(std::uint8_t type);

struct PartitionTable {
    bool present = false;              // sector 0's entries are meant as a table
    std::vector<Partition> partitions; // in number order, extended ones left out
    unsigned extended = 0;             // the extended partition's number; 0 if none
    std::string problem;               // why there is no table, or why it does not add up
};

// The disk's table. A sector 0 that holds no table (a bare FAT volume,
// say) leaves present false, with the reason in problem; a table present
// that does not add up has its problem too.
PartitionTable read_partition_table(const Disk &disk);

#endif
