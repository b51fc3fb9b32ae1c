// The median cut, in sums that are the same on every system.
#include "convert/median_cut.h"

#include "convert/colour_arithmetic.h"
#include "convert/nearest_colour.h"
#include "convert/vga_cells.h"

#include <algorithm>
#include <array>

using colour_arithmetic::clamped;
using colour_arithmetic::difference;
using colour_arithmetic::scaled;
using colour_arithmetic::squared_length;
using colour_arithmetic::sum_of;

namespace
{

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

} // namespace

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
