// Folders on a FAT volume: read whole, every entry where it lies on the
// disk, looked up by 8.3 name. Deleted entries, long-name entries and
// volume labels are passed over, never changed.
#ifndef HUESPIN_DISK_FAT_FOLDER_H
#define HUESPIN_DISK_FAT_FOLDER_H

#include "disk/fat.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

constexpr std::size_t entry_size = 32;
constexpr std::uint8_t directory_attribute = 0x10;
// DOS keeps a folder to 65536 entries; a longer chain is not a folder.
constexpr std::size_t most_folder_bytes = std::size_t{65536} * entry_size;

struct FolderEntry {
    std::size_t index = 0; // its place in the folder
    std::string name;      // the 11 bytes of the 8.3 name
    std::uint8_t attributes = 0;
    std::uint32_t first_cluster = 0;
    std::uint32_t size = 0;
};

struct Folder {
    std::string bytes;                   // every entry, in order
    std::vector<std::uint64_t> pieces;   // where each piece of bytes lies on the disk
    std::uint32_t piece_bytes = 0;       // a cluster, or the whole fixed root folder
    std::uint32_t first_cluster = 0;     // 0 for a fixed root folder
    std::vector<std::uint32_t> clusters; // its chain; none for a fixed root folder
    FatType type = FatType::fat16;       // the volume's
};

// The clusters the longest folder takes on the volume.
std::uint64_t most_folder_clusters(const FatGeometry &geometry);

// The root folder.
std::string read_root_folder(const FatVolume &volume, Folder &folder);

// The folder whose first cluster is first, which must be a data cluster:
// only the root has none.
std::string read_folder(const FatVolume &volume, std::uint32_t first, Folder &folder);

// The folder's files and folders, before its end: deleted entries,
// long-name entries and volume labels left out.
std::vector<FolderEntry> live_entries(const Folder &folder);

// The file or folder named by the 8.3 entry name, if the folder has it.
std::optional<FolderEntry> find_entry(const Folder &folder, const std::string &name);

// Where the folder's entry index lies on the disk.
std::uint64_t entry_offset(const Folder &folder, std::size_t index);

// The first entry that ends the folder (its name begins with 0), which a
// new entry may take without disturbing any other; none when it is full.
std::optional<std::size_t> end_entry(const Folder &folder);

// The folder named by names, from the root; why not, if it is missing
// (missing then set) or damaged.
std::string open_folder_path(const FatVolume &volume, const std::vector<std::string> &names,
                             Folder &folder, bool &missing);

#endif
