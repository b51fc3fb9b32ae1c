// Planning a file's write, then writing it in the order that keeps the
// volume readable at each step.
#include "disk/fat_write.h"

#include "disk/bytes.h"
#include "disk/fat_names.h"

#include <algorithm>
#include <ctime>
#include <limits>

namespace
{

constexpr std::uint8_t archive_attribute = 0x20;
constexpr std::uint32_t fsinfo_lead = 0x41615252;
constexpr std::uint32_t fsinfo_middle = 0x61417272;
constexpr std::uint32_t fsinfo_trail = 0xaa550000;
constexpr std::size_t fsinfo_free_count = 488;
constexpr std::uint32_t unknown_free_count = 0xffffffff;

// The clusters a write takes from the free ones.
std::size_t taken(const WritePlan &plan)
{
    // One more than added when the folder grows, since plan_write takes the folder's new cluster
    // from the same free list.
    return plan.added.size() + (plan.folder_added != 0 ? 1 : 0);
}

struct DosStamp {
    std::uint32_t date = 0;
    std::uint32_t time = 0;
};

// The local time now, as DOS stores it; the 1st of January 1980 for a
// clock before DOS's epoch.
DosStamp dos_now()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    if (now == static_cast<std::time_t>(-1) || localtime_r(&now, &local) == nullptr ||
        local.tm_year < 80 || local.tm_year > 80 + 127)
        return {(1U << 5U) | 1U, 0};
    const auto field = [](int value) { return static_cast<std::uint32_t>(value); };
    // Fields are packed as DOS keeps them, with seconds halved: 14:30:45 gives the time (14 << 11)
    // | (30 << 5) | 22.
    return {(field(local.tm_year - 80) << 9U) | (field(local.tm_mon + 1) << 5U) |
                field(local.tm_mday),
            (field(local.tm_hour) << 11U) | (field(local.tm_min) << 5U) | field(local.tm_sec / 2)};
}

std::string write_data(FatVolume &volume, std::string_view bytes, const WritePlan &plan)
{
    const std::uint32_t cluster = volume.geometry.cluster;
    for (std::size_t i = 0; i < plan.clusters.size(); ++i) {
        // The last piece may be shorter than a cluster; the rest of that cluster keeps what it
        // held. An empty file has no clusters and writes nothing.
        const std::string_view piece = bytes.substr(i * cluster, cluster);
        std::string error;
        if (!write_disk(*volume.disk, cluster_offset(volume.geometry, plan.clusters[i]),
                        piece.data(), piece.size(), error))
            return "the file's data cannot be written: " + error;
    }
    return "";
}

// Links the planned chain and frees the old tail in the FAT held in
// memory; the span of its bytes that changed, in first and end.
void link_chain(FatVolume &volume, const Folder &folder, const WritePlan &plan, std::size_t &first,
                std::size_t &end)
{
    // touched collects every cluster whose entry changes, so the span written covers them all.
    std::vector<std::uint32_t> touched = plan.freed;
    for (std::size_t i = 0; i < plan.clusters.size(); ++i) {
        const bool last = i + 1 == plan.clusters.size();
        set_fat_entry(volume, plan.clusters[i], last ? end_of_chain(volume) : plan.clusters[i + 1]);
        touched.push_back(plan.clusters[i]);
    }
    for (const std::uint32_t cluster : plan.freed)
        set_fat_entry(volume, cluster, 0);
    if (plan.folder_added != 0) {
        // The folder's old last cluster is linked to the new one, which then ends the chain. That
        // cluster is still folder.clusters.back() because write_folder_cluster leaves clusters
        // alone.
        set_fat_entry(volume, folder.clusters.back(), plan.folder_added);
        set_fat_entry(volume, plan.folder_added, end_of_chain(volume));
        touched.push_back(folder.clusters.back());
        touched.push_back(plan.folder_added);
    }
    const auto [low, high] = std::minmax_element(touched.begin(), touched.end());
    const std::uint64_t bits = volume.geometry.type == FatType::fat12   ? 12
                               : volume.geometry.type == FatType::fat16 ? 16
                                                                        : 32;
    // Each entry takes bits / 8 bytes, and FAT12 entries straddle bytes, hence the + 1. Clusters 5
    // to 7 on FAT12 give first 7 and end 13, with entry 7 ending in byte 11. Entries between low
    // and high that did not change are written as held in memory.
    first = static_cast<std::size_t>(*low * bits / 8);
    end = std::min(volume.table.size(), static_cast<std::size_t>((*high + 1) * bits / 8 + 1));
}

std::string write_fsinfo(FatVolume &volume)
{
    const std::uint64_t at = volume.geometry.fsinfo;
    std::string sector(512, '\0');
    std::string error;
    // A volume with no FSInfo offset, or whose sector cannot be read, is left as it is and the
    // write goes on.
    if (at == 0 || !read_disk(*volume.disk, at, sector.data(), sector.size(), error))
        return "";
    // A volume that keeps no free count keeps none after the write; one
    // that keeps it gets the true count, counted in the FAT just linked,
    // which also mends a count some earlier program left wrong.
    if (little_endian(sector, 0, 4) != fsinfo_lead ||
        little_endian(sector, 484, 4) != fsinfo_middle ||
        little_endian(sector, 508, 4) != fsinfo_trail ||
        little_endian(sector, fsinfo_free_count, 4) == unknown_free_count)
        return "";
    std::string field(4, '\0');
    put_little_endian(field, 0, 4, free_cluster_count(volume));
    if (!write_disk(*volume.disk, at + fsinfo_free_count, field.data(), field.size(), error))
        return "the FSInfo sector cannot be written: " + error;
    return "";
}

std::string write_tables(FatVolume &volume, const Folder &folder, const WritePlan &plan)
{
    // Nothing is written when no cluster is taken or freed: a rewrite needing the same number of
    // clusters keeps its chain, which the FAT already holds.
    if (taken(plan) == 0 && plan.freed.empty())
        return "";
    std::size_t first = 0;
    std::size_t end = 0;
    link_chain(volume, folder, plan, first, end);
    // Every copy gets the same span from the table in memory, so the mirrored copies stay equal.
    for (std::uint32_t copy = 0; copy < volume.geometry.fat_count; ++copy) {
        const std::uint64_t at = volume.geometry.fat_first + copy * volume.geometry.fat_bytes;
        std::string error;
        if (!write_disk(*volume.disk, at + first, &volume.table[first], end - first, error))
            return "a FAT cannot be written: " + error;
    }
    return write_fsinfo(volume);
}

// The cluster a full folder grows by, zeroed: every entry in it ends the folder.
std::string write_folder_cluster(FatVolume &volume, const WritePlan &plan, Folder &folder)
{
    if (plan.folder_added == 0)
        return "";
    // Zeroing the new cluster makes each of its entries end the folder. folder, a copy, gets its
    // offset and zeros so that entry_offset can reach an index in it.
    const std::string zeros(volume.geometry.cluster, '\0');
    folder.pieces.push_back(cluster_offset(volume.geometry, plan.folder_added));
    folder.bytes += zeros;
    std::string error;
    if (!write_disk(*volume.disk, folder.pieces.back(), zeros.data(), zeros.size(), error))
        return "the folder cannot grow: " + error;
    return "";
}

// The entry after a new one that took the folder's end must end it in
// turn: whatever lay beyond the old end was never an entry, and is not to
// become one.
std::string keep_folder_end(FatVolume &volume, const Folder &folder, const WritePlan &plan)
{
    // When the folder has just grown, the next entry lies in the zeroed cluster and is already 0,
    // so nothing is written; the same holds when the new entry is the folder's last.
    const std::size_t next = (plan.entry_index + 1) * entry_size;
    if (next >= folder.bytes.size() || folder.bytes[next] == '\0')
        return "";
    const char end = '\0';
    std::string error;
    if (!write_disk(*volume.disk, entry_offset(folder, plan.entry_index + 1), &end, 1, error))
        return "the folder entry cannot be written: " + error;
    return "";
}

std::string write_entry(FatVolume &volume, const Folder &folder, bool replacing,
                        const std::string &name, std::uint64_t size, const WritePlan &plan)
{
    std::string entry(entry_size, '\0');
    const DosStamp now = dos_now();
    if (replacing) {
        // A replaced entry keeps its own bytes, including its name, attributes and creation stamp.
        // Only its access date, write stamp, first cluster and size change below.
        entry = folder.bytes.substr(plan.entry_index * entry_size, entry_size);
    } else {
        // A new entry gets the padded name, the archive bit, and its creation time and date at
        // bytes 14 and 16.
        entry.replace(0, name.size(), name);
        entry[11] = static_cast<char>(archive_attribute);
        put_little_endian(entry, 14, 2, now.time);
        put_little_endian(entry, 16, 2, now.date);
    }
    const std::uint32_t first = plan.clusters.empty() ? 0 : plan.clusters.front();
    put_little_endian(entry, 18, 2, now.date);
    // FAT12 and FAT16 leave the high half to other uses, kept as it is.
    if (volume.geometry.type == FatType::fat32)
        put_little_endian(entry, 20, 2, first >> 16U);
    put_little_endian(entry, 22, 2, now.time);
    put_little_endian(entry, 24, 2, now.date);
    // Bytes 18, 22 and 24 hold the access date, write time and write date; bytes 26 and 28 hold
    // the low half of the first cluster and the size.
    put_little_endian(entry, 26, 2, first & 0xffffU);
    put_little_endian(entry, 28, 4, static_cast<std::uint32_t>(size));
    std::string error;
    if (!write_disk(*volume.disk, entry_offset(folder, plan.entry_index), entry.data(),
                    entry.size(), error))
        return "the folder entry cannot be written: " + error;
    return "";
}

// The barrier between two steps of a write.
std::string synced(FatVolume &volume)
{
    std::string error;
    if (!sync_disk(*volume.disk, error))
        return "the image cannot be synced: " + error;
    return "";
}

std::string folder_name(const FatVolume &volume, const std::vector<std::string> &names)
{
    return names.size() == 1
               ? std::string("root folder")
               : "folder " + shown_path(volume.drive, {names.begin(), names.end() - 1});
}

} // namespace

std::uint64_t clusters_for(const FatGeometry &geometry, std::uint64_t size)
{
    // Rounds up: with 4096-byte clusters 5000 bytes need 2, and 0 bytes need 0.
    return (size + geometry.cluster - 1) / geometry.cluster;
}

std::string plan_write(const FatVolume &volume, const FoundFile &found,
                       const std::vector<std::string> &names, std::uint64_t size, WritePlan &plan)
{
    if (size > std::numeric_limits<std::uint32_t>::max())
        return "a FAT file holds less than 4 GiB";
    std::vector<std::uint32_t> old;
    bool grows = false;
    // A file being replaced must have exactly the clusters its size needs. Its chain is read one
    // cluster past that need, so a longer chain shows up too, and its entry is reused in place.
    if (found.entry) {
        if (std::string problem = read_chain(volume, found.entry->first_cluster,
                                             clusters_for(volume.geometry, found.entry->size), old);
            !problem.empty())
            return problem;
        if (old.size() != clusters_for(volume.geometry, found.entry->size))
            return shown_path(volume.drive, names) +
                   "'s clusters do not match its size; check the volume";
        plan.entry_index = found.entry->index;
    } else if (const std::optional<std::size_t> index = end_entry(found.folder)) {
        plan.entry_index = *index;
    } else if (found.folder.clusters.empty() ||
               found.folder.bytes.size() + volume.geometry.cluster > most_folder_bytes) {
        return "the " + folder_name(volume, names) +
               " is full: no place is left after its last entry, and deleted entries are kept";
    } else {
        plan.entry_index = found.folder.bytes.size() / entry_size;
        grows = true;
    }
    // The old chain's first needed clusters are kept in order and the rest are freed. With
    // 4096-byte clusters, 10000 bytes cut to 5000 keep 2 of 3 clusters, free 1 and take none.
    const auto needed = static_cast<std::size_t>(clusters_for(volume.geometry, size));
    const std::size_t kept = std::min(needed, old.size());
    plan.clusters.assign(old.begin(), old.begin() + static_cast<long>(kept));
    plan.freed.assign(old.begin() + static_cast<long>(kept), old.end());
    const std::size_t wanted = needed - kept + (grows ? 1 : 0);
    plan.added = free_clusters(volume, static_cast<std::uint32_t>(wanted));
    if (plan.added.size() < wanted)
        return "the volume is full: " + shown_path(volume.drive, names) + " needs " +
               std::to_string((wanted - plan.added.size()) * volume.geometry.cluster) +
               " bytes more than are free";
    // free_clusters gives the lowest first, so the folder takes the highest of the clusters found
    // and the file takes the rest, after its kept ones.
    if (grows) {
        plan.folder_added = plan.added.back();
        plan.added.pop_back();
    }
    plan.clusters.insert(plan.clusters.end(), plan.added.begin(), plan.added.end());
    return "";
}

std::string carry_out(FatVolume &volume, const FoundFile &found,
                      const std::vector<std::string> &names, std::string_view bytes,
                      const WritePlan &plan)
{
    Folder folder = found.folder;
    // The data and the zeroed folder cluster go first, into free clusters or over the file's own
    // kept ones. The barrier then puts them before anything that newly refers to them.
    std::string problem = write_data(volume, bytes, plan);
    if (problem.empty())
        problem = write_folder_cluster(volume, plan, folder);
    if (problem.empty())
        problem = synced(volume);
    const bool replacing = found.entry.has_value();
    // A shorter file's entry shrinks before its tail is freed: stopped
    // between the two, the volume holds lost clusters, never an entry
    // longer than its chain.
    if (!plan.freed.empty()) {
        // freed is filled only from an existing file's chain, so this branch always rewrites an
        // entry in place and never moves the folder's end.
        if (problem.empty())
            problem = write_entry(volume, folder, replacing, names.back(), bytes.size(), plan);
        if (problem.empty())
            problem = synced(volume);
        if (problem.empty())
            problem = write_tables(volume, folder, plan);
        return problem;
    }
    // Otherwise the FAT links the new clusters before the entry points at them, so a stop in
    // between leaves lost clusters, never an entry whose chain is unlinked.
    if (problem.empty())
        problem = write_tables(volume, folder, plan);
    if (problem.empty())
        problem = synced(volume);
    // The following entry is made to end the folder before the new entry is written, so when the
    // new entry appears nothing past it reads as live.
    if (problem.empty() && !replacing)
        problem = keep_folder_end(volume, folder, plan);
    if (problem.empty())
        problem = write_entry(volume, folder, replacing, names.back(), bytes.size(), plan);
    return problem;
}
