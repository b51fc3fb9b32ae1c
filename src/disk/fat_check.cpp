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
// Appended to each message about damage found on the disk, so the user mends the volume with
// another tool before anything is written.
constexpr std::string_view repair = "; repair the volume first (ScanDisk, or fsck.fat)";

// State shared by the whole walk: used holds one flag per cluster number, sized cluster_count + 2,
// so data clusters 2 to cluster_count + 1 index it directly and 0 and 1 stay unset.
struct Walk {
    const FatVolume &volume;
    std::vector<bool> used; // by cluster number
};

// Marks each cluster of chain in order. The first one already marked means two chains meet, and
// the path of the one met second is reported. Every cluster must be below used.size(), which
// read_chain's range check gives.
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

// The chain is asked for no more clusters than the size needs and comes back at most one longer,
// so one size test catches chains too short and too long. With 2048-byte clusters a 5000-byte file
// needs 3, and a 5-cluster chain comes back as 4. An empty file with first cluster 0 gives an
// empty chain and matches.
std::string walk_file(Walk &walk, const FolderEntry &entry, const std::vector<std::string> &names)
{
    std::vector<std::uint32_t> chain;
    if (std::string problem = read_chain(walk.volume, entry.first_cluster,
                                         clusters_for(walk.volume.geometry, entry.size), chain);
        !problem.empty())
        return shown_path(walk.volume.drive, names) + ": " + problem + std::string(repair);
    if (chain.size() != clusters_for(walk.volume.geometry, entry.size))
        return shown_path(walk.volume.drive, names) + "'s clusters do not match its size" +
               std::string(repair);
    return mark(walk, chain, names);
}

struct Pending {
    std::uint32_t first = 0;        // the folder's first cluster
    std::vector<std::string> names; // its path
};

std::string damaged_folder(const std::vector<std::string> &names, const FatVolume &volume,
                           const std::string &problem)
{
    std::string told = "the folder " + shown_path(volume.drive, names);
    told += " is damaged: ";
    told += problem;
    return told += repair;
}

// A folder met in a folder: its chain marked now, its entries walked later.
std::string meet_folder(Walk &walk, const FolderEntry &entry, std::vector<std::string> names,
                        std::vector<Pending> &pending)
{
    // names already ends with this folder's own name, so a 33rd level is refused.
    if (names.size() > deepest_folder)
        return shown_path(walk.volume.drive, names) + " lies deeper than DOS reaches" +
               std::string(repair);
    std::vector<std::uint32_t> chain;
    std::string problem = is_data_cluster(walk.volume.geometry, entry.first_cluster)
                              ? read_chain(walk.volume, entry.first_cluster,
                                           most_folder_clusters(walk.volume.geometry), chain)
                              : "its entry names no cluster";
    if (!problem.empty())
        return damaged_folder(names, walk.volume, problem);
    // The folder is marked when it is met, before it is read. A folder reached a second time, by
    // another entry or by a subfolder pointing back up, is then reported as shared instead of
    // being walked again.
    if (problem = mark(walk, chain, names); !problem.empty())
        return problem;
    pending.push_back({entry.first_cluster, std::move(names)});
    return "";
}

std::string walk_entries(Walk &walk, const Folder &folder, const std::vector<std::string> &path,
                         std::vector<Pending> &pending)
{
    for (const FolderEntry &entry : live_entries(folder)) {
        // The dot and dot-dot entries name the folder itself and its parent, whose clusters are
        // already marked; following them would report each folder as shared with itself.
        if (entry.name == ".          " || entry.name == "..         ")
            continue;
        std::vector<std::string> names = path;
        names.push_back(entry.name);
        std::string problem = (entry.attributes & directory_attribute) == 0
                                  ? walk_file(walk, entry, names)
                                  : meet_folder(walk, entry, names, pending);
        if (!problem.empty())
            return problem;
    }
    return "";
}

// Every folder from the root down, each once: a folder met twice shares
// its clusters and ends the walk, so it ends on any volume.
std::string walk_tree(Walk &walk, const Folder &root)
{
    // pending is used as a stack, so the walk goes depth first; the order only decides which of
    // several problems is found first.
    std::vector<Pending> pending;
    if (std::string problem = walk_entries(walk, root, {}, pending); !problem.empty())
        return problem;
    while (!pending.empty()) {
        const Pending next = std::move(pending.back());
        pending.pop_back();
        Folder folder;
        if (std::string problem = read_folder(walk.volume, next.first, folder); !problem.empty())
            return damaged_folder(next.names, walk.volume, problem);
        if (std::string problem = walk_entries(walk, folder, next.names, pending); !problem.empty())
            return problem;
    }
    return "";
}

std::string compare_fat_copies(const FatVolume &volume)
{
    std::string copy(volume.table.size(), '\0');
    // Copy 0 is volume.table itself, so only the copies after it are read, each at fat_first + i *
    // fat_bytes, and compared byte for byte; with one copy the loop never runs.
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
    // On FAT32 the root's chain is marked first; a fixed FAT12 or FAT16 root has no clusters, so
    // this marks nothing. The empty names make any message show the drive alone.
    if (std::string problem = mark(walk, root.clusters, names); !problem.empty())
        return problem;
    return walk_tree(walk, root);
}
