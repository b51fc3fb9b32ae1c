// Files on a FAT volume, found by their names and read.
#ifndef HUESPIN_DISK_FAT_FILES_H
#define HUESPIN_DISK_FAT_FILES_H

#include "disk/fat.h"
#include "disk/fat_folder.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct FoundFile {
    Folder folder;
    std::optional<FolderEntry> entry; // none when the folder lacks the name
    bool folder_missing = false;      // the folder is not there, rather than damaged
};

// The file named by names (entry names from the root): its folder, and
// its entry if it is there. A missing folder, or a folder where a file is
// named, is a problem.
std::string find_file(const FatVolume &volume, const std::vector<std::string> &names,
                      FoundFile &found);

// The file's bytes, at most limit of them; a chain too short for its size
// is a problem.
std::string read_file(const FatVolume &volume, const FolderEntry &entry, std::uint64_t limit,
                      std::string &bytes);

// Where byte offset of the found file lies on the disk; it must be inside
// the file's first cluster.
std::uint64_t file_byte_offset(const FatVolume &volume, const FolderEntry &entry,
                               std::uint32_t offset);

#endif
