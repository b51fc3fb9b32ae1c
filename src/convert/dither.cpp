// Error diffusion onto a palette: Floyd-Steinberg in serpentine order,
// carrying only what the screen can show, and less of it across the
// picture's edges.
#include "convert/dither.h"

#include "convert/colour_arithmetic.h"
#include "convert/nearest_colour.h"

#include <algorithm>
#include <array>
#include <cmath>

using colour_arithmetic::clamped;
using colour_arithmetic::colour_of;
using colour_arithmetic::difference;
using colour_arithmetic::distance;
using colour_arithmetic::scaled;
using colour_arithmetic::sum_of;

namespace
{

// Where a pixel differs from a neighbour by this much (the Euclidean
// distance of 0 to 255 channels), it passes on half of its error; the
// sharper the change, the less: there the picture's own detail hides a
// pixel's error, and error carried across would show as grain beyond.
constexpr double half_share_contrast = 4;

struct Mapping {
    std::size_t columns = 0;
    std::size_t rows = 0;
    const std::vector<Colour> *pixels;
    const std::vector<bool> *use;
    PaletteSearcher searcher;
    // The error carried to this row and the next, by column.
    std::vector<Colour> carried;
    std::vector<Colour> carried_next;
};

bool in_use(const Mapping &mapping, std::size_t x, std::size_t y)
{
    return x < mapping.columns && y < mapping.rows && (*mapping.use)[y * mapping.columns + x];
}

void pass_error(const Colour &error, double share, std::size_t x, std::size_t y,
                const Mapping &mapping, std::vector<Colour> &row)
{
    if (in_use(mapping, x, y))
        row[x] = sum_of(row[x], scaled(error, share));
}

// Floyd-Steinberg: 7/16 of the error to the next pixel, 3/16, 5/16 and
// 1/16 to the three below, behind, under and ahead; none to a pixel not
// in use, nor past an edge.
void diffuse(const Colour &error, std::size_t x, std::size_t y, bool leftwards, Mapping &mapping)
{
    const std::size_t ahead = leftwards ? x - 1 : x + 1;
    const std::size_t behind = leftwards ? x + 1 : x - 1;
    pass_error(error, 7.0 / 16, ahead, y, mapping, mapping.carried);
    pass_error(error, 3.0 / 16, behind, y + 1, mapping, mapping.carried_next);
    pass_error(error, 5.0 / 16, x, y + 1, mapping, mapping.carried_next);
    pass_error(error, 1.0 / 16, ahead, y + 1, mapping, mapping.carried_next);
}

// The part of a pixel's error it passes on: all of it in a smooth area,
// less the more the picture changes between it and a neighbour in use.
double share_passed(const Mapping &mapping, std::size_t x, std::size_t y)
{
    const std::vector<Colour> &pixels = *mapping.pixels;
    const Colour here = clamped(pixels[y * mapping.columns + x]);
    double sharpest = 0;
    const std::array<std::array<std::size_t, 2>, 4> neighbours{
        {{x - 1, y}, {x + 1, y}, {x, y - 1}, {x, y + 1}}};
    for (const auto &[nx, ny] : neighbours)
        if (in_use(mapping, nx, ny))
            sharpest =
                std::max(sharpest, distance(here, clamped(pixels[ny * mapping.columns + nx])));
    return half_share_contrast / (half_share_contrast + std::sqrt(sharpest));
}

void map_row(std::size_t y, const std::vector<Rgb> &palette, std::size_t first_entry, bool dither,
             Mapping &mapping, std::vector<std::uint8_t> &entries)
{
    const bool leftwards = y % 2 == 1;
    for (std::size_t step = 0; step < mapping.columns; ++step) {
        const std::size_t x = leftwards ? mapping.columns - 1 - step : step;
        const std::size_t i = y * mapping.columns + x;
        if (!(*mapping.use)[i])
            continue;
        const Colour &pixel = (*mapping.pixels)[i];
        const Colour wanted = clamped(dither ? sum_of(pixel, mapping.carried[x]) : pixel);
        const std::size_t index = nearest_entry(mapping.searcher, wanted);
        entries[i] = static_cast<std::uint8_t>(first_entry + index);
        if (!dither)
            continue;
        // Only what the screen can show is carried on: the part of a
        // colour finer than its levels would pile up over a flat area
        // until it tipped a pixel into a far colour.
        const Colour error =
            difference(colour_of(nearest_vga_colour(wanted)), colour_of(palette[index]));
        diffuse(scaled(error, share_passed(mapping, x, y)), x, y, leftwards, mapping);
    }
}

} // namespace

void map_to_palette(const std::vector<Colour> &pixels, const std::vector<bool> &use, int width,
                    const std::vector<Rgb> &palette, std::size_t first_entry, bool dither,
                    std::vector<std::uint8_t> &entries)
{
    if (palette.empty() || width <= 0)
        return;
    const auto columns = static_cast<std::size_t>(width);
    Mapping mapping{columns,
                    pixels.size() / columns,
                    &pixels,
                    &use,
                    palette_searcher(palette),
                    std::vector<Colour>(columns),
                    std::vector<Colour>(columns)};
    for (std::size_t y = 0; y < mapping.rows; ++y) {
        map_row(y, palette, first_entry, dither, mapping, entries);
        std::swap(mapping.carried, mapping.carried_next);
        std::fill(mapping.carried_next.begin(), mapping.carried_next.end(), Colour{});
    }
}
