// The pixels of a bitmap of 16 or 32 bits, as stored: each a little-endian
// number, its channels under masks.
#ifndef HUESPIN_DECODE_BMP_PIXELS_H
#define HUESPIN_DECODE_BMP_PIXELS_H

#include <cstddef>
#include <cstdint>
#include <string_view>

// The rows as the file holds them, which the caller has checked it holds
// whole; their order does not matter here.
struct PackedRows {
    std::string_view bytes; // from the first row on
    std::size_t width = 0;
    std::size_t height = 0;
    std::size_t stride = 0;  // bytes from one row to the next
    unsigned pixel_size = 0; // bytes, 2 or 4
};

// The pixel of size bytes at stored.
std::uint32_t little_endian(const unsigned char *stored, unsigned size);

// Whether the alpha mask gives every pixel an alpha of 0.
bool alpha_all_zero(const PackedRows &rows, std::uint32_t alpha_mask);

#endif
