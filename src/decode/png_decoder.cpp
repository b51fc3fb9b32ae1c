// PNG through libpng: every colour type and depth comes out as 8-bit RGBA,
// 16-bit samples scaled (rounded, not cut) to 8 bits and no gamma applied;
// a palette picture also gives its indices. Rows are read one at a time,
// except in an interlaced picture, whose rows are complete only after the
// last pass, so that it is read whole. Colours come out in sRGB. libpng's
// calls that can fail are made through png_steps.h.
#include "decode/colour_profile.h"
#include "decode/decoders.h"
#include "decode/exif.h"
#include "decode/png_steps.h"

#include <algorithm>
#include <memory>

namespace
{

std::uint32_t big_endian(std::string_view bytes, std::size_t offset)
{
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 4; ++i)
        value = (value << 8) | static_cast<unsigned char>(bytes[offset + i]);
    return value;
}

// The size in the IHDR chunk, which must come first, read before libpng
// starts, so that a picture too large costs nothing; false if there is no
// such chunk or its sizes are not valid, which libpng will report.
bool header_size(std::string_view bytes, PictureInfo &info)
{
    constexpr std::size_t chunk_type = 12;
    constexpr std::size_t width_at = 16;
    constexpr std::size_t height_at = 20;
    constexpr std::uint32_t largest_size = 0x7fffffff;
    if (bytes.size() < height_at + 4 || bytes.substr(chunk_type, 4) != "IHDR")
        return false;
    const std::uint32_t width = big_endian(bytes, width_at);
    const std::uint32_t height = big_endian(bytes, height_at);
    if (width > largest_size || height > largest_size)
        return false;
    info.width = static_cast<int>(width);
    info.height = static_cast<int>(height);
    return true;
}

// A palette picture's colours, each with its alpha from tRNS; empty if it
// has none.
std::vector<Rgba> palette_of(png_structp png, png_infop info)
{
    png_colorp colours = nullptr;
    int count = 0;
    if (png_get_PLTE(png, info, &colours, &count) == 0)
        return {};
    std::vector<Rgba> palette;
    palette.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
        palette.push_back({colours[i].red, colours[i].green, colours[i].blue, 255});
    png_bytep alphas = nullptr;
    int alpha_count = 0;
    if (png_get_tRNS(png, info, &alphas, &alpha_count, nullptr) != 0)
        for (int i = 0; i < std::min(alpha_count, count); ++i)
            palette[static_cast<std::size_t>(i)].alpha = alphas[i];
    return palette;
}

bool has_transparency(png_structp png, png_infop info, const std::vector<Rgba> &palette,
                      bool indexed)
{
    if (indexed)
        return std::any_of(palette.begin(), palette.end(),
                           [](const Rgba &colour) { return colour.alpha != 255; });
    return (png_get_color_type(png, info) & PNG_COLOR_MASK_ALPHA) != 0 ||
           png_get_valid(png, info, PNG_INFO_tRNS) != 0;
}

struct Layout {
    int width;
    int height;
    bool indexed;
    std::size_t row_bytes;
    ColourConversion *colours; // null when the rows are sRGB as stored
};

// Hands over one row as libpng gave it: indices, or RGBA bytes.
bool hand_png_row(const RowReader &reader, const Layout &layout, const PictureInfo &info, int y,
                  const png_byte *stored, std::vector<Rgba> &pixels)
{
    const auto width = static_cast<std::size_t>(layout.width);
    if (layout.indexed) {
        if (!within_palette(stored, width, info.palette.size()))
            return false;
        colour_indices(stored, width, info.palette, pixels.data());
        hand_row(reader, y, pixels.data(), stored);
        return true;
    }
    for (std::size_t x = 0; x < width; ++x)
        pixels[x] = {stored[4 * x], stored[4 * x + 1], stored[4 * x + 2], stored[4 * x + 3]};
    if (layout.colours != nullptr)
        convert_pixels(*layout.colours, pixels.data(), width);
    hand_row(reader, y, pixels.data(), nullptr);
    return true;
}

enum class RowsRead { all, stopped_by_libpng, index_past_palette };

RowsRead read_rows(const PngReader &state, const Layout &layout, const PictureInfo &info,
                   const RowReader &reader)
{
    std::vector<Rgba> pixels(static_cast<std::size_t>(layout.width));
    std::vector<png_byte> row(layout.row_bytes);
    for (int y = 0; y < layout.height; ++y) {
        if (!read_png_row(state.png, row.data()))
            return RowsRead::stopped_by_libpng;
        if (!hand_png_row(reader, layout, info, y, row.data(), pixels))
            return RowsRead::index_past_palette;
    }
    return RowsRead::all;
}

RowsRead read_interlaced(const PngReader &state, const Layout &layout, const PictureInfo &info,
                         const RowReader &reader)
{
    const auto height = static_cast<std::size_t>(layout.height);
    std::vector<png_byte> whole(layout.row_bytes * height);
    std::vector<png_bytep> rows(height);
    for (std::size_t y = 0; y < height; ++y)
        rows[y] = whole.data() + y * layout.row_bytes;
    if (!read_png_image(state.png, rows.data()))
        return RowsRead::stopped_by_libpng;
    std::vector<Rgba> pixels(static_cast<std::size_t>(layout.width));
    for (int y = 0; y < layout.height; ++y)
        if (!hand_png_row(reader, layout, info, y, rows[static_cast<std::size_t>(y)], pixels))
            return RowsRead::index_past_palette;
    return RowsRead::all;
}

} // namespace

DecodeResult decode_png(std::string_view bytes, const RowReader &reader)
{
    PictureInfo info;
    info.format = PictureFormat::png;
    if (header_size(bytes, info) && over_limits(info))
        return too_large_result(info);

    PngSource source{bytes.data(), bytes.size()};
    PngReader state;
    if (!open_png(state, source))
        return decode_result(DecodeStatus::damaged, info, "out of memory");
    if (!read_png_header(state.png, state.info))
        return decode_result(DecodeStatus::damaged, info, source.message.data());

    info.width = static_cast<int>(png_get_image_width(state.png, state.info));
    info.height = static_cast<int>(png_get_image_height(state.png, state.info));
    const bool indexed = png_get_color_type(state.png, state.info) == PNG_COLOR_TYPE_PALETTE;
    if (indexed)
        info.palette = palette_of(state.png, state.info);
    if (indexed && info.palette.empty())
        return decode_result(DecodeStatus::damaged, info, "no palette");
    info.has_alpha = has_transparency(state.png, state.info, info.palette, indexed);
    info.orientation = png_orientation(state.png, state.info);
    const auto colours = png_colours(
        bytes, (png_get_color_type(state.png, state.info) & PNG_COLOR_MASK_COLOR) == 0, info);
    const bool interlaced = png_get_interlace_type(state.png, state.info) != PNG_INTERLACE_NONE;
    if (!prepare_png_rows(state.png, state.info, indexed, interlaced))
        return decode_result(DecodeStatus::damaged, info, source.message.data());
    const int channels = png_get_channels(state.png, state.info);
    if (png_get_bit_depth(state.png, state.info) != 8 || channels != (indexed ? 1 : 4))
        return decode_result(DecodeStatus::damaged, info, "a kind of PNG that is not read");

    (void)ask_reduction(reader, info);
    begin_rows(reader, info.width, info.height);
    const Layout layout{info.width, info.height, indexed, png_get_rowbytes(state.png, state.info),
                        colours.get()};
    const RowsRead read = interlaced ? read_interlaced(state, layout, info, reader)
                                     : read_rows(state, layout, info, reader);
    if (read == RowsRead::index_past_palette)
        return decode_result(DecodeStatus::damaged, info, index_past_palette);
    if (read == RowsRead::stopped_by_libpng || !read_png_end(state.png))
        return decode_result(DecodeStatus::damaged, info, source.message.data());
    return decode_result(DecodeStatus::decoded, info, "");
}
