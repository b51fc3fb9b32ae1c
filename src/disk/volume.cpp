// Choosing the volume from the partition table.
#include "disk/volume.h"

#include "disk/fat.h"
#include "disk/partitions.h"

namespace
{

std::string choose_partition(const PartitionTable &table, unsigned partition, VolumeChoice &choice)
{
    const Partition *chosen = nullptr;
    // With a number given, the partition of that number; otherwise the first visible FAT primary,
    // replaced by a later one only when that is active and the choice is not: primaries 1,
    // inactive, and 2, active, give 2.
    for (const Partition &candidate : table.partitions) {
        if (partition != 0) {
            if (candidate.number == partition)
                chosen = &candidate;
        } else if (candidate.number <= 4 && is_visible_fat_type(candidate.type) &&
                   (chosen == nullptr || (candidate.active && !chosen->active))) {
            chosen = &candidate;
        }
    }
    // No partition of that number, but it is the extended one, which holds no volume itself.
    if (chosen == nullptr && partition != 0 && partition == table.extended)
        return "partition " + std::to_string(partition) +
               " is the extended partition, which holds the logical ones: 5 and up";
    if (chosen == nullptr)
        return partition != 0 ? "it has no partition " + std::to_string(partition)
                              : "it has no primary FAT partition; name one with -p";
    // Number, first sector and size of the partition chosen.
    choice = {chosen->number, chosen->first, chosen->size};
    return "";
}

} // namespace

std::string choose_volume(const Disk &disk, unsigned partition, VolumeChoice &choice)
{
    const PartitionTable table = read_partition_table(disk);
    // Only a table that is there and adds up is chosen from.
    if (table.present && table.problem.empty())
        return choose_partition(table, partition, choice);
    // A boot sector may look like a table that does not add up; a valid
    // FAT volume there is the whole disk.
    FatGeometry geometry;
    // Otherwise the whole disk is tried as one FAT volume.
    const std::string fat_problem = read_fat_geometry(disk, 0, disk.size, geometry);
    if (fat_problem.empty()) {
        if (partition != 0)
            return "it is a single volume without partitions; leave out -p";
        // Number 0 stands for the whole disk, without partitions.
        choice = {0, 0, disk.size};
        return "";
    }
    // A table that was there but does not add up is reported before the FAT problem.
    if (table.present)
        return "its partition table does not add up: " + table.problem;
    return "it holds neither a partition table nor a FAT volume that adds up: " + fat_problem;
}
