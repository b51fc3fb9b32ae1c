// The pixels of a bitmap as stored, unpacked: indices of 1, 4 or 8 bits,
// and colours of 16, 24 or 32 bits, each a little-endian number whose
// channels lie under masks.
#ifndef HUESPIN_DECODE_BMP_PIXELS_H
#define HUESPIN_DECODE_BMP_PIXELS_H

#include "decode/decode.h"

#include <array>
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

// A channel under a mask: its value is (pixel & mask) >> shift, up to most.
struct Channel {
    std::uint32_t mask = 0;
    unsigned shift = 0;
    std::uint32_t most = 0;
};

// The pixel of size bytes at stored.
std::uint32_t little_endian(const unsigned char *stored, unsigned size);

// Whether the alpha mask gives every pixel an alpha of 0.
bool alpha_all_zero(const PackedRows &rows, std::uint32_t alpha_mask);

Channel channel_of(std::uint32_t mask);

// The width indices of a row of bits (1, 4 or 8) an index, the first in
// the highest bits of its byte.
void unpack_indices(const unsigned char *stored, unsigned bits, std::size_t width,
                    std::uint8_t *indices);

// The width colours of a row of bits (16, 24 or 32) a pixel; channels
// (red, green, blue, alpha) are read at 16 and 32 bits, a channel without
// a mask giving 0, or 255 for alpha.
void unpack_colours(const unsigned char *stored, unsigned bits,
                    const std::array<Channel, 4> &channels, std::size_t width, Rgba *pixels);

#endif
