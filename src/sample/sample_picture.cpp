// Draws the sample picture. The palette is laid out in runs, one per part
// of the scene, with the rainbow band alone in entries 236 to 255:
//   0 black, 1-96 sky, 97-112 sun, 113-136 far hills, 137-176 near hills,
//   177-216 the lake's reflections, 217 ground, 232-234 lettering and the
//   band's edge, 236-255 the band; the rest a grey ramp, unused.
#include "sample/sample_picture.h"

#include "picture/colour_index.h"
#include "picture/startup_bitmap.h"

#include <algorithm>
#include <array>

namespace
{

constexpr int horizon = 262; // the lake's edge
constexpr int shore = 332;   // where the lake gives way to ground
constexpr int band_top = 340;
constexpr int band_bottom = 354; // one past the band's last row
constexpr int text_top = 361;

constexpr std::uint8_t sky = 1;
constexpr std::uint8_t sun = 97;
constexpr std::uint8_t far_hills = 113;
constexpr std::uint8_t near_hills = 137;
constexpr std::uint8_t lake = 177;
constexpr std::uint8_t ground = 217;
constexpr std::uint8_t lettering = 232;
constexpr std::uint8_t shadow = 233;
constexpr std::uint8_t band_edge = 234;
// The band starts where huespin starts the animation unless told otherwise.
constexpr std::uint8_t band = default_colour_index;

struct Canvas {
    Palette palette{};
    std::vector<std::uint8_t> pixels = std::vector<std::uint8_t>(startup_pixel_count);

    std::uint8_t &at(int x, int y)
    {
        return pixels[static_cast<std::size_t>(y) * startup_width + static_cast<std::size_t>(x)];
    }
};

Rgb mix(Rgb a, Rgb b, int part, int whole)
{
    const auto channel = [part, whole](int from, int to) {
        return static_cast<std::uint8_t>(from + (to - from) * part / whole);
    };
    return {channel(a.red, b.red), channel(a.green, b.green), channel(a.blue, b.blue)};
}

Rgb colour_of_entry(const Palette &palette, int entry)
{
    return palette[static_cast<std::size_t>(entry)];
}

// Fills entries first to first + count - 1 with colour_of(0 .. count - 1).
template <typename ColourOf> void fill(Palette &palette, int first, int count, ColourOf colour_of)
{
    for (int i = 0; i < count; ++i)
        palette[static_cast<std::size_t>(first) + static_cast<std::size_t>(i)] = colour_of(i);
}

Rgb sky_colour(int i)
{
    constexpr Rgb top{12, 18, 64};
    constexpr Rgb middle{120, 80, 140};
    constexpr Rgb low{255, 170, 90};
    return i < 48 ? mix(top, middle, i, 47) : mix(middle, low, i - 48, 47);
}

// A fully saturated hue, step i of 20 round the colour circle.
Rgb rainbow(int i)
{
    const int hue = i * 1536 / 20;
    const auto f = static_cast<std::uint8_t>(hue % 256);
    const auto rising = f;
    const auto falling = static_cast<std::uint8_t>(255 - f);
    switch (hue / 256) {
    case 0:
        return {255, rising, 0};
    case 1:
        return {falling, 255, 0};
    case 2:
        return {0, 255, rising};
    case 3:
        return {0, falling, 255};
    case 4:
        return {rising, 0, 255};
    default:
        return {255, 0, falling};
    }
}

// The lake shows each part of the scene darker and bluer.
Rgb reflected(Rgb colour)
{
    return mix(colour, {20, 40, 90}, 2, 5);
}

Palette sample_palette()
{
    Palette palette{};
    fill(palette, 0, 256, [](int i) {
        const auto grey = static_cast<std::uint8_t>(i);
        return Rgb{grey, grey, grey};
    });
    palette[0] = {0, 0, 0};
    fill(palette, sky, 96, sky_colour);
    fill(palette, sun, 16, [](int i) { return mix({255, 250, 220}, {255, 160, 50}, i, 15); });
    fill(palette, far_hills, 24, [](int i) { return mix({120, 96, 150}, {60, 58, 105}, i, 23); });
    fill(palette, near_hills, 40, [](int i) { return mix({46, 118, 64}, {10, 42, 28}, i, 39); });
    fill(palette, lake, 24, [](int i) { return reflected(sky_colour(4 * i + 2)); });
    fill(palette, lake + 24, 8,
         [&palette](int i) { return reflected(colour_of_entry(palette, sun + 2 * i)); });
    fill(palette, lake + 32, 4,
         [&palette](int i) { return reflected(colour_of_entry(palette, far_hills + 6 * i + 3)); });
    fill(palette, lake + 36, 4, [&palette](int i) {
        return reflected(colour_of_entry(palette, near_hills + 10 * i + 5));
    });
    palette[ground] = {38, 29, 20};
    palette[lettering] = {242, 236, 222};
    palette[shadow] = {8, 6, 4};
    palette[band_edge] = {36, 30, 24};
    fill(palette, band, 20, rainbow);
    return palette;
}

struct Bump {
    int centre;
    int half_width;
    int height;
};

// The height of a ridge of parabolic bumps above the horizon at x.
template <std::size_t n> int ridge(const std::array<Bump, n> &bumps, int x)
{
    int height = 0;
    for (const Bump &bump : bumps) {
        const int dx = x - bump.centre;
        const int span = bump.half_width * bump.half_width;
        if (dx * dx < span)
            height = std::max(height, bump.height * (span - dx * dx) / span);
    }
    return height;
}

void draw_sky_and_sun(Canvas &canvas)
{
    // Measured on the 640 x 480 screen, where a pixel is 2 wide and 1.2
    // high, so that the sun is round there: (2dx)^2 + (1.2dy)^2 <= r^2.
    constexpr int centre_x = 160;
    constexpr int centre_y = 218;
    constexpr int radius = 5 * 96;
    for (int y = 0; y < horizon; ++y) {
        for (int x = 0; x < startup_width; ++x) {
            const int dx = 10 * (x - centre_x);
            const int dy = 6 * (y - centre_y);
            const int distance = dx * dx + dy * dy;
            canvas.at(x, y) =
                distance <= radius * radius
                    ? static_cast<std::uint8_t>(sun + 15 * distance / (radius * radius))
                    : static_cast<std::uint8_t>(sky + y * 96 / horizon);
        }
    }
}

template <std::size_t n>
void draw_hills(Canvas &canvas, const std::array<Bump, n> &bumps, std::uint8_t first, int shades)
{
    for (int x = 0; x < startup_width; ++x) {
        const int top = horizon - ridge(bumps, x);
        for (int y = top; y < horizon; ++y)
            canvas.at(x, y) =
                static_cast<std::uint8_t>(first + (shades - 1) * (y - top) / (horizon - top));
    }
}

// The lake entry that reflects a scene entry.
std::uint8_t reflection_of(std::uint8_t entry)
{
    if (entry < sun)
        return static_cast<std::uint8_t>(lake + (entry - sky) / 4);
    if (entry < far_hills)
        return static_cast<std::uint8_t>(lake + 24 + (entry - sun) / 2);
    if (entry < near_hills)
        return static_cast<std::uint8_t>(lake + 32 + (entry - far_hills) / 6);
    return static_cast<std::uint8_t>(lake + 36 + (entry - near_hills) / 10);
}

// The scene above the horizon, upside down, with every other row shifted
// a little, as by ripples.
void draw_lake(Canvas &canvas)
{
    for (int y = horizon; y < shore; ++y) {
        const int mirrored = horizon - 1 - (y - horizon);
        const int shift = y % 2 == 0 ? (y * 7) % 5 - 2 : 0;
        for (int x = 0; x < startup_width; ++x) {
            const int from = std::clamp(x + shift, 0, startup_width - 1);
            canvas.at(x, y) = reflection_of(canvas.at(from, mirrored));
        }
    }
}

void draw_ground_and_band(Canvas &canvas)
{
    for (int y = shore; y < startup_height; ++y) {
        for (int x = 0; x < startup_width; ++x) {
            std::uint8_t entry = ground;
            if (y == band_top - 1 || y == band_bottom)
                entry = band_edge;
            else if (y >= band_top && y < band_bottom)
                entry = static_cast<std::uint8_t>(band + x / 16);
            canvas.at(x, y) = entry;
        }
    }
}

// Five by seven letters of our own, a row of bits each, the leftmost bit
// the highest of five.
using Glyph = std::array<std::uint8_t, 7>;
constexpr std::array<Glyph, 7> huespin_letters{{
    {0x10, 0x10, 0x16, 0x19, 0x11, 0x11, 0x11}, // h
    {0x00, 0x00, 0x11, 0x11, 0x11, 0x13, 0x0d}, // u
    {0x00, 0x00, 0x0e, 0x11, 0x1f, 0x10, 0x0e}, // e
    {0x00, 0x00, 0x0f, 0x10, 0x0e, 0x01, 0x1e}, // s
    {0x00, 0x00, 0x1e, 0x11, 0x1e, 0x10, 0x10}, // p
    {0x04, 0x00, 0x0c, 0x04, 0x04, 0x04, 0x0e}, // i
    {0x00, 0x00, 0x16, 0x19, 0x11, 0x11, 0x11}, // n
}};

// Paints the word with its top left corner at (left, top) in entry: each
// bit of a letter is 3 pixels wide and 5 high, square on the screen.
void paint_word(Canvas &canvas, int left, int top, std::uint8_t entry)
{
    constexpr int scale_x = 3;
    constexpr int scale_y = 5;
    constexpr int advance = 6 * scale_x;
    for (std::size_t letter = 0; letter < huespin_letters.size(); ++letter) {
        for (int row = 0; row < 7; ++row) {
            const std::uint8_t bits = huespin_letters[letter][static_cast<std::size_t>(row)];
            for (int column = 0; column < 5; ++column) {
                if (((bits >> (4 - column)) & 1U) == 0)
                    continue;
                const int x0 = left + static_cast<int>(letter) * advance + column * scale_x;
                const int y0 = top + row * scale_y;
                for (int y = y0; y < y0 + scale_y; ++y)
                    for (int x = x0; x < x0 + scale_x; ++x)
                        canvas.at(x, y) = entry;
            }
        }
    }
}

void draw_word(Canvas &canvas)
{
    constexpr int width = 7 * 18 - 3;
    constexpr int left = (startup_width - width) / 2;
    paint_word(canvas, left + 1, text_top + 2, shadow);
    paint_word(canvas, left, text_top, lettering);
}

} // namespace

std::string sample_picture()
{
    Canvas canvas;
    canvas.palette = sample_palette();
    draw_sky_and_sun(canvas);
    draw_hills(canvas,
               std::array<Bump, 4>{{{40, 95, 72}, {130, 60, 38}, {236, 90, 84}, {320, 70, 56}}},
               far_hills, 24);
    draw_hills(canvas, std::array<Bump, 3>{{{0, 120, 104}, {300, 110, 92}, {96, 46, 40}}},
               near_hills, 40);
    draw_lake(canvas);
    draw_ground_and_band(canvas);
    draw_word(canvas);
    return startup_bitmap_bytes(canvas.palette, canvas.pixels, 0);
}
