// Reading folders and finding names in them.
#include "disk/fat_folder.h"

#include "disk/bytes.h"
#include "disk/fat_names.h"

namespace
{

constexpr std::uint8_t long_name_attributes = 0x0f;
constexpr std::uint8_t label_attribute = 0x08;

// Decodes the 32-byte entry at index, which must be below bytes.size() / entry_size. The 8.3 name
// is bytes 0 to 10, the attributes byte 11, the low half of the first cluster bytes 26 and 27, and
// the size bytes 28 to 31.
FolderEntry entry_at(const Folder &folder, std::size_t index)
{
    const std::string_view entry =
        std::string_view(folder.bytes).substr(index * entry_size, entry_size);
    FolderEntry read;
    read.index = index;
    read.name = std::string(entry.substr(0, 11));
    read.attributes = static_cast<std::uint8_t>(entry[11]);
    read.first_cluster = little_endian(entry, 26, 2);
    // Only FAT32 keeps a cluster number's high half in the entry; FAT12
    // and FAT16 leave those bytes to other uses.
    if (folder.type == FatType::fat32)
        read.first_cluster |= little_endian(entry, 20, 2) << 16U;
    read.size = little_endian(entry, 28, 4);
    return read;
}

// The fixed root is one piece: pieces holds only root_first and piece_bytes is its whole length,
// so entry_offset always finds piece 0 for it.
std::string read_root(const FatVolume &volume, Folder &folder)
{
    const FatGeometry &geometry = volume.geometry;
    folder.piece_bytes = geometry.root_entries * static_cast<std::uint32_t>(entry_size);
    folder.pieces = {geometry.root_first};
    folder.bytes.assign(folder.piece_bytes, '\0');
    std::string error;
    if (!read_disk(*volume.disk, geometry.root_first, folder.bytes.data(), folder.bytes.size(),
                   error))
        return "its root folder cannot be read: " + error;
    return "";
}

bool passed_over(const FolderEntry &entry)
{
    // A first byte of 0xe5 marks a deleted entry; attributes of exactly 0x0f mark a long-name
    // entry.
    return entry.name[0] == '\xe5' || entry.attributes == long_name_attributes ||
           (entry.attributes & label_attribute) != 0;
}

std::string read_chained_folder(const FatVolume &volume, std::uint32_t first, Folder &folder)
{
    folder = Folder{};
    folder.first_cluster = first;
    folder.type = volume.geometry.type;
    std::vector<std::uint32_t> chain;
    // read_chain keeps at most one cluster more than a folder may hold, so a chain that is too
    // long is refused just below. With 4096-byte clusters the limit is 512, and a 513-cluster
    // chain makes 2101248 bytes, over most_folder_bytes.
    if (std::string problem =
            read_chain(volume, first, most_folder_clusters(volume.geometry), chain);
        !problem.empty())
        return problem;
    folder.piece_bytes = volume.geometry.cluster;
    folder.clusters = chain;
    if (chain.empty() || chain.size() * folder.piece_bytes > most_folder_bytes)
        return "a folder is empty of clusters or longer than DOS allows";
    // bytes joins the clusters in chain order; pieces[i] is where the bytes from i * piece_bytes
    // lie on the disk.
    folder.bytes.assign(chain.size() * folder.piece_bytes, '\0');
    for (std::size_t i = 0; i < chain.size(); ++i) {
        folder.pieces.push_back(cluster_offset(volume.geometry, chain[i]));
        std::string error;
        if (!read_disk(*volume.disk, folder.pieces.back(), &folder.bytes[i * folder.piece_bytes],
                       folder.piece_bytes, error))
            return "a folder cannot be read: " + error;
    }
    return "";
}

} // namespace

std::uint64_t most_folder_clusters(const FatGeometry &geometry)
{
    return most_folder_bytes / geometry.cluster;
}

std::string read_root_folder(const FatVolume &volume, Folder &folder)
{
    if (volume.geometry.type == FatType::fat32)
        return read_chained_folder(volume, volume.geometry.root_cluster, folder);
    folder = Folder{};
    folder.type = volume.geometry.type;
    return read_root(volume, folder);
}

std::string read_folder(const FatVolume &volume, std::uint32_t first, Folder &folder)
{
    if (!is_data_cluster(volume.geometry, first))
        return "its entry names no cluster";
    return read_chained_folder(volume, first, folder);
}

std::vector<FolderEntry> live_entries(const Folder &folder)
{
    std::vector<FolderEntry> entries;
    const std::size_t count = folder.bytes.size() / entry_size;
    for (std::size_t index = 0; index < count; ++index) {
        FolderEntry entry = entry_at(folder, index);
        // The first entry whose name begins with 0 ends the folder: nothing after it is returned,
        // whatever it holds. Each entry keeps its index, so it can be rewritten in place.
        if (entry.name[0] == '\0')
            break;
        if (!passed_over(entry))
            entries.push_back(std::move(entry));
    }
    return entries;
}

std::optional<FolderEntry> find_entry(const Folder &folder, const std::string &name)
{
    for (const FolderEntry &entry : live_entries(folder)) {
        // name must already be an upper-case entry name; only the stored name is upper-cased.
        if (same_short_name(entry.name, name))
            return entry;
    }
    return std::nullopt;
}

std::uint64_t entry_offset(const Folder &folder, std::size_t index)
{
    // With 512-byte clusters each piece holds 16 entries, so index 20 lies at byte 640, which is
    // pieces[1] + 128.
    const std::size_t at = index * entry_size;
    return folder.pieces[at / folder.piece_bytes] + at % folder.piece_bytes;
}

std::optional<std::size_t> end_entry(const Folder &folder)
{
    // Scans the raw bytes, not live_entries, for the first entry whose first byte is 0.
    const std::size_t count = folder.bytes.size() / entry_size;
    for (std::size_t index = 0; index < count; ++index) {
        if (folder.bytes[index * entry_size] == '\0')
            return index;
    }
    return std::nullopt;
}

std::string open_folder_path(const FatVolume &volume, const std::vector<std::string> &names,
                             Folder &folder, bool &missing)
{
    // folder is read again for each name, so on success it holds the last folder named; with no
    // names it is the root. missing is set only when a name is absent or names a file, never when
    // a folder is damaged.
    missing = false;
    if (std::string problem = read_root_folder(volume, folder); !problem.empty())
        return problem;
    for (std::size_t i = 0; i < names.size(); ++i) {
        const std::optional<FolderEntry> entry = find_entry(folder, names[i]);
        const std::vector<std::string> so_far(names.begin(),
                                              names.begin() + static_cast<long>(i) + 1);
        if (!entry || (entry->attributes & directory_attribute) == 0) {
            missing = true;
            return "there is no folder " + shown_path(volume.drive, so_far);
        }
        if (std::string problem = read_folder(volume, entry->first_cluster, folder);
            !problem.empty())
            return "the folder " + shown_path(volume.drive, so_far) + " is damaged: " + problem;
    }
    return "";
}
