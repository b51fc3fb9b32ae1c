// Reads a startup picture the way a careful loader does: nothing is taken
// from a header field until the field itself, and the bytes it points to,
// have been checked against the file.
#include "picture/startup_bitmap.h"

#include <algorithm>

namespace
{

// The fields the check needs, all within the first 54 bytes.
BitmapHeader header_fields(std::string_view bytes)
{
    BitmapHeader header;
    header.pixel_offset = read_field(bytes, bf_off_bits);
    header.header_size = read_field(bytes, bi_size);
    header.width = static_cast<std::int32_t>(read_field(bytes, bi_width));
    header.height = static_cast<std::int32_t>(read_field(bytes, bi_height));
    header.bits_per_pixel = static_cast<std::uint16_t>(read_field(bytes, bi_bit_count));
    header.compression = read_field(bytes, bi_compression);
    header.colours_used = read_field(bytes, bi_clr_used);
    header.colours_important = read_field(bytes, bi_clr_important);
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
    layout.palette_end = layout.palette_start + palette_entry_size * colours;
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

// Only called once the layout is known to lie within bytes, and so
// within what a size_t counts.
void take_palette_and_pixels(std::string_view bytes, const Layout &layout, StartupBitmap &bitmap)
{
    const auto palette_start = static_cast<std::size_t>(layout.palette_start);
    const auto pixels_start = static_cast<std::size_t>(layout.pixels_start);
    for (std::size_t i = 0; i < palette_entries; ++i) {
        const std::size_t entry = palette_start + palette_entry_size * i;
        bitmap.palette[i] = {static_cast<std::uint8_t>(bytes[entry + 2]),
                             static_cast<std::uint8_t>(bytes[entry + 1]),
                             static_cast<std::uint8_t>(bytes[entry])};
    }
    bitmap.pixels.resize(startup_pixel_count);
    for (std::size_t row = 0; row < startup_height; ++row) {
        const std::size_t stored = pixels_start + (startup_height - 1 - row) * startup_width;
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

bool has_info_header(const StartupBitmap &bitmap)
{
    return bitmap.header && bitmap.header->header_size >= info_header_size;
}

StartupBitmap read_startup_bitmap(std::string_view bytes)
{
    StartupBitmap bitmap;
    bitmap.file_size = bytes.size();
    if (bytes.size() > largest_picture_file)
        bitmap.problems.push_back(BitmapProblem::too_large);
    if (bytes.substr(bf_type.offset, bf_type.size) != "BM") {
        bitmap.problems.push_back(BitmapProblem::not_a_bitmap);
        return bitmap;
    }
    // The header's size comes first; a shorter header, such as the 12-byte
    // BITMAPCOREHEADER, has other fields in other places, and none of the
    // 40-byte header's can be read from it.
    if (bytes.size() >= bi_size.offset + bi_size.size) {
        const std::uint32_t header_size = read_field(bytes, bi_size);
        if (header_size < info_header_size) {
            bitmap.header = BitmapHeader{};
            bitmap.header->header_size = header_size;
            bitmap.problems.push_back(BitmapProblem::unknown_header);
            return bitmap;
        }
    }
    if (bytes.size() < headers_size) {
        bitmap.problems.push_back(BitmapProblem::truncated_headers);
        return bitmap;
    }
    bitmap.header = header_fields(bytes);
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
    std::string bytes(startup_file_size, '\0');
    bytes[0] = 'B';
    bytes[1] = 'M';
    write_field(bytes, bf_size, static_cast<std::uint32_t>(startup_file_size));
    write_field(bytes, bf_off_bits, static_cast<std::uint32_t>(startup_pixels_start));
    write_field(bytes, bi_size, info_header_size);
    write_field(bytes, bi_width, startup_width);
    write_field(bytes, bi_height, startup_height);
    write_field(bytes, bi_planes, 1);
    write_field(bytes, bi_bit_count, 8);
    write_field(bytes, bi_size_image, static_cast<std::uint32_t>(startup_pixel_count));
    write_field(bytes, bi_clr_used, palette_entries);
    write_field(bytes, bi_clr_important, colours_important);
    for (std::size_t i = 0; i < palette_entries; ++i) {
        const std::size_t entry = headers_size + palette_entry_size * i;
        bytes[entry] = static_cast<char>(palette[i].blue);
        bytes[entry + 1] = static_cast<char>(palette[i].green);
        bytes[entry + 2] = static_cast<char>(palette[i].red);
    }
    for (std::size_t row = 0; row < startup_height; ++row) {
        const std::size_t stored =
            startup_pixels_start + (startup_height - 1 - row) * startup_width;
        for (std::size_t x = 0; x < startup_width; ++x)
            bytes[stored + x] = static_cast<char>(pixels.at(row * startup_width + x));
    }
    return bytes;
}
