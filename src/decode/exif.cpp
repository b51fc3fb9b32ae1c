// Exif's orientation tag, found by walking a TIFF structure whose every
// offset comes from the file: each is checked against the data's size
// before anything is read at it.
#include "decode/exif.h"

#include <cstdint>

namespace
{

struct Tiff {
    std::string_view bytes;
    bool big_endian = false;
};

// The unsigned value of size bytes at offset; false if they are not all
// within the data.
bool read_number(const Tiff &tiff, std::uint64_t offset, std::size_t size, std::uint32_t &value)
{
    if (offset > tiff.bytes.size() || size > tiff.bytes.size() - offset)
        return false;
    // Within the data, so the offset fits a size on every system.
    const auto start = static_cast<std::size_t>(offset);
    value = 0;
    for (std::size_t i = 0; i < size; ++i) {
        const std::size_t at = tiff.big_endian ? i : size - 1 - i;
        value = (value << 8) | static_cast<unsigned char>(tiff.bytes[start + at]);
    }
    return true;
}

Orientation orientation_from(std::uint32_t value)
{
    if (value < 1 || value > 8)
        return Orientation::as_stored;
    return static_cast<Orientation>(value);
}

} // namespace

Orientation exif_orientation(std::string_view exif)
{
    constexpr std::uint32_t tiff_magic = 42;
    constexpr std::uint32_t orientation_tag = 0x0112;
    constexpr std::uint32_t short_type = 3;
    constexpr std::size_t entry_size = 12;
    if (exif.substr(0, exif_header.size()) == exif_header)
        exif.remove_prefix(exif_header.size());
    Tiff tiff{exif, false};
    if (exif.substr(0, 2) == "MM")
        tiff.big_endian = true;
    else if (exif.substr(0, 2) != "II")
        return Orientation::as_stored;
    std::uint32_t magic = 0;
    std::uint32_t first_directory = 0;
    std::uint32_t entries = 0;
    if (!read_number(tiff, 2, 2, magic) || magic != tiff_magic ||
        !read_number(tiff, 4, 4, first_directory) ||
        !read_number(tiff, first_directory, 2, entries))
        return Orientation::as_stored;
    for (std::uint64_t i = 0; i < entries; ++i) {
        const std::uint64_t entry = first_directory + 2 + i * entry_size;
        std::uint32_t tag = 0;
        std::uint32_t type = 0;
        std::uint32_t count = 0;
        std::uint32_t value = 0;
        if (!read_number(tiff, entry, 2, tag) || !read_number(tiff, entry + 2, 2, type) ||
            !read_number(tiff, entry + 4, 4, count) || !read_number(tiff, entry + 8, 2, value))
            return Orientation::as_stored;
        if (tag == orientation_tag)
            return type == short_type && count == 1 ? orientation_from(value)
                                                    : Orientation::as_stored;
    }
    return Orientation::as_stored;
}

void keep_exif_chunk(png_structp png)
{
    // NOLINTNEXTLINE(cppcoreguidelines-pro-type-reinterpret-cast): libpng names chunks in bytes.
    const auto *exif_chunk = reinterpret_cast<png_const_bytep>("eXIf");
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_AS_DEFAULT, exif_chunk, 1);
}

Orientation png_orientation(png_structp png, png_infop info)
{
    png_uint_32 size = 0;
    png_bytep exif = nullptr;
    if (png_get_eXIf_1(png, info, &size, &exif) == 0 || exif == nullptr)
        return Orientation::as_stored;
    // NOLINTNEXTLINE(cppcoreguidelines-pro-type-reinterpret-cast): the chunk's raw bytes.
    return exif_orientation({reinterpret_cast<const char *>(exif), size});
}
