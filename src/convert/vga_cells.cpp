// The screen's colours: its 64 levels a channel, the cube of cells they
// make, and the nearest colour that is still free.
#include "convert/vga_cells.h"

#include "convert/colour_arithmetic.h"
#include "convert/nearest_colour.h"

#include <algorithm>
#include <array>
#include <cmath>

using colour_arithmetic::channel;
using colour_arithmetic::clamped_channel;
using colour_arithmetic::colour_of;
using colour_arithmetic::distance;

namespace
{

int nearest_level(double value)
{
    // The guess truncates v * 63 / 255, and vga_value's low bits can put the nearest level on
    // either side, so the neighbours are checked too. For v = 2: guess 0, vga_value(0) = 0 and
    // vga_value(1) = 4 are both 2 away, and the tie keeps 0.
    const double v = clamped_channel(value);
    const int guess = static_cast<int>(v * (vga_levels - 1) / 255);
    int best = guess;
    for (int level = std::max(guess - 1, 0); level <= std::min(guess + 1, vga_levels - 1);
         ++level) {
        // Ties go to the lower level, which comes first.
        if (std::abs(v - vga_value(level)) < std::abs(v - vga_value(best)))
            best = level;
    }
    return best;
}

int level_of(std::uint8_t vga_channel)
{
    // The top six bits of the channel, which undo vga_value for any channel the screen shows.
    return vga_channel >> 2;
}

int cell_of(int red_level, int green_level, int blue_level)
{
    // Red is the most significant, so levels (1, 2, 3) give (64 + 2) * 64 + 3 = 4227;
    // level_in_cell's shifts of 12, 6 and 0 undo this.
    return (red_level * vga_levels + green_level) * vga_levels + blue_level;
}

Rgb colour_of_cell(int cell)
{
    return {vga_value(level_in_cell(cell, 0)), vga_value(level_in_cell(cell, 1)),
            vga_value(level_in_cell(cell, 2))};
}

// The least squared distance from target to any colour the screen shows
// that lies more than reach levels from levels in some channel.
double distance_beyond(const Colour &target, const std::array<int, 3> &levels, int reach)
{
    double least = no_distance;
    for (int axis = 0; axis < 3; ++axis) {
        const double value = channel(target, axis);
        const int level = levels[static_cast<std::size_t>(axis)];
        // Only the nearest level just outside the cube, on each side of each channel, is measured;
        // a level off the screen's range is skipped, and if every one is skipped the result stays
        // no_distance.
        for (const int beyond : {level - reach - 1, level + reach + 1}) {
            if (beyond < 0 || beyond >= vga_levels)
                continue;
            const double gap = value - vga_value(beyond);
            least = std::min(least, gap * gap);
        }
    }
    return least;
}

struct FreeCell {
    // -1 means no free cell was found.
    int cell = -1;
    double distance = no_distance;
};

// The nearest free colour within reach levels of levels in every channel.
FreeCell nearest_free_within(const Colour &target, const std::array<int, 3> &levels, int reach,
                             const Occupied &occupied)
{
    FreeCell best;
    const auto low = [&](std::size_t axis) { return std::max(levels[axis] - reach, 0); };
    const auto high = [&](std::size_t axis) {
        return std::min(levels[axis] + reach, vga_levels - 1);
    };
    // Every cell of the cube is visited, so one reach costs (2 * reach + 1)^3 cells.
    for (int r = low(0); r <= high(0); ++r) {
        for (int g = low(1); g <= high(1); ++g) {
            for (int b = low(2); b <= high(2); ++b) {
                const int cell = cell_of(r, g, b);
                if (occupied[static_cast<std::size_t>(cell)])
                    continue;
                const double d = distance(target, colour_of(colour_of_cell(cell)));
                // On equal distances the lower cell is kept, as the header promises.
                if (d < best.distance || (d == best.distance && cell < best.cell))
                    best = {cell, d};
            }
        }
    }
    return best;
}

} // namespace

std::uint8_t vga_value(int level)
{
    // The level moves up two bits and its top two bits fill the low two, so 0 gives 0, 63 gives
    // 255 and 32 gives 130.
    return static_cast<std::uint8_t>(level << 2 | level >> 4);
}

bool is_vga_colour(const Rgb &colour)
{
    // True only when every channel survives level_of and vga_value; 129 becomes level 32 and then
    // 130, so it fails.
    return vga_value(level_of(colour.red)) == colour.red &&
           vga_value(level_of(colour.green)) == colour.green &&
           vga_value(level_of(colour.blue)) == colour.blue;
}

Rgb nearest_vga_colour(const Colour &colour)
{
    return {vga_value(nearest_level(colour.red)), vga_value(nearest_level(colour.green)),
            vga_value(nearest_level(colour.blue))};
}

int cell_of(const Rgb &vga_colour)
{
    return cell_of(level_of(vga_colour.red), level_of(vga_colour.green), level_of(vga_colour.blue));
}

int level_in_cell(int cell, int axis)
{
    const std::array<int, 3> shifts{12, 6, 0};
    return (cell >> shifts[static_cast<std::size_t>(axis)]) & (vga_levels - 1);
}

Occupied occupied_by(const std::vector<Rgb> &colours)
{
    // A colour off the screen's grid is skipped, not moved to its nearest cell.
    Occupied occupied(vga_cell_count);
    for (const Rgb &colour : colours)
        if (is_vga_colour(colour))
            occupied[static_cast<std::size_t>(cell_of(colour))] = true;
    return occupied;
}

void occupy(Occupied &occupied, const Rgb &vga_colour)
{
    occupied[static_cast<std::size_t>(cell_of(vga_colour))] = true;
}

bool is_occupied(const Occupied &occupied, const Rgb &vga_colour)
{
    return occupied[static_cast<std::size_t>(cell_of(vga_colour))];
}

Rgb nearest_free_vga_colour(const Colour &target, const Occupied &occupied)
{
    const Rgb nearest = nearest_vga_colour(target);
    if (!is_occupied(occupied, nearest))
        return nearest;
    const std::array<int, 3> levels{level_of(nearest.red), level_of(nearest.green),
                                    level_of(nearest.blue)};
    // The search widens one level at a time. It stops only when the best free cell inside the cube
    // is strictly nearer than distance_beyond's bound for colours outside it. Reach 63 spans the
    // whole cube.
    for (int reach = 1; reach < vga_levels; ++reach) {
        const FreeCell best = nearest_free_within(target, levels, reach, occupied);
        if (best.cell >= 0 && best.distance < distance_beyond(target, levels, reach))
            return colour_of_cell(best.cell);
    }
    // Only when every colour the screen shows is occupied.
    return nearest;
}

std::vector<Rgb> distinct_vga_colours(const std::vector<Rgb> &wanted, const std::vector<Rgb> &taken)
{
    Occupied occupied = occupied_by(taken);
    std::vector<Rgb> colours;
    // Colours are placed greedily in wanted's order, and each choice is occupied at once. A later
    // colour, even a duplicate, cannot take the same cell, and earlier colours get the nearer
    // picks.
    for (const Rgb &colour : wanted) {
        colours.push_back(nearest_free_vga_colour(colour_of(colour), occupied));
        occupy(occupied, colours.back());
    }
    return colours;
}
