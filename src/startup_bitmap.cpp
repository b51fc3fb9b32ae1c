// Reads a startup picture the way a careful loader does: nothing is taken
// from a header field until the field itself, and the bytes it points to,
// have been checked against the file.
#include "startup_bitmap.h"

#include "colour_index.h"

#include <algorithm>

namespace
{

constexpr std::size_t file_header_size = 14;
constexpr std::size_t info_header_size = 40;
constexpr std::size_t headers_size = file_header_size + info_header_size;
constexpr std::uint32_t bi_rgb = 0;

std::uint32_t little_endian(std::string_view bytes, std::size_t offset, std::size_t size)
{
    std::uint32_t value = 0;
    for (std::size_t i = size; i-- > 0;)
        value = (value << 8) | static_cast<unsigned char>(bytes[offset + i]);
    return value;
}

std::uint16_t u16(std::string_view bytes, std::size_t offset)
{
    return static_cast<std::uint16_t>(little_endian(bytes, offset, 2));
}

std::uint32_t u32(std::string_view bytes, std::size_t offset)
{
    return little_endian(bytes, offset, 4);
}

std::int32_t i32(std::string_view bytes, std::size_t offset)
{
    return static_cast<std::int32_t>(u32(bytes, offset));
}

// The fields the check needs, all within the first 54 bytes.
BitmapHeader header_fields(std::string_view bytes)
{
    BitmapHeader header;
    header.pixel_offset = u32(bytes, 10);
    header.header_size = u32(bytes, 14);
    header.width = i32(bytes, 18);
    header.height = i32(bytes, 22);
    header.bits_per_pixel = u16(bytes, 28);
    header.compression = u32(bytes, 30);
    header.colours_used = u32(bytes, 46);
    header.colours_important = u32(bytes, colour_index_offset);
    return header;
}

// Where the palette starts and ends, and where the pixels are to be read.
struct Layout {
    std::uint64_t palette_start;
    std::uint64_t palette_end;
    std::uint64_t pixels_start;
    std::uint64_t pixels_end;
};

Layout layout_of(const BitmapHeader &header)
{
    Layout layout{};
    layout.palette_start = file_header_size + std::uint64_t{header.header_size};
    const std::uint64_t colours =
        std::min(declared_colours(header), std::uint64_t{palette_entries});
    layout.palette_end = layout.palette_start + 4 * colours;
    layout.pixels_start = header.pixel_offset;
    layout.pixels_end = layout.pixels_start + startup_pixel_count;
    return layout;
}

void check_fields(const BitmapHeader &header, std::vector<BitmapProblem> &problems)
{
    if (header.header_size != info_header_size)
        problems.push_back(BitmapProblem::unknown_header);
    if (header.width != startup_width || header.height != startup_height)
        problems.push_back(BitmapProblem::wrong_size);
    if (header.bits_per_pixel != 8)
        problems.push_back(BitmapProblem::wrong_depth);
    if (header.compression != bi_rgb)
        problems.push_back(BitmapProblem::compressed);
    const std::uint64_t colours = declared_colours(header);
    if (colours > palette_entries)
        problems.push_back(BitmapProblem::oversized_palette);
    else if (colours < palette_entries)
        problems.push_back(BitmapProblem::short_palette);
}

// How much pixel data there must be is known only for a picture of the
// right size and depth; for any other, only an offset past the end is told.
void check_layout(const Layout &layout, bool startup_shape, std::size_t file_size,
                  std::vector<BitmapProblem> &problems)
{
    if (layout.palette_end > file_size)
        problems.push_back(BitmapProblem::truncated_palette);
    if (layout.pixels_start < layout.palette_end)
        problems.push_back(BitmapProblem::misplaced_pixels);
    else if (layout.pixels_start > file_size || (startup_shape && layout.pixels_end > file_size))
        problems.push_back(BitmapProblem::truncated_pixels);
}

bool has_startup_shape(const BitmapHeader &header)
{
    return header.width == startup_width && header.height == startup_height &&
           header.bits_per_pixel == 8;
}

// Only called once the layout is known to lie within bytes.
void take_palette_and_pixels(std::string_view bytes, const Layout &layout, StartupBitmap &bitmap)
{
    for (std::size_t i = 0; i < palette_entries; ++i) {
        // Palette entries are stored blue, green, red, then a reserved byte.
        const std::size_t entry = layout.palette_start + 4 * i;
        bitmap.palette[i] = {static_cast<std::uint8_t>(bytes[entry + 2]),
                             static_cast<std::uint8_t>(bytes[entry + 1]),
                             static_cast<std::uint8_t>(bytes[entry])};
    }
    // Rows are stored bottom first; each row of 320 bytes needs no padding.
    bitmap.pixels.resize(startup_pixel_count);
    for (std::size_t row = 0; row < startup_height; ++row) {
        const std::size_t stored = layout.pixels_start + (startup_height - 1 - row) * startup_width;
        for (std::size_t x = 0; x < startup_width; ++x)
            bitmap.pixels[row * startup_width + x] = static_cast<std::uint8_t>(bytes[stored + x]);
    }
}

} // namespace

std::uint64_t declared_colours(const BitmapHeader &header)
{
    if (header.colours_used != 0)
        return header.colours_used;
    return header.bits_per_pixel <= 8 ? std::uint64_t{1} << header.bits_per_pixel : 0;
}

StartupBitmap read_startup_bitmap(std::string_view bytes)
{
    StartupBitmap bitmap;
    bitmap.file_size = bytes.size();
    if (bytes.size() > largest_picture_file)
        bitmap.problems.push_back(BitmapProblem::too_large);
    if (bytes.substr(0, 2) != "BM") {
        bitmap.problems.push_back(BitmapProblem::not_a_bitmap);
        return bitmap;
    }
    if (bytes.size() < headers_size) {
        bitmap.problems.push_back(BitmapProblem::truncated_headers);
        return bitmap;
    }
    bitmap.header = header_fields(bytes);
    // A shorter header has other fields in other places: none can be read.
    if (bitmap.header->header_size < info_header_size) {
        bitmap.problems.push_back(BitmapProblem::unknown_header);
        return bitmap;
    }
    check_fields(*bitmap.header, bitmap.problems);
    const Layout layout = layout_of(*bitmap.header);
    check_layout(layout, has_startup_shape(*bitmap.header), bytes.size(), bitmap.problems);
    if (bitmap.problems.empty())
        take_palette_and_pixels(bytes, layout, bitmap);
    return bitmap;
}

std::string startup_bitmap_bytes(const Palette &palette, const std::vector<std::uint8_t> &pixels,
                                 std::uint32_t colours_important)
{
    const std::size_t pixels_start = headers_size + 4 * palette_entries;
    std::string bytes(pixels_start + startup_pixel_count, '\0');
    const auto put = [&bytes](std::size_t offset, std::uint32_t value, std::size_t size) {
        for (std::size_t i = 0; i < size; ++i)
            bytes[offset + i] = static_cast<char>((value >> (8 * i)) & 0xffU);
    };
    bytes[0] = 'B';
    bytes[1] = 'M';
    put(2, static_cast<std::uint32_t>(bytes.size()), 4);
    put(10, static_cast<std::uint32_t>(pixels_start), 4);
    put(14, info_header_size, 4);
    put(18, startup_width, 4);
    put(22, startup_height, 4);
    put(26, 1, 2); // planes
    put(28, 8, 2); // bits per pixel
    put(34, static_cast<std::uint32_t>(startup_pixel_count), 4);
    put(46, palette_entries, 4);
    put(colour_index_offset, colours_important, 4);
    for (std::size_t i = 0; i < palette_entries; ++i) {
        const std::size_t entry = headers_size + 4 * i;
        bytes[entry] = static_cast<char>(palette[i].blue);
        bytes[entry + 1] = static_cast<char>(palette[i].green);
        bytes[entry + 2] = static_cast<char>(palette[i].red);
    }
    for (std::size_t row = 0; row < startup_height; ++row) {
        const std::size_t stored = pixels_start + (startup_height - 1 - row) * startup_width;
        for (std::size_t x = 0; x < startup_width; ++x)
            bytes[stored + x] = static_cast<char>(pixels.at(row * startup_width + x));
    }
    return bytes;
}
