// Finding, reading and writing files on a FAT volume.
#include "disk/fat_files.h"

#include "disk/bytes.h"
#include "disk/fat_names.h"
#include "disk/fat_write.h"

#include <algorithm>

// names must not be empty. All but the last name are folders opened from the root, and the last is
// looked up in the folder reached. A name not found there is no problem: entry stays empty and the
// folder is kept for a new entry.
std::string find_file(const FatVolume &volume, const std::vector<std::string> &names,
                      FoundFile &found)
{
    const std::vector<std::string> folder_names(names.begin(), names.end() - 1);
    if (std::string problem =
            open_folder_path(volume, folder_names, found.folder, found.folder_missing);
        !problem.empty())
        return problem;
    found.entry = find_entry(found.folder, names.back());
    if (found.entry && (found.entry->attributes & directory_attribute) != 0)
        return shown_path(volume.drive, names) + " is a folder";
    return "";
}

std::string read_file(const FatVolume &volume, const FolderEntry &entry, std::uint64_t limit,
                      std::string &bytes)
{
    std::vector<std::uint32_t> chain;
    if (std::string problem = read_chain(volume, entry.first_cluster,
                                         clusters_for(volume.geometry, entry.size), chain);
        !problem.empty())
        return problem;
    const std::uint32_t cluster = volume.geometry.cluster;
    // Only a chain too short is refused; a longer one is read no further than the size.
    if (clusters_for(volume.geometry, entry.size) > chain.size())
        return "a file's clusters are fewer than its size needs";
    bytes.assign(static_cast<std::size_t>(std::min<std::uint64_t>(entry.size, limit)), '\0');
    // Reads cluster by cluster into bytes, with the last piece cut short. With 2048-byte clusters
    // and 3000 bytes wanted, 2048 bytes come from chain[0] and 952 from chain[1].
    for (std::size_t done = 0, i = 0; done < bytes.size(); done += cluster, ++i) {
        const std::size_t piece = std::min<std::size_t>(cluster, bytes.size() - done);
        std::string error;
        if (!read_disk(*volume.disk, cluster_offset(volume.geometry, chain[i]), &bytes[done], piece,
                       error))
            return "a file cannot be read: " + error;
    }
    return "";
}

std::uint64_t file_byte_offset(const FatVolume &volume, const FolderEntry &entry,
                               std::uint32_t offset)
{
    return cluster_offset(volume.geometry, entry.first_cluster) + offset;
}
