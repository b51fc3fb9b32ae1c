// Which volume of a disk huespin-disk works on: the partition asked for,
// or C: as DOS letters it (the first primary FAT partition, the active
// one if several are), or the whole disk when it is a bare FAT volume (a
// floppy, or a "superfloppy" without a partition table).
#ifndef HUESPIN_DISK_VOLUME_H
#define HUESPIN_DISK_VOLUME_H

#include "disk/disk.h"

#include <cstdint>
#include <string>

struct VolumeChoice {
    unsigned number = 0;     // the partition; 0 for the whole disk
    std::uint64_t first = 0; // bytes from the disk's start
    std::uint64_t size = 0;
};

// The volume, partition being 0 for the default; or why there is none.
std::string choose_volume(const Disk &disk, unsigned partition, VolumeChoice &choice);

#endif
