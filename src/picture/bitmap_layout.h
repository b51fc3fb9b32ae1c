// Where the fields of a Windows bitmap lie, and the shape of the startup
// picture that Windows 95 shows: the one description of the format that
// the reader, the writers, the patch and the tests all use.
#ifndef HUESPIN_PICTURE_BITMAP_LAYOUT_H
#define HUESPIN_PICTURE_BITMAP_LAYOUT_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// A little-endian field: its offset from the start of the file and its
// width in bytes.
struct BitmapField {
    std::size_t offset;
    std::size_t size;
};

// BITMAPFILEHEADER.
constexpr BitmapField bf_type{0, 2}; // "BM"
constexpr BitmapField bf_size{2, 4};
constexpr BitmapField bf_off_bits{10, 4}; // where the pixels start
constexpr std::size_t file_header_size = 14;

// The information header's size comes first in every version of it.
constexpr BitmapField bi_size{14, 4};

// BITMAPINFOHEADER, the 40-byte version Windows 95 reads.
constexpr BitmapField bi_width{18, 4};
constexpr BitmapField bi_height{22, 4}; // negative for rows stored top first
constexpr BitmapField bi_planes{26, 2};
constexpr BitmapField bi_bit_count{28, 2};
constexpr BitmapField bi_compression{30, 4};
constexpr BitmapField bi_size_image{34, 4};
constexpr BitmapField bi_clr_used{46, 4}; // 0: all that the depth allows
constexpr BitmapField bi_clr_important{50, 4};
constexpr std::size_t info_header_size = 40;
constexpr std::size_t headers_size = file_header_size + info_header_size;

// BITMAPCOREHEADER, the 12-byte version of OS/2 and Windows 2: 16-bit
// sizes, and palette entries of three bytes.
constexpr std::size_t core_header_size = 12;
constexpr BitmapField bc_width{18, 2};
constexpr BitmapField bc_height{20, 2};
constexpr BitmapField bc_planes{22, 2};
constexpr BitmapField bc_bit_count{24, 2};

// The later versions of the information header, each holding the one
// before it. From the 52-byte one on, the header holds the masks of
// BI_BITFIELDS, and from the 56-byte one on, a mask for alpha; after a
// 40-byte header, the three colour masks follow it in the same places.
constexpr std::size_t info_v2_header_size = 52;
constexpr std::size_t info_v3_header_size = 56;
constexpr std::size_t info_v4_header_size = 108;
constexpr std::size_t info_v5_header_size = 124;
constexpr BitmapField bv_red_mask{54, 4};
constexpr BitmapField bv_green_mask{58, 4};
constexpr BitmapField bv_blue_mask{62, 4};
constexpr BitmapField bv_alpha_mask{66, 4};
constexpr std::size_t colour_masks_size = 12;

constexpr std::uint32_t bi_rgb = 0;       // no compression
constexpr std::uint32_t bi_bitfields = 3; // 16 or 32 bits a pixel, each channel under a mask

// Palette entries are stored blue, green, red, then a reserved byte; after
// a BITMAPCOREHEADER, without that byte.
constexpr std::size_t palette_entry_size = 4;
constexpr std::size_t core_palette_entry_size = 3;
constexpr std::size_t palette_entries = 256;

// The startup picture: 320 x 400 pixels of 8 bits, its rows of 320 bytes
// needing no padding, stored bottom row first.
constexpr int startup_width = 320;
constexpr int startup_height = 400;
constexpr std::size_t startup_pixel_count = std::size_t{startup_width} * startup_height;
constexpr std::size_t startup_pixels_start = headers_size + palette_entries * palette_entry_size;
constexpr std::size_t startup_file_size = startup_pixels_start + startup_pixel_count;

// The lowest byte of biClrImportant: Windows 95 cycles the palette from
// the colour index stored there up to 255.
constexpr std::size_t colour_index_offset = bi_clr_important.offset;

// The field's value in bytes, which must hold it.
std::uint32_t read_field(std::string_view bytes, BitmapField field);

// Stores value in the field, its bytes beyond the field's width dropped.
void write_field(std::string &bytes, BitmapField field, std::uint32_t value);

#endif
