// Choosing a picture's colours among the screen's: the median cut's
// boxes, refined by k-means whose centres stay distinct colours the screen
// shows.
#include "convert/palette.h"

#include "convert/colour_arithmetic.h"
#include "convert/median_cut.h"
#include "convert/nearest_colour.h"
#include "convert/vga_cells.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

using colour_arithmetic::colour_of;
using colour_arithmetic::distance;
using colour_arithmetic::scaled;
using colour_arithmetic::sum_of;

namespace
{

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

} // namespace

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
