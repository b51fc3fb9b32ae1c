// Draws the example photograph pixel by pixel, each pixel's colour a sum
// of the light that falls on it, in integers.
#include "sample/example_photo.h"

#include "picture/bitmap_layout.h"

#include <algorithm>
#include <cstdint>

namespace
{

constexpr int horizon = 300;
constexpr int sun_x = 420;
constexpr int sun_y = 248;
constexpr int sun_radius = 40;
constexpr int glow_radius = 230;

struct Light {
    int red = 0;
    int green = 0;
    int blue = 0;
};

// Between a and b, at part of whole.
Light mix(Light a, Light b, int part, int whole)
{
    return {a.red + (b.red - a.red) * part / whole, a.green + (b.green - a.green) * part / whole,
            a.blue + (b.blue - a.blue) * part / whole};
}

// The sky from its deep blue top through violet to orange at the horizon.
Light sky(int y)
{
    constexpr Light top{14, 22, 70};
    constexpr Light middle{104, 62, 132};
    constexpr Light low{250, 146, 82};
    return y < 170 ? mix(top, middle, y, 170) : mix(middle, low, y - 170, horizon - 170);
}

// The sun's glow, falling off with the square of the distance; inside the
// disc, the disc itself.
Light sunlight(int x, int y, Light behind)
{
    const int dx = x - sun_x;
    const int dy = y - sun_y;
    const int distance = dx * dx + dy * dy;
    if (distance <= sun_radius * sun_radius)
        return {255, 244, 206};
    constexpr int glow = glow_radius * glow_radius;
    if (distance >= glow)
        return behind;
    const int strength = (glow - distance) * 100 / glow;
    return {behind.red + 120 * strength * strength / 10000,
            behind.green + 90 * strength * strength / 10000,
            behind.blue + 30 * strength * strength / 10000};
}

// The sea darkens towards the viewer, and its ripples catch the sun's
// light in a column below it.
Light sea(int x, int y)
{
    const Light near{6, 18, 44};
    const Light far{58, 54, 98};
    Light water = mix(far, near, y - horizon, example_photo_height - horizon);
    const int across = x - sun_x;
    const int width = 30 + (y - horizon) * 3 / 2;
    const bool ripple = (y * 7 + (x * x) / 97) % 11 < 5;
    if (across > -width && across < width && ripple) {
        const int strength = 100 - std::abs(across) * 100 / width;
        water.red += 2 * strength;
        water.green += 3 * strength / 2;
        water.blue += strength / 2;
    }
    return water;
}

// The headland's top, rising from the shore towards the left edge.
int headland_top(int x)
{
    constexpr int foot = 300;
    if (x >= foot)
        return horizon;
    return horizon - (foot - x) * (x + 120) / 900;
}

// A little grain, as film or a sensor gives, from a hash of the place.
int grain(int x, int y, int channel)
{
    std::uint32_t hash = static_cast<std::uint32_t>(x) * 73856093U ^
                         static_cast<std::uint32_t>(y) * 19349663U ^
                         static_cast<std::uint32_t>(channel) * 83492791U;
    hash ^= hash >> 13;
    hash *= 0x5bd1e995U;
    hash ^= hash >> 15;
    return static_cast<int>(hash % 9) - 4;
}

Light pixel(int x, int y)
{
    if (y >= horizon)
        return sea(x, y);
    if (y >= headland_top(x))
        return mix({40, 24, 46}, {10, 8, 16}, y - headland_top(x) + 1,
                   horizon - headland_top(x) + 1);
    return sunlight(x, y, sky(y));
}

std::uint8_t channel(int value)
{
    return static_cast<std::uint8_t>(std::clamp(value, 0, 255));
}

} // namespace

std::string example_photo()
{
    constexpr std::size_t row_bytes = std::size_t{example_photo_width} * 3;
    std::string bytes(headers_size + row_bytes * example_photo_height, '\0');
    bytes[0] = 'B';
    bytes[1] = 'M';
    write_field(bytes, bf_size, static_cast<std::uint32_t>(bytes.size()));
    write_field(bytes, bf_off_bits, static_cast<std::uint32_t>(headers_size));
    write_field(bytes, bi_size, info_header_size);
    write_field(bytes, bi_width, example_photo_width);
    write_field(bytes, bi_height, example_photo_height);
    write_field(bytes, bi_planes, 1);
    write_field(bytes, bi_bit_count, 24);
    for (int y = 0; y < example_photo_height; ++y) {
        // Rows are stored bottom first, each pixel blue, green, red.
        const std::size_t row =
            headers_size + row_bytes * static_cast<std::size_t>(example_photo_height - 1 - y);
        for (int x = 0; x < example_photo_width; ++x) {
            const Light light = pixel(x, y);
            const std::size_t at = row + 3 * static_cast<std::size_t>(x);
            bytes[at] = static_cast<char>(channel(light.blue + grain(x, y, 2)));
            bytes[at + 1] = static_cast<char>(channel(light.green + grain(x, y, 1)));
            bytes[at + 2] = static_cast<char>(channel(light.red + grain(x, y, 0)));
        }
    }
    return bytes;
}
