// Writing a file on a FAT volume. The write is planned and checked whole
// before its first byte: the folder, the old file's chain, a free entry
// and enough free clusters. Then the data goes first, then every FAT copy
// and FAT32's FSInfo free count, then the folder entry, which makes the
// file what it is, last; each step synced before the next. A shorter
// file's entry comes before the FATs that free its tail.
#ifndef HUESPIN_DISK_FAT_WRITE_H
#define HUESPIN_DISK_FAT_WRITE_H

#include "disk/fat.h"
#include "disk/fat_files.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The clusters a file of size bytes takes.
std::uint64_t clusters_for(const FatGeometry &geometry, std::uint64_t size);

struct WritePlan {
    std::vector<std::uint32_t> clusters; // the file's clusters, in order
    std::vector<std::uint32_t> added;    // clusters taken from the free ones
    std::vector<std::uint32_t> freed;    // the old file's tail, given back
    std::size_t entry_index = 0;         // the entry written: the old one, or a free one
    std::uint32_t folder_added = 0;      // a cluster the full folder grows by; 0 for none
};

// Checks that the file can be written and plans where: the old file's
// clusters first, then free ones, lowest first. A new file's entry takes
// the first free place at the folder's end; a folder with none grows by
// a cluster, but a fixed root folder cannot.
std::string plan_write(const FatVolume &volume, const FoundFile &found,
                       const std::vector<std::string> &names, std::uint64_t size, WritePlan &plan);

// Writes the data, then the FATs and FSInfo, then the folder entry (for a
// shorter file, the entry, then the FATs), synced between the steps.
std::string carry_out(FatVolume &volume, const FoundFile &found,
                      const std::vector<std::string> &names, std::string_view bytes,
                      const WritePlan &plan);

#endif
