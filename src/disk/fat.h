// A FAT12, FAT16 or FAT32 volume: its boot sector's geometry, checked
// field by field against the span it lies in, and its file allocation
// table, held in memory, with cluster chains that are followed only when
// they stay in range and end without a loop.
#ifndef HUESPIN_DISK_FAT_H
#define HUESPIN_DISK_FAT_H

#include "disk/disk.h"

#include <cstdint>
#include <string>
#include <vector>

enum class FatType { fat12, fat16, fat32 };

// "FAT12", "FAT16" or "FAT32".
std::string fat_name(FatType type);

struct FatGeometry {
    FatType type = FatType::fat16;
    std::uint64_t first = 0;    // the volume's first byte on the disk
    std::uint32_t sector = 512; // bytes per sector
    std::uint32_t cluster = 0;  // bytes per cluster
    std::uint32_t fat_count = 0;
    std::uint64_t fat_first = 0;  // the first FAT copy, from the disk's start
    std::uint64_t fat_bytes = 0;  // one copy
    std::uint64_t root_first = 0; // FAT12 and FAT16: the fixed root folder
    std::uint32_t root_entries = 0;
    std::uint32_t root_cluster = 0; // FAT32
    std::uint64_t data_first = 0;   // cluster 2
    std::uint32_t cluster_count = 0;
    std::uint64_t fsinfo = 0;     // FAT32: the FSInfo sector's offset; 0 if none
    bool mirrored = true;         // false for a FAT32 that keeps one active FAT
    std::uint32_t active_fat = 0; // the copy in use when not mirrored
};

// The geometry of the volume of size bytes at first, or why its boot
// sector does not add up.
std::string read_fat_geometry(const Disk &disk, std::uint64_t first, std::uint64_t size,
                              FatGeometry &geometry);

struct FatVolume {
    Disk *disk = nullptr;
    FatGeometry geometry;
    std::string table; // the FAT copy in use, as on the disk
    // How reports name the volume: "C:", the letter the user gave another
    // volume, or nothing.
    std::string drive = "C:";
};

// Opens the volume: its geometry and the FAT copy in use (the first, or
// a FAT32's active one).
std::string open_fat_volume(Disk &disk, std::uint64_t first, std::uint64_t size, FatVolume &volume);

// The FAT's entry for cluster, which must be 2 to cluster_count + 1.
std::uint32_t fat_entry(const FatVolume &volume, std::uint32_t cluster);
void set_fat_entry(FatVolume &volume, std::uint32_t cluster, std::uint32_t value);

// The value that ends a chain, as written.
std::uint32_t end_of_chain(const FatVolume &volume);

// Whether cluster numbers a data cluster of the volume.
bool is_data_cluster(const FatGeometry &geometry, std::uint32_t cluster);

// The chain starting at first, checked: every link in range and no loop.
// A first of 0 is the empty chain. Only its first longest + 1 clusters
// are kept: a longer chain comes back cut there, for the caller to refuse.
std::string read_chain(const FatVolume &volume, std::uint32_t first, std::uint64_t longest,
                       std::vector<std::uint32_t> &chain);

// Where cluster's bytes begin on the disk.
std::uint64_t cluster_offset(const FatGeometry &geometry, std::uint32_t cluster);

// The free clusters, lowest first, at most wanted of them.
std::vector<std::uint32_t> free_clusters(const FatVolume &volume, std::uint32_t wanted);

// How many clusters are free.
std::uint32_t free_cluster_count(const FatVolume &volume);

#endif
