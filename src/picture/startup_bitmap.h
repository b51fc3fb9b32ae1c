// A Windows 95 startup picture read from its bytes: what its headers say,
// what Windows 95 would trip on, and, when it would show the picture, the
// palette and the pixels. Also the bytes of such a picture, for one that a
// program makes.
#ifndef HUESPIN_PICTURE_STARTUP_BITMAP_H
#define HUESPIN_PICTURE_STARTUP_BITMAP_H

#include "picture/bitmap_layout.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// No startup picture comes near this size; a larger file is not read whole.
constexpr std::size_t largest_picture_file = std::size_t{16} << 20;

struct Rgb {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;

    friend bool operator==(const Rgb &a, const Rgb &b)
    {
        return a.red == b.red && a.green == b.green && a.blue == b.blue;
    }
    friend bool operator!=(const Rgb &a, const Rgb &b)
    {
        return !(a == b);
    }
};

using Palette = std::array<Rgb, palette_entries>;

// The fields of the headers that the check needs.
struct BitmapHeader {
    std::uint32_t pixel_offset = 0; // bfOffBits
    std::uint32_t header_size = 0;  // biSize
    std::int32_t width = 0;
    std::int32_t height = 0; // negative for rows stored top first
    std::uint16_t bits_per_pixel = 0;
    std::uint32_t compression = 0;
    std::uint32_t colours_used = 0;      // biClrUsed; 0 means all that the depth allows
    std::uint32_t colours_important = 0; // biClrImportant; its lowest byte is the start colour
};

enum class BitmapProblem {
    too_large,         // over largest_picture_file bytes
    not_a_bitmap,      // no "BM" signature
    truncated_headers, // the file ends inside the 54 bytes of headers
    unknown_header,    // an information header other than the 40-byte BITMAPINFOHEADER
    wrong_size,        // not 320 x 400 pixels, rows stored bottom first
    wrong_depth,       // not 8 bits per pixel
    compressed,        // not BI_RGB
    short_palette,     // fewer than 256 colours
    oversized_palette, // more than 256 colours claimed
    truncated_palette, // the file ends inside the palette
    misplaced_pixels,  // the pixels are said to start inside the headers or the palette
    truncated_pixels,  // the file ends before the last row of pixels
};

struct StartupBitmap {
    std::size_t file_size = 0;
    // Present once the 40-byte BITMAPINFOHEADER's fields could be read;
    // header_size alone is known for a header of another size.
    std::optional<BitmapHeader> header;
    std::vector<BitmapProblem> problems;
    // The rest is filled in only when there is no problem.
    Palette palette{};
    std::vector<std::uint8_t> pixels; // palette indices, top row first
};

// Reads and checks the picture in bytes: the signature, then the header
// size, then each field, and only then the palette and pixels, whose
// places are checked against the size of bytes before they are touched.
StartupBitmap read_startup_bitmap(std::string_view bytes);

// Whether the header is the 40-byte one whose fields were all read.
bool has_info_header(const StartupBitmap &bitmap);

// The number of palette colours the header declares.
std::uint64_t declared_colours(const BitmapHeader &header);

// The bytes of a startup picture with this palette, these pixels (top row
// first, startup_pixel_count of them) and this biClrImportant.
std::string startup_bitmap_bytes(const Palette &palette, const std::vector<std::uint8_t> &pixels,
                                 std::uint32_t colours_important);

#endif
