// Windows bitmaps, read here: the 12-byte BITMAPCOREHEADER and the 40, 52,
// 56, 108 and 124-byte information headers; 1, 4, 8, 16, 24 and 32 bits a
// pixel; uncompressed (BI_RGB) or, at 16 and 32 bits, with a mask for each
// channel (BI_BITFIELDS). As in startup_bitmap.cpp, nothing is taken from
// a field until it is checked, and the whole extent of the palette and the
// rows is checked against the file before the first row is read.
#include "decode/bmp_pixels.h"
#include "decode/decoders.h"
#include "picture/bitmap_layout.h"

#include <algorithm>
#include <array>

namespace
{

struct BmpHeader {
    // The width and height are 64-bit so that a core header's values, an information header's
    // signed values and the negated height all fit.
    std::uint32_t header_size = 0;
    std::int64_t width = 0;
    std::int64_t height = 0; // negative for rows stored top first
    unsigned bits = 0;
    // A core header has no compression field, so it stays BI_RGB.
    std::uint32_t compression = bi_rgb;
    std::uint32_t colours_used = 0; // 0: all that the depth allows
    std::uint32_t pixel_offset = 0;
    // An alpha mask of 0 means no alpha.
    std::array<std::uint32_t, 4> masks{}; // red, green, blue, alpha
};

// Where the palette and the rows lie; only made for a checked header.
struct Layout {
    // 64-bit, so products of the file's fields cannot overflow before they are compared with the
    // file's size.
    std::uint64_t palette_start = 0;
    std::uint64_t palette_entries = 0;
    std::uint64_t entry_size = palette_entry_size;
    std::uint64_t row_stride = 0;
};

bool is_core(const BmpHeader &header)
{
    return header.header_size == core_header_size;
}

bool known_header_size(std::uint32_t size)
{
    constexpr std::array<std::size_t, 6> known{core_header_size,    info_header_size,
                                               info_v2_header_size, info_v3_header_size,
                                               info_v4_header_size, info_v5_header_size};
    return std::find(known.begin(), known.end(), size) != known.end();
}

// Where the headers, with the masks that may follow a 40-byte one, end.
std::uint64_t headers_end(const BmpHeader &header)
{
    const std::uint64_t end = file_header_size + std::uint64_t{header.header_size};
    // A 40-byte header using BI_BITFIELDS is followed by its colour masks, which the palette comes
    // after.
    if (header.header_size == info_header_size && header.compression == bi_bitfields)
        return end + colour_masks_size;
    return end;
}

// BI_RGB's own layouts at 16 and 32 bits: 5 bits a colour, and 8; the
// fourth byte of 32 is not alpha (Windows ignores it).
std::array<std::uint32_t, 4> plain_masks(unsigned bits)
{
    // 16 bits as 5-5-5 with the top bit unused. Depths of 8 or less also get the 32-bit masks, but
    // their pixels are indices and never use them.
    if (bits == 16)
        return {0x7c00, 0x03e0, 0x001f, 0};
    return {0xff0000, 0x00ff00, 0x0000ff, 0};
}

BmpHeader core_fields(std::string_view bytes)
{
    // A core header's fields are kept as read_field returns them, with no signed cast;
    // colours_used stays 0, meaning a full palette.
    BmpHeader header;
    header.header_size = core_header_size;
    header.width = read_field(bytes, bc_width);
    header.height = read_field(bytes, bc_height);
    header.bits = read_field(bytes, bc_bit_count);
    return header;
}

BmpHeader info_fields(std::string_view bytes, std::uint32_t header_size)
{
    BmpHeader header;
    header.header_size = header_size;
    // Cast through int32 so that a negative height, rows stored top first, keeps its sign; a
    // negative width is refused by field_problem.
    header.width = static_cast<std::int32_t>(read_field(bytes, bi_width));
    header.height = static_cast<std::int32_t>(read_field(bytes, bi_height));
    header.bits = read_field(bytes, bi_bit_count);
    header.compression = read_field(bytes, bi_compression);
    header.colours_used = read_field(bytes, bi_clr_used);
    return header;
}

// The masks, once the file is known to hold them.
void read_masks(std::string_view bytes, BmpHeader &header)
{
    if (header.compression != bi_bitfields) {
        header.masks = plain_masks(header.bits);
        return;
    }
    // Read only after read_header has checked headers_end against the file, so the masks following
    // a 40-byte header lie inside it.
    header.masks = {read_field(bytes, bv_red_mask), read_field(bytes, bv_green_mask),
                    read_field(bytes, bv_blue_mask), 0};
    // Only a header of 56 bytes or more has an alpha mask.
    if (header.header_size >= info_v3_header_size)
        header.masks[3] = read_field(bytes, bv_alpha_mask);
}

std::string compression_problem(std::uint32_t compression)
{
    // Only called for methods other than BI_RGB and BI_BITFIELDS; an unlisted method such as 11 is
    // named by its number.
    switch (compression) {
    case 1:
        return "compressed with RLE8, which is not read";
    case 2:
        return "compressed with RLE4, which is not read";
    case 4:
        return "compressed as a JPEG inside, which is not read";
    case 5:
        return "compressed as a PNG inside, which is not read";
    default:
        return "compressed (method " + std::to_string(compression) + "), which is not read";
    }
}

// What is wrong with the fields themselves, or nothing.
std::string field_problem(const BmpHeader &header)
{
    const unsigned bits = header.bits;
    if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32)
        return "a depth of " + std::to_string(bits) + " bits, which is not read";
    if (header.compression != bi_rgb && header.compression != bi_bitfields)
        return compression_problem(header.compression);
    if (header.compression == bi_bitfields && bits != 16 && bits != 32)
        return "bit fields at a depth other than 16 or 32 bits";
    // A height of INT32_MIN would give 2^31 rows, one more than an int holds.
    if (header.width <= 0 || header.height == 0 || header.height == INT32_MIN)
        return "no pixels, by its size";
    return "";
}

Layout layout_of(const BmpHeader &header)
{
    Layout layout;
    layout.palette_start = headers_end(header);
    if (header.bits <= 8) {
        // Only depths of 8 or less have a palette; colours_used of 0, or above 2^bits, means all
        // 2^bits, so 300 at 8 bits gives 256.
        const std::uint64_t most = std::uint64_t{1} << header.bits;
        const std::uint64_t used = header.colours_used;
        layout.palette_entries = used == 0 || used > most ? most : used;
    }
    if (is_core(header))
        layout.entry_size = core_palette_entry_size;
    const auto width = static_cast<std::uint64_t>(header.width);
    // Rows are padded to 4 bytes: 3 pixels at 24 bits is 72 bits, and (72 + 31) / 32 * 4 gives 12
    // bytes.
    layout.row_stride = (width * header.bits + 31) / 32 * 4;
    return layout;
}

std::uint64_t height_of(const BmpHeader &header)
{
    // Negated in 64 bits, where any 32-bit height fits.
    return static_cast<std::uint64_t>(header.height < 0 ? -header.height : header.height);
}

// What is wrong with where the palette and rows lie, or nothing.
std::string layout_problem(const BmpHeader &header, const Layout &layout, std::size_t file_size)
{
    const std::uint64_t palette_end =
        layout.palette_start + layout.palette_entries * layout.entry_size;
    if (palette_end > file_size)
        return "the file ends inside the palette";
    // Rows may not start inside the headers or the palette.
    if (header.pixel_offset < palette_end)
        return "the pixels are said to start inside the headers or the palette";
    // The last row must end within the file; a header's own width and height are checked here, not
    // by over_limits, which runs first.
    if (header.pixel_offset + layout.row_stride * height_of(header) > file_size)
        return "the file ends before the last row";
    return "";
}

std::vector<Rgba> palette_of(std::string_view bytes, const Layout &layout)
{
    std::vector<Rgba> palette;
    for (std::uint64_t i = 0; i < layout.palette_entries; ++i) {
        const auto entry = static_cast<std::size_t>(layout.palette_start + i * layout.entry_size);
        // Entries are stored blue, green, red; a core entry's three bytes are read the same way,
        // and every colour is opaque.
        palette.push_back({static_cast<std::uint8_t>(bytes[entry + 2]),
                           static_cast<std::uint8_t>(bytes[entry + 1]),
                           static_cast<std::uint8_t>(bytes[entry]), 255});
    }
    return palette;
}

// Hands over every row, top first; false if an index is past the palette.
bool hand_rows(std::string_view bytes, const BmpHeader &header, const Layout &layout,
               const PictureInfo &info, const RowReader &reader)
{
    const auto width = static_cast<std::size_t>(info.width);
    const auto height = static_cast<std::size_t>(info.height);
    const std::array<Channel, 4> channels{channel_of(header.masks[0]), channel_of(header.masks[1]),
                                          channel_of(header.masks[2]), channel_of(header.masks[3])};
    std::vector<Rgba> pixels(width);
    std::vector<std::uint8_t> indices(width);
    const bool indexed = header.bits <= 8;
    for (std::size_t y = 0; y < height; ++y) {
        // With a positive height the rows are stored bottom first, so row 0 handed is the last
        // stored.
        const std::size_t stored_row = header.height < 0 ? y : height - 1 - y;
        // NOLINTNEXTLINE(cppcoreguidelines-pro-type-reinterpret-cast): the file's raw bytes.
        const auto *stored = reinterpret_cast<const unsigned char *>(bytes.data()) +
                             header.pixel_offset + stored_row * layout.row_stride;
        if (indexed) {
            unpack_indices(stored, header.bits, width, indices.data());
            // colours_used can shorten the palette, so a 4-bit index of 15 with 10 entries fails
            // here. The rows handed before it stay handed.
            if (!within_palette(indices.data(), width, info.palette.size()))
                return false;
            colour_indices(indices.data(), width, info.palette, pixels.data());
        } else {
            unpack_colours(stored, header.bits, channels, width, pixels.data());
        }
        // Indices go to the reader only for an indexed depth.
        hand_row(reader, static_cast<int>(y), pixels.data(), indexed ? indices.data() : nullptr);
    }
    return true;
}

// Reads and checks the headers; the detail says what is wrong, if anything.
BmpHeader read_header(std::string_view bytes, std::string &detail)
{
    // Enough of the file must hold bi_size before the information header's size is read.
    if (bytes.size() < bi_size.offset + bi_size.size) {
        detail = "the file ends inside its headers";
        return {};
    }
    const std::uint32_t header_size = read_field(bytes, bi_size);
    if (!known_header_size(header_size)) {
        detail =
            "an information header of " + std::to_string(header_size) + " bytes, which is not read";
        return {};
    }
    // The whole information header must be present before any of its fields is read.
    if (bytes.size() < file_header_size + header_size) {
        detail = "the file ends inside its headers";
        return {};
    }
    BmpHeader header =
        header_size == core_header_size ? core_fields(bytes) : info_fields(bytes, header_size);
    // The pixel offset is not checked here; layout_problem does that.
    header.pixel_offset = read_field(bytes, bf_off_bits);
    detail = field_problem(header);
    // Masks are not read when the fields are bad; the header is still returned so that its size
    // can be reported.
    if (!detail.empty())
        return header;
    if (headers_end(header) > bytes.size()) {
        detail = "the file ends inside its colour masks";
        return header;
    }
    read_masks(bytes, header);
    return header;
}

} // namespace

DecodeResult decode_bmp(std::string_view bytes, const RowReader &reader)
{
    PictureInfo info;
    info.format = PictureFormat::bmp;
    std::string detail;
    BmpHeader header = read_header(bytes, detail);
    // The size goes into info only when it fits an int, even for a damaged result, so that a
    // result can still carry it.
    if (header.width <= INT32_MAX && height_of(header) <= INT32_MAX) {
        info.width = static_cast<int>(header.width);
        info.height = static_cast<int>(height_of(header));
    }
    if (!detail.empty())
        return decode_result(DecodeStatus::damaged, info, detail);
    // Refused by size before any palette or layout work.
    if (over_limits(info))
        return too_large_result(info);

    const Layout layout = layout_of(header);
    detail = layout_problem(header, layout, bytes.size());
    if (!detail.empty())
        return decode_result(DecodeStatus::damaged, info, detail);
    info.palette = palette_of(bytes, layout);
    const PackedRows rows{bytes.substr(header.pixel_offset), static_cast<std::size_t>(info.width),
                          static_cast<std::size_t>(info.height),
                          static_cast<std::size_t>(layout.row_stride), header.bits / 8};
    // An alpha mask whose every pixel is 0 is dropped, so the picture is read as opaque, and the
    // result records that it was.
    if (header.masks[3] != 0 && alpha_all_zero(rows, header.masks[3])) {
        header.masks[3] = 0;
        info.alpha_all_zero = true;
    }
    info.has_alpha = header.masks[3] != 0;
    (void)ask_reduction(reader, info);
    begin_rows(reader, info.width, info.height);
    // Fails only on an index past the palette, once some rows may have been handed.
    if (!hand_rows(bytes, header, layout, info, reader))
        return decode_result(DecodeStatus::damaged, info, index_past_palette);
    return decode_result(DecodeStatus::decoded, info, "");
}
