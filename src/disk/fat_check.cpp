// Walking a volume's whole tree, from the root through every subfolder,
// with each cluster marked as it is met: a cluster met twice is shared.
#include "disk/fat_check.h"

#include "disk/fat_folder.h"
#include "disk/fat_names.h"
#include "disk/fat_write.h"

#include <vector>

namespace
{

// DOS paths hold at most 64 characters, so no folder it can reach lies
// deeper than this.
constexpr std::size_t deepest_folder = 32;
constexpr std::string_view repair = "; repair the volume first (ScanDisk, or fsck.fat)";

struct Walk {
    const FatVolume &volume;
    std::vector<bool> used; // by cluster number
};

std::string mark(Walk &walk, const std::vector<std::uint32_t> &chain,
                 const std::vector<std::string> &names)
{
    for (const std::uint32_t cluster : chain) {
        if (walk.used[cluster])
            return shown_path(walk.volume.drive, names) +
                   " shares its clusters with another file or folder" + std::string(repair);
        walk.used[cluster] = true;
    }
    return "";
}

std::string walk_file(Walk &walk, const FolderEntry &entry, const std::vector<std::string> &names)
{
    std::vector<std::uint32_t> chain;
    if (std::string problem = read_chain(walk.volume, entry.first_cluster, chain); !problem.empty())
        return shown_path(walk.volume.drive, names) + ": " + problem + std::string(repair);
    if (chain.size() != clusters_for(walk.volume.geometry, entry.size))
        return shown_path(walk.volume.drive, names) + "'s clusters do not match its size" +
               std::string(repair);
    return mark(walk, chain, names);
}

std::string walk_folder(Walk &walk, const Folder &folder, std::vector<std::string> &names)
{
    for (const FolderEntry &entry : live_entries(folder)) {
        if (entry.name == ".          " || entry.name == "..         ")
            continue;
        names.push_back(entry.name);
        std::string problem;
        if ((entry.attributes & directory_attribute) == 0) {
            problem = walk_file(walk, entry, names);
        } else if (names.size() > deepest_folder) {
            problem = shown_path(walk.volume.drive, names) + " lies deeper than DOS reaches" +
                      std::string(repair);
        } else {
            Folder inner;
            problem = read_folder(walk.volume, entry.first_cluster, inner);
            if (!problem.empty())
                problem = "the folder " + shown_path(walk.volume.drive, names) +
                          " is damaged: " + problem + std::string(repair);
            if (problem.empty())
                problem = mark(walk, inner.clusters, names);
            if (problem.empty())
                problem = walk_folder(walk, inner, names);
        }
        names.pop_back();
        if (!problem.empty())
            return problem;
    }
    return "";
}

std::string compare_fat_copies(const FatVolume &volume)
{
    std::string copy(volume.table.size(), '\0');
    for (std::uint32_t i = 1; i < volume.geometry.fat_count; ++i) {
        std::string error;
        if (!read_disk(*volume.disk, volume.geometry.fat_first + i * volume.geometry.fat_bytes,
                       copy.data(), copy.size(), error))
            return "its FAT cannot be read: " + error;
        if (copy != volume.table)
            return "its FAT copies differ" + std::string(repair);
    }
    return "";
}

} // namespace

std::string check_volume(const FatVolume &volume)
{
    if (!volume.geometry.mirrored)
        return "its FAT32 keeps one active FAT, not mirrored copies, which huespin-disk does not "
               "write";
    if (std::string problem = compare_fat_copies(volume); !problem.empty())
        return problem;
    Walk walk{volume, std::vector<bool>(std::size_t{volume.geometry.cluster_count} + 2)};
    Folder root;
    if (std::string problem = read_root_folder(volume, root); !problem.empty())
        return problem;
    std::vector<std::string> names;
    if (std::string problem = mark(walk, root.clusters, names); !problem.empty())
        return problem;
    return walk_folder(walk, root, names);
}
