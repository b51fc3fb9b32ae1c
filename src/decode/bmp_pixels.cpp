// Reading a bitmap's packed pixels, and what viewers make of an alpha
// channel that is 0 throughout: many programs write 32-bit bitmaps with
// an alpha mask and leave every alpha 0, and viewers show them opaque.
#include "decode/bmp_pixels.h"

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
