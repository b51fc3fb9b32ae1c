// The screen's colours, and choosing a picture's colours among them: a
// median cut of the pixels binned at the screen's levels, refined
// by k-means whose centres stay distinct colours the screen shows.
#include "convert/palette.h"

#include "convert/colour_arithmetic.h"
#include "convert/nearest_colour.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

using colour_arithmetic::channel;
using colour_arithmetic::clamped;
using colour_arithmetic::clamped_channel;
using colour_arithmetic::colour_of;
using colour_arithmetic::difference;
using colour_arithmetic::distance;
using colour_arithmetic::scaled;
using colour_arithmetic::squared_length;
using colour_arithmetic::sum_of;

namespace
{

// The colours the screen shows, each known by its cell: its three levels.
constexpr int vga_cell_count = vga_levels * vga_levels * vga_levels;

int nearest_level(double value)
{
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
    return vga_channel >> 2;
}

int cell_of(int red_level, int green_level, int blue_level)
{
    return (red_level * vga_levels + green_level) * vga_levels + blue_level;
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

Rgb colour_of_cell(int cell)
{
    return {vga_value(level_in_cell(cell, 0)), vga_value(level_in_cell(cell, 1)),
            vga_value(level_in_cell(cell, 2))};
}

// Which colours the screen shows are spoken for.
using Occupied = std::vector<bool>;

Occupied occupied_by(const std::vector<Rgb> &colours)
{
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

// The least squared distance from target to any colour the screen shows
// that lies more than reach levels from levels in some channel.
double distance_beyond(const Colour &target, const std::array<int, 3> &levels, int reach)
{
    double least = no_distance;
    for (int axis = 0; axis < 3; ++axis) {
        const double value = channel(target, axis);
        const int level = levels[static_cast<std::size_t>(axis)];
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
    for (int r = low(0); r <= high(0); ++r) {
        for (int g = low(1); g <= high(1); ++g) {
            for (int b = low(2); b <= high(2); ++b) {
                const int cell = cell_of(r, g, b);
                if (occupied[static_cast<std::size_t>(cell)])
                    continue;
                const double d = distance(target, colour_of(colour_of_cell(cell)));
                if (d < best.distance || (d == best.distance && cell < best.cell))
                    best = {cell, d};
            }
        }
    }
    return best;
}

// The nearest colour the screen shows that is not occupied, searched in
// growing cubes of levels around the nearest one; ties go to the lower cell.
Rgb nearest_free_vga_colour(const Colour &target, const Occupied &occupied)
{
    const Rgb nearest = nearest_vga_colour(target);
    if (!is_occupied(occupied, nearest))
        return nearest;
    const std::array<int, 3> levels{level_of(nearest.red), level_of(nearest.green),
                                    level_of(nearest.blue)};
    for (int reach = 1; reach < vga_levels; ++reach) {
        const FreeCell best = nearest_free_within(target, levels, reach, occupied);
        if (best.cell >= 0 && best.distance < distance_beyond(target, levels, reach))
            return colour_of_cell(best.cell);
    }
    // Only when every colour the screen shows is occupied.
    return nearest;
}

// The pixels gathered by the colour the screen shows nearest to them: each
// bin keeps its pixels' exact weighted sums, so its mean is theirs.
struct Bin {
    int cell = 0;
    double weight = 0;
    Colour sum;         // of weight * colour
    double squares = 0; // of weight * squared length of colour
};

Colour mean_of(const Bin &bin)
{
    return scaled(bin.sum, 1 / bin.weight);
}

// One bin for each cell that pixels fall in, in the order the pixels
// first fall in them. Fresh memory is slow to come by, so the bins are
// kept small and found through a table of 4 bytes a cell.
std::vector<Bin> binned(const std::vector<WeightedColour> &pixels)
{
    std::vector<int> bin_of_cell(vga_cell_count, -1);
    std::vector<Bin> bins;
    // Reserved whole, since growing a vector this large costs more than
    // filling it; the part never filled is never touched.
    bins.reserve(pixels.size());
    for (const WeightedColour &pixel : pixels) {
        if (!(pixel.weight > 0))
            continue;
        const Colour colour = clamped(pixel.colour);
        const int cell = cell_of(nearest_vga_colour(colour));
        int &index = bin_of_cell[static_cast<std::size_t>(cell)];
        if (index < 0) {
            index = static_cast<int>(bins.size());
            bins.push_back({cell, 0, {}, 0});
        }
        Bin &bin = bins[static_cast<std::size_t>(index)];
        bin.weight += pixel.weight;
        bin.sum = sum_of(bin.sum, scaled(colour, pixel.weight));
        bin.squares += pixel.weight * squared_length(colour);
    }
    return bins;
}

// A box of the median cut: the bins order[begin] to order[end - 1].
struct Box {
    std::size_t begin = 0;
    std::size_t end = 0;
    double weight = 0;
    Colour sum;
    double squares = 0;
    bool can_split = false; // more than one bin, and a cut found between them
};

Box box_of(const std::vector<Bin> &bins, const std::vector<std::size_t> &order, std::size_t begin,
           std::size_t end)
{
    Box box{begin, end, 0, {}, 0, end - begin > 1};
    for (std::size_t i = begin; i < end; ++i) {
        const Bin &bin = bins[order[i]];
        box.weight += bin.weight;
        box.sum = sum_of(box.sum, bin.sum);
        box.squares += bin.squares;
    }
    return box;
}

// The squared error of the box's pixels against their mean.
double box_error(const Box &box)
{
    return box.squares - squared_length(box.sum) / box.weight;
}

struct Cut {
    int axis = -1;
    int last_level = 0; // the levels up to this go to the first half
    double score = -no_distance;
};

// The cut that leaves the two halves the least squared error between them,
// which is the one whose halves' |sum|^2 / weight add up to the most.
Cut best_cut(const std::vector<Bin> &bins, const std::vector<std::size_t> &order, const Box &box)
{
    std::array<std::array<double, vga_levels>, 3> weights{};
    std::array<std::array<Colour, vga_levels>, 3> sums{};
    for (std::size_t i = box.begin; i < box.end; ++i) {
        const Bin &bin = bins[order[i]];
        for (std::size_t axis = 0; axis < 3; ++axis) {
            const auto level =
                static_cast<std::size_t>(level_in_cell(bin.cell, static_cast<int>(axis)));
            weights[axis][level] += bin.weight;
            sums[axis][level] = sum_of(sums[axis][level], bin.sum);
        }
    }
    Cut best;
    for (std::size_t axis = 0; axis < 3; ++axis) {
        double first_weight = 0;
        Colour first_sum;
        for (std::size_t level = 0; level + 1 < vga_levels; ++level) {
            first_weight += weights[axis][level];
            first_sum = sum_of(first_sum, sums[axis][level]);
            const double second_weight = box.weight - first_weight;
            if (weights[axis][level] == 0 || first_weight <= 0 || second_weight <= 0)
                continue;
            const double score = squared_length(first_sum) / first_weight +
                                 squared_length(difference(box.sum, first_sum)) / second_weight;
            if (score > best.score)
                best = {static_cast<int>(axis), static_cast<int>(level), score};
        }
    }
    return best;
}

// Puts the box's bins up to the cut before the rest, each part in the
// order it had, so that every sum taken in it is the same on every system;
// returns where the second part starts.
std::size_t partition(const std::vector<Bin> &bins, const Box &box, const Cut &cut,
                      std::vector<std::size_t> &order, std::vector<std::size_t> &scratch)
{
    scratch.clear();
    std::size_t split = box.begin;
    for (std::size_t i = box.begin; i < box.end; ++i) {
        if (level_in_cell(bins[order[i]].cell, cut.axis) <= cut.last_level)
            order[split++] = order[i];
        else
            scratch.push_back(order[i]);
    }
    std::copy(scratch.begin(), scratch.end(), order.begin() + static_cast<std::ptrdiff_t>(split));
    return split;
}

// Up to count boxes, each time splitting the one with the most error;
// box_of_bin tells which box holds each bin.
std::vector<Box> median_cut(const std::vector<Bin> &bins, std::size_t count,
                            std::vector<std::size_t> &box_of_bin)
{
    std::vector<std::size_t> order(bins.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::vector<std::size_t> scratch;
    std::vector<Box> boxes;
    if (!bins.empty() && count > 0)
        boxes.push_back(box_of(bins, order, 0, bins.size()));
    while (boxes.size() < count) {
        std::size_t chosen = no_slot;
        double most = -no_distance;
        for (std::size_t i = 0; i < boxes.size(); ++i) {
            if (boxes[i].can_split && box_error(boxes[i]) > most) {
                most = box_error(boxes[i]);
                chosen = i;
            }
        }
        if (chosen == no_slot)
            break;
        const Box box = boxes[chosen];
        const Cut cut = best_cut(bins, order, box);
        if (cut.axis < 0) {
            boxes[chosen].can_split = false;
            continue;
        }
        const std::size_t split = partition(bins, box, cut, order, scratch);
        boxes[chosen] = box_of(bins, order, box.begin, split);
        boxes.push_back(box_of(bins, order, split, box.end));
    }
    box_of_bin.resize(bins.size());
    for (std::size_t i = 0; i < boxes.size(); ++i)
        for (std::size_t k = boxes[i].begin; k < boxes[i].end; ++k)
            box_of_bin[order[k]] = i;
    return boxes;
}

// Each bin's nearest colour among the centres in use and taken: its id
// (a centre's index, or count plus a taken colour's index), the squared
// error of the bin's pixels that a move of that colour can change, and
// how far at least the bin lies from any other colour.
struct Assignment {
    std::vector<std::size_t> owner;
    std::vector<double> error;
    std::vector<double> room;
    double total = 0;
};

// The colours being chosen; a spare one is needed by no pixel, and gets a
// colour far from all pixels at the end.
struct Centres {
    std::vector<Rgb> colours;
    std::vector<bool> spare;
};

// Each cluster with pixels moves to the nearest free colour the screen
// shows to its mean, the heaviest first.
void place_clusters(const std::vector<Colour> &sums, const std::vector<double> &weights,
                    Occupied &occupied, Centres &centres)
{
    std::vector<std::size_t> order;
    for (std::size_t i = 0; i < weights.size(); ++i)
        if (weights[i] > 0)
            order.push_back(i);
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return weights[a] > weights[b] || (weights[a] == weights[b] && a < b);
    });
    for (const std::size_t i : order) {
        const Colour mean = scaled(sums[i], 1 / weights[i]);
        centres.colours[i] = nearest_free_vga_colour(mean, occupied);
        centres.spare[i] = false;
        occupy(occupied, centres.colours[i]);
    }
}

// The colours of a median cut, each bin owned by its box's colour.
Centres initial_centres(const std::vector<Bin> &bins, std::size_t count, Occupied occupied,
                        Assignment &assignment)
{
    Centres centres{std::vector<Rgb>(count), std::vector<bool>(count, true)};
    const std::vector<Box> boxes = median_cut(bins, count, assignment.owner);
    std::vector<Colour> sums(count);
    std::vector<double> weights(count);
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        sums[i] = boxes[i].sum;
        weights[i] = boxes[i].weight;
    }
    place_clusters(sums, weights, occupied, centres);
    return centres;
}

SortedColours candidates(const Centres &centres, const std::vector<Rgb> &taken)
{
    std::vector<Colour> colours;
    std::vector<std::size_t> ids;
    for (std::size_t i = 0; i < centres.colours.size(); ++i) {
        if (!centres.spare[i]) {
            colours.push_back(colour_of(centres.colours[i]));
            ids.push_back(i);
        }
    }
    for (std::size_t i = 0; i < taken.size(); ++i) {
        colours.push_back(colour_of(taken[i]));
        ids.push_back(centres.colours.size() + i);
    }
    return sorted_colours(colours, ids);
}

// How far the centres moved at most since before; infinite where one came
// into use, since a bin's room cannot tell how near it came.
double largest_move(const Centres &before, const Centres &now)
{
    double largest = 0;
    for (std::size_t i = 0; i < now.colours.size(); ++i) {
        if (now.spare[i])
            continue;
        if (before.spare[i])
            return no_distance;
        largest = std::max(
            largest, std::sqrt(distance(colour_of(before.colours[i]), colour_of(now.colours[i]))));
    }
    return largest;
}

// Assigns each bin afresh, searching only where its owner, moved by now,
// may no longer be the nearest (Hamerly's bounds): where the bin lies
// nearer its owner than the room it had, less the most any colour moved,
// or than half the distance from its owner to any other colour.
void assign(const std::vector<Bin> &bins, const Centres &centres, const std::vector<Rgb> &taken,
            double moved, Assignment &assignment)
{
    const SortedColours sorted = candidates(centres, taken);
    std::vector<std::size_t> slot_of_id(centres.colours.size() + taken.size(), no_slot);
    for (std::size_t slot = 0; slot < sorted.ids.size(); ++slot)
        slot_of_id[sorted.ids[slot]] = slot;
    assignment.owner.resize(bins.size(), no_slot);
    assignment.error.resize(bins.size());
    assignment.room.resize(bins.size());
    assignment.total = 0;
    for (std::size_t i = 0; i < bins.size(); ++i) {
        const Colour mean = mean_of(bins[i]);
        const std::size_t owner = assignment.owner[i];
        const std::size_t hint = owner == no_slot ? no_slot : slot_of_id[owner];
        if (hint != no_slot) {
            const double d = distance(mean, sorted.colours[hint]);
            const double room = assignment.room[i] - moved;
            if (d < sorted.clear[hint] ||
                std::sqrt(d) * (1 + margin) + margin < room * (1 - margin)) {
                assignment.room[i] = room;
                assignment.error[i] = bins[i].weight * d;
                assignment.total += assignment.error[i];
                continue;
            }
        }
        const Nearest nearest = nearest_in(sorted, mean, hint);
        assignment.owner[i] = sorted.ids[nearest.slot];
        assignment.room[i] = std::sqrt(nearest.others);
        assignment.error[i] = bins[i].weight * nearest.distance;
        assignment.total += assignment.error[i];
    }
}

// The centres that no pixel is nearest to move, one by one, to the bin
// with the most error, while a free colour there would lessen it; the rest
// stay spare.
void reseed_empty(const std::vector<Bin> &bins, std::vector<double> error, Occupied &occupied,
                  const std::vector<bool> &empty, Centres &centres)
{
    for (std::size_t i = 0; i < empty.size(); ++i)
        if (empty[i])
            centres.spare[i] = true;
    for (std::size_t i = 0; i < empty.size(); ++i) {
        if (!empty[i])
            continue;
        const auto worst =
            static_cast<std::size_t>(std::max_element(error.begin(), error.end()) - error.begin());
        if (worst == bins.size())
            return;
        const Rgb seed = nearest_free_vga_colour(mean_of(bins[worst]), occupied);
        if (!(bins[worst].weight * distance(mean_of(bins[worst]), colour_of(seed)) < error[worst]))
            return;
        centres.colours[i] = seed;
        centres.spare[i] = false;
        occupy(occupied, seed);
        for (std::size_t bin = 0; bin < bins.size(); ++bin)
            error[bin] = std::min(error[bin],
                                  bins[bin].weight * distance(mean_of(bins[bin]), colour_of(seed)));
    }
}

// Moves every centre to the mean of its pixels, kept at a free colour the
// screen shows; empty ones are seeded afresh.
void update(const std::vector<Bin> &bins, const Assignment &assignment,
            const std::vector<Rgb> &taken, Centres &centres)
{
    const std::size_t count = centres.colours.size();
    std::vector<Colour> sums(count);
    std::vector<double> weights(count);
    for (std::size_t i = 0; i < bins.size(); ++i) {
        const std::size_t owner = assignment.owner[i];
        if (owner < count) {
            sums[owner] = sum_of(sums[owner], bins[i].sum);
            weights[owner] += bins[i].weight;
        }
    }
    Occupied occupied = occupied_by(taken);
    place_clusters(sums, weights, occupied, centres);
    std::vector<bool> empty(count);
    for (std::size_t i = 0; i < count; ++i)
        empty[i] = !(weights[i] > 0);
    reseed_empty(bins, assignment.error, occupied, empty, centres);
}

constexpr int most_passes = 12;
// Passes stop once one lessens the error by less than this part of it.
constexpr double least_gain = 1.0 / 128;

// Lloyd's k-means, keeping the centres that gave the least error.
Centres refined(const std::vector<Bin> &bins, Centres centres, Assignment assignment,
                const std::vector<Rgb> &taken)
{
    Centres best = centres;
    Centres before = centres;
    double least = no_distance;
    for (int pass = 0; pass < most_passes; ++pass) {
        const std::vector<std::size_t> owners_before = assignment.owner;
        assign(bins, centres, taken, largest_move(before, centres), assignment);
        const bool worthwhile = assignment.total < least * (1 - least_gain);
        if (assignment.total < least) {
            least = assignment.total;
            best = centres;
        }
        if (!worthwhile || assignment.owner == owners_before)
            break;
        before = centres;
        update(bins, assignment, taken, centres);
    }
    return best;
}

// Colours for the spare centres, each as far as it can be from every
// colour already chosen or taken, on a coarse grid of the screen's colours.
void fill_spares(Centres &centres, const std::vector<Rgb> &taken)
{
    if (std::find(centres.spare.begin(), centres.spare.end(), true) == centres.spare.end())
        return;
    constexpr int grid = 16;
    std::vector<Rgb> candidates;
    for (int r = 0; r < grid; ++r)
        for (int g = 0; g < grid; ++g)
            for (int b = 0; b < grid; ++b)
                candidates.push_back({vga_value(r * (vga_levels - 1) / (grid - 1)),
                                      vga_value(g * (vga_levels - 1) / (grid - 1)),
                                      vga_value(b * (vga_levels - 1) / (grid - 1))});
    std::vector<double> room(candidates.size(), no_distance);
    Occupied occupied = occupied_by(taken);
    const auto keep_away_from = [&](const Rgb &colour) {
        for (std::size_t i = 0; i < candidates.size(); ++i)
            room[i] = std::min(room[i], distance(colour_of(candidates[i]), colour_of(colour)));
    };
    for (const Rgb &colour : taken)
        keep_away_from(colour);
    for (std::size_t i = 0; i < centres.colours.size(); ++i) {
        if (!centres.spare[i]) {
            keep_away_from(centres.colours[i]);
            occupy(occupied, centres.colours[i]);
        }
    }
    for (std::size_t i = 0; i < centres.colours.size(); ++i) {
        if (!centres.spare[i])
            continue;
        std::size_t roomiest = no_slot;
        for (std::size_t c = 0; c < candidates.size(); ++c)
            if (!is_occupied(occupied, candidates[c]) &&
                (roomiest == no_slot || room[c] > room[roomiest]))
                roomiest = c;
        centres.colours[i] =
            roomiest == no_slot ? nearest_free_vga_colour({}, occupied) : candidates[roomiest];
        centres.spare[i] = false;
        occupy(occupied, centres.colours[i]);
        keep_away_from(centres.colours[i]);
    }
}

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

std::uint8_t vga_value(int level)
{
    return static_cast<std::uint8_t>(level << 2 | level >> 4);
}

bool is_vga_colour(const Rgb &colour)
{
    return vga_value(level_of(colour.red)) == colour.red &&
           vga_value(level_of(colour.green)) == colour.green &&
           vga_value(level_of(colour.blue)) == colour.blue;
}

Rgb nearest_vga_colour(const Colour &colour)
{
    return {vga_value(nearest_level(colour.red)), vga_value(nearest_level(colour.green)),
            vga_value(nearest_level(colour.blue))};
}

std::vector<Rgb> choose_colours(const std::vector<WeightedColour> &pixels, std::size_t count,
                                const std::vector<Rgb> &taken)
{
    if (count == 0)
        return {};
    const std::vector<Bin> bins = binned(pixels);
    Assignment assignment;
    Centres centres = initial_centres(bins, count, occupied_by(taken), assignment);
    centres = refined(bins, centres, assignment, taken);
    fill_spares(centres, taken);
    return centres.colours;
}

std::vector<Rgb> distinct_vga_colours(const std::vector<Rgb> &wanted, const std::vector<Rgb> &taken)
{
    Occupied occupied = occupied_by(taken);
    std::vector<Rgb> colours;
    for (const Rgb &colour : wanted) {
        colours.push_back(nearest_free_vga_colour(colour_of(colour), occupied));
        occupy(occupied, colours.back());
    }
    return colours;
}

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
