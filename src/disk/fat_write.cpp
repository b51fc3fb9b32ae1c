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
    return {(field(local.tm_year - 80) << 9U) | (field(local.tm_mon + 1) << 5U) |
                field(local.tm_mday),
            (field(local.tm_hour) << 11U) | (field(local.tm_min) << 5U) | field(local.tm_sec / 2)};
}

std::string write_data(FatVolume &volume, std::string_view bytes, const WritePlan &plan)
{
    const std::uint32_t cluster = volume.geometry.cluster;
    for (std::size_t i = 0; i < plan.clusters.size(); ++i) {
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
void link_chain(FatVolume &volume, const WritePlan &plan, std::size_t &first, std::size_t &end)
{
    std::vector<std::uint32_t> touched = plan.freed;
    for (std::size_t i = 0; i < plan.clusters.size(); ++i) {
        const bool last = i + 1 == plan.clusters.size();
        set_fat_entry(volume, plan.clusters[i], last ? end_of_chain(volume) : plan.clusters[i + 1]);
        touched.push_back(plan.clusters[i]);
    }
    for (const std::uint32_t cluster : plan.freed)
        set_fat_entry(volume, cluster, 0);
    const auto [low, high] = std::minmax_element(touched.begin(), touched.end());
    const std::uint64_t bits = volume.geometry.type == FatType::fat12   ? 12
                               : volume.geometry.type == FatType::fat16 ? 16
                                                                        : 32;
    first = static_cast<std::size_t>(*low * bits / 8);
    end = std::min(volume.table.size(), static_cast<std::size_t>((*high + 1) * bits / 8 + 1));
}

std::string write_fsinfo(FatVolume &volume, const WritePlan &plan)
{
    const std::uint64_t at = volume.geometry.fsinfo;
    std::string sector(512, '\0');
    std::string error;
    if (at == 0 || !read_disk(*volume.disk, at, sector.data(), sector.size(), error))
        return "";
    const std::uint32_t free_count = little_endian(sector, fsinfo_free_count, 4);
    // The free count is a hint: one not kept, or not believable, stays as it is.
    if (little_endian(sector, 0, 4) != fsinfo_lead ||
        little_endian(sector, 484, 4) != fsinfo_middle ||
        little_endian(sector, 508, 4) != fsinfo_trail || free_count == unknown_free_count ||
        free_count > volume.geometry.cluster_count || free_count < plan.added.size())
        return "";
    const auto updated =
        static_cast<std::uint32_t>(free_count - plan.added.size() + plan.freed.size());
    std::string field(4, '\0');
    put_little_endian(field, 0, 4, updated);
    if (!write_disk(*volume.disk, at + fsinfo_free_count, field.data(), field.size(), error))
        return "the FSInfo sector cannot be written: " + error;
    return "";
}

std::string write_tables(FatVolume &volume, const WritePlan &plan)
{
    if (plan.added.empty() && plan.freed.empty())
        return "";
    std::size_t first = 0;
    std::size_t end = 0;
    link_chain(volume, plan, first, end);
    for (std::uint32_t copy = 0; copy < volume.geometry.fat_count; ++copy) {
        const std::uint64_t at = volume.geometry.fat_first + copy * volume.geometry.fat_bytes;
        std::string error;
        if (!write_disk(*volume.disk, at + first, &volume.table[first], end - first, error))
            return "a FAT cannot be written: " + error;
    }
    return write_fsinfo(volume, plan);
}

std::string write_entry(FatVolume &volume, const FoundFile &found, const std::string &name,
                        std::uint64_t size, const WritePlan &plan)
{
    std::string entry(entry_size, '\0');
    const DosStamp now = dos_now();
    if (found.entry) {
        entry = found.folder.bytes.substr(plan.entry_index * entry_size, entry_size);
    } else {
        entry.replace(0, name.size(), name);
        entry[11] = static_cast<char>(archive_attribute);
        put_little_endian(entry, 14, 2, now.time);
        put_little_endian(entry, 16, 2, now.date);
    }
    const std::uint32_t first = plan.clusters.empty() ? 0 : plan.clusters.front();
    put_little_endian(entry, 18, 2, now.date);
    put_little_endian(entry, 20, 2, first >> 16U);
    put_little_endian(entry, 22, 2, now.time);
    put_little_endian(entry, 24, 2, now.date);
    put_little_endian(entry, 26, 2, first & 0xffffU);
    put_little_endian(entry, 28, 4, static_cast<std::uint32_t>(size));
    std::string error;
    if (!write_disk(*volume.disk, entry_offset(found.folder, plan.entry_index), entry.data(),
                    entry.size(), error))
        return "the folder entry cannot be written: " + error;
    return "";
}

std::string folder_name(const std::vector<std::string> &names)
{
    return names.size() == 1 ? std::string("root folder")
                             : "folder " + shown_path({names.begin(), names.end() - 1});
}

} // namespace

std::uint64_t clusters_for(const FatGeometry &geometry, std::uint64_t size)
{
    return (size + geometry.cluster - 1) / geometry.cluster;
}

std::string plan_write(const FatVolume &volume, const FoundFile &found,
                       const std::vector<std::string> &names, std::uint64_t size, WritePlan &plan)
{
    if (size > std::numeric_limits<std::uint32_t>::max())
        return "a FAT file holds less than 4 GiB";
    std::vector<std::uint32_t> old;
    if (found.entry) {
        if (std::string problem = read_chain(volume, found.entry->first_cluster, old);
            !problem.empty())
            return problem;
        if (old.size() != clusters_for(volume.geometry, found.entry->size))
            return shown_path(names) + "'s clusters do not match its size; check the volume";
        plan.entry_index = found.entry->index;
    } else if (const std::optional<std::size_t> index = end_entry(found.folder)) {
        plan.entry_index = *index;
    } else {
        return "the " + folder_name(names) + " is full";
    }
    const auto needed = static_cast<std::size_t>(clusters_for(volume.geometry, size));
    const std::size_t kept = std::min(needed, old.size());
    plan.clusters.assign(old.begin(), old.begin() + static_cast<long>(kept));
    plan.freed.assign(old.begin() + static_cast<long>(kept), old.end());
    if (needed > kept) {
        plan.added = free_clusters(volume, static_cast<std::uint32_t>(needed - kept));
        if (plan.added.size() < needed - kept)
            return "the volume is full: " + shown_path(names) + " needs " +
                   std::to_string((needed - kept - plan.added.size()) * volume.geometry.cluster) +
                   " bytes more than are free";
        plan.clusters.insert(plan.clusters.end(), plan.added.begin(), plan.added.end());
    }
    return "";
}

std::string carry_out(FatVolume &volume, const FoundFile &found,
                      const std::vector<std::string> &names, std::string_view bytes,
                      const WritePlan &plan)
{
    if (std::string problem = write_data(volume, bytes, plan); !problem.empty())
        return problem;
    if (std::string problem = write_tables(volume, plan); !problem.empty())
        return problem;
    return write_entry(volume, found, names.back(), bytes.size(), plan);
}
