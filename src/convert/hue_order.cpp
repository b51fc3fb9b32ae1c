// Colours laid around the hue circle, exactly in integers.
#include "convert/palette.h"

#include <algorithm>
#include <array>

namespace
{

// The hue of a colour that is not grey, as numerator / chroma, from 0
// (red) up to 6 chromas, exact in integers.
struct Hue {
    int numerator = 0;
    int chroma = 0;
};

Hue hue_of(const Rgb &colour)
{
    const int r = colour.red;
    const int g = colour.green;
    const int b = colour.blue;
    const int high = std::max({r, g, b});
    const int chroma = high - std::min({r, g, b});
    if (high == r)
        return {g >= b ? g - b : 6 * chroma - (b - g), chroma};
    if (high == g)
        return {2 * chroma + b - r, chroma};
    return {4 * chroma + r - g, chroma};
}

bool comes_before_in_hue(const Rgb &a, const Rgb &b)
{
    const Hue hue_a = hue_of(a);
    const Hue hue_b = hue_of(b);
    if (hue_a.chroma == 0 || hue_b.chroma == 0) {
        if (hue_a.chroma != 0 || hue_b.chroma != 0)
            return hue_a.chroma == 0;
        return a.red < b.red;
    }
    const int before = hue_a.numerator * hue_b.chroma;
    const int after = hue_b.numerator * hue_a.chroma;
    if (before != after)
        return before < after;
    // The same hue: darker first, and any colour before another.
    const int sum_a = a.red + a.green + a.blue;
    const int sum_b = b.red + b.green + b.blue;
    if (sum_a != sum_b)
        return sum_a < sum_b;
    return std::array<int, 3>{a.red, a.green, a.blue} < std::array<int, 3>{b.red, b.green, b.blue};
}

// Where the fully saturated colours the screen shows lie on the hue
// circle: six sides of 63 steps, from red.
constexpr int saturated_steps = 6 * (vga_levels - 1);

Rgb saturated_colour(int step)
{
    const int top = vga_levels - 1;
    const int along = step % top;
    const std::array<std::array<int, 3>, 6> sides{{{top, along, 0},
                                                   {top - along, top, 0},
                                                   {0, top, along},
                                                   {0, top - along, top},
                                                   {along, 0, top},
                                                   {top, 0, top - along}}};
    const std::array<int, 3> &levels = sides[static_cast<std::size_t>(step / top)];
    return {vga_value(levels[0]), vga_value(levels[1]), vga_value(levels[2])};
}

} // namespace

std::vector<Rgb> in_hue_order(std::vector<Rgb> colours)
{
    std::sort(colours.begin(), colours.end(), comes_before_in_hue);
    return colours;
}

std::vector<Rgb> rainbow_colours(std::size_t count)
{
    std::vector<Rgb> colours;
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t step = (2 * i * saturated_steps + count) / (2 * count);
        colours.push_back(saturated_colour(static_cast<int>(step)));
    }
    // Past saturated_steps colours some would repeat; those move to the
    // nearest colours left.
    return distinct_vga_colours(colours, {});
}
