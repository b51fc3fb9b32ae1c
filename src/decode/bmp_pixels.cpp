// Unpacking a bitmap's stored rows into indices and colours, and what
// viewers make of an alpha channel that is 0 throughout: many programs write 32-bit bitmaps with
// an alpha mask and leave every alpha 0, and viewers show them opaque.
#include "decode/bmp_pixels.h"

namespace
{

// A channel's value widened to 8 bits, rounded: all its bits set is 255.
std::uint8_t widened(const Channel &channel, std::uint32_t pixel, std::uint8_t if_no_mask)
{
    if (channel.mask == 0)
        return if_no_mask;
    const std::uint64_t value = (pixel & channel.mask) >> channel.shift;
    return static_cast<std::uint8_t>((value * 255 + channel.most / 2) / channel.most);
}

} // namespace

std::uint32_t little_endian(const unsigned char *stored, unsigned size)
{
    std::uint32_t value = 0;
    for (unsigned i = size; i-- > 0;)
        value = (value << 8) | stored[i];
    return value;
}

bool alpha_all_zero(const PackedRows &rows, std::uint32_t alpha_mask)
{
    // NOLINTNEXTLINE(cppcoreguidelines-pro-type-reinterpret-cast): the file's raw bytes.
    const auto *first = reinterpret_cast<const unsigned char *>(rows.bytes.data());
    for (std::size_t y = 0; y < rows.height; ++y) {
        const unsigned char *stored = first + y * rows.stride;
        for (std::size_t x = 0; x < rows.width; ++x)
            if ((little_endian(stored + rows.pixel_size * x, rows.pixel_size) & alpha_mask) != 0)
                return false;
    }
    return true;
}

Channel channel_of(std::uint32_t mask)
{
    Channel channel{mask, 0, 0};
    if (mask == 0)
        return channel;
    while (((mask >> channel.shift) & 1U) == 0)
        ++channel.shift;
    channel.most = mask >> channel.shift;
    return channel;
}

void unpack_indices(const unsigned char *stored, unsigned bits, std::size_t width,
                    std::uint8_t *indices)
{
    const unsigned per_byte = 8 / bits;
    const unsigned low_bits = (1U << bits) - 1;
    for (std::size_t x = 0; x < width; ++x) {
        const unsigned byte = stored[x / per_byte];
        const auto shift = static_cast<unsigned>(8 - bits - (x % per_byte) * bits);
        indices[x] = static_cast<std::uint8_t>((byte >> shift) & low_bits);
    }
}

void unpack_colours(const unsigned char *stored, unsigned bits,
                    const std::array<Channel, 4> &channels, std::size_t width, Rgba *pixels)
{
    if (bits == 24) {
        for (std::size_t x = 0; x < width; ++x)
            pixels[x] = {stored[3 * x + 2], stored[3 * x + 1], stored[3 * x], 255};
        return;
    }
    const unsigned size = bits / 8;
    for (std::size_t x = 0; x < width; ++x) {
        const std::uint32_t pixel = little_endian(stored + size * x, size);
        pixels[x] = {widened(channels[0], pixel, 0), widened(channels[1], pixel, 0),
                     widened(channels[2], pixel, 0), widened(channels[3], pixel, 255)};
    }
}
