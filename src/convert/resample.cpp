// Area averaging, done apart in each direction: each picture row is first
// averaged along its line into a row of the line's length, which is then
// added, weighted, to the lines of the startup picture it covers.
#include "convert/resample.h"

#include "convert/light.h"
#include "picture/bitmap_layout.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace
{

struct Axes {
    bool exchanged;        // stored rows run down the screen
    bool columns_reversed; // the last stored column lands first
    bool rows_reversed;
};

Axes axes_of(Orientation orientation)
{
    using O = Orientation;
    const auto is = [orientation](O a, O b, O c, O d) {
        return orientation == a || orientation == b || orientation == c || orientation == d;
    };
    return {exchanges_sides(orientation),
            is(O::mirrored, O::turned_180, O::transversed, O::turned_left),
            is(O::turned_180, O::flipped, O::turned_right, O::transversed)};
}

LineLayout layout_of(int height, Orientation orientation, const Placement &placement)
{
    const Axes axes = axes_of(orientation);
    LineLayout layout;
    layout.rows = height;
    layout.rows_reversed = axes.rows_reversed;
    layout.scale = axes.exchanged ? placement.scale_x : placement.scale_y;
    layout.offset = axes.exchanged ? placement.offset_x : placement.offset_y;
    layout.lines = axes.exchanged ? int{startup_width} : int{startup_height};
    layout.line_step = axes.exchanged ? 1 : startup_width;
    layout.along_step = axes.exchanged ? startup_width : 1;
    return layout;
}

// The stored index of the cell at position along an axis of count cells.
int stored_index(int position, int count, bool reversed)
{
    return reversed ? count - 1 - position : position;
}

// How cell source of an axis, mapped by position * scale + offset,
// overlaps the startup picture's cells 0 to targets - 1: each target and
// weight in turn, through add.
template <typename Add>
void overlaps_of(int source, double scale, double offset, int targets, Add add)
{
    const double start = source * scale + offset;
    const double end = start + scale;
    const int first = std::max(0, static_cast<int>(std::floor(start)));
    const int last = std::min(targets, static_cast<int>(std::ceil(end)));
    for (int target = first; target < last; ++target) {
        const double weight = std::min(end, target + 1.0) - std::max(start, double(target));
        if (weight > 0)
            add(target, weight);
    }
}

// How the stored columns overlap the pixels along a line, in the order of
// their positions on the screen.
std::vector<Contribution> along_line(int width, Orientation orientation, const Placement &placement)
{
    const Axes axes = axes_of(orientation);
    const double scale = axes.exchanged ? placement.scale_y : placement.scale_x;
    const double offset = axes.exchanged ? placement.offset_y : placement.offset_x;
    const int targets = axes.exchanged ? int{startup_height} : int{startup_width};
    std::vector<Contribution> found;
    for (int position = 0; position < width; ++position) {
        const int column = stored_index(position, width, axes.columns_reversed);
        overlaps_of(position, scale, offset, targets, [&](int target, double weight) {
            found.push_back({column, target, weight});
        });
    }
    return found;
}

// The used part of a row, columns first to last, in linear light, each
// colour multiplied by its alpha; linear[0] holds column first.
void to_linear(const Rgba *pixels, std::size_t first, std::size_t last,
               std::vector<LinearPixel> &linear)
{
    const auto &table = linear_from_srgb_table();
    for (std::size_t x = first; x <= last; ++x) {
        const Rgba &pixel = pixels[x];
        LinearPixel &to = linear[x - first];
        to = {table[pixel.red], table[pixel.green], table[pixel.blue], 1.0};
        if (pixel.alpha != 255) {
            to.alpha = pixel.alpha / 255.0;
            to.red *= to.alpha;
            to.green *= to.alpha;
            to.blue *= to.alpha;
        }
    }
}

void add(LinearPixel &to, const LinearPixel &from, double weight)
{
    to.red += from.red * weight;
    to.green += from.green * weight;
    to.blue += from.blue * weight;
    to.alpha += from.alpha * weight;
}

// The cell of an axis of count cells under the centre of each target
// cell, -1 before the first and count after the last, so that the list
// never falls.
std::vector<int> centres(int count, double scale, double offset, int targets)
{
    std::vector<int> under(static_cast<std::size_t>(targets));
    for (int target = 0; target < targets; ++target) {
        const double source = std::floor((target + 0.5 - offset) / scale);
        under[static_cast<std::size_t>(target)] = source < 0        ? -1
                                                  : source >= count ? count
                                                                    : static_cast<int>(source);
    }
    return under;
}

} // namespace

AreaResampler start_area_resampling(int width, int height, Orientation orientation,
                                    const Placement &placement)
{
    AreaResampler resampler;
    resampler.layout = layout_of(height, orientation, placement);
    resampler.across = along_line(width, orientation, placement);
    for (const Contribution &across : resampler.across) {
        if (resampler.last_column < 0) {
            resampler.first_column = resampler.last_column = across.source;
            resampler.first_along = resampler.last_along = across.target;
        }
        resampler.first_column = std::min(resampler.first_column, across.source);
        resampler.last_column = std::max(resampler.last_column, across.source);
        resampler.first_along = std::min(resampler.first_along, across.target);
        resampler.last_along = std::max(resampler.last_along, across.target);
    }
    resampler.pixels.resize(startup_pixel_count);
    if (resampler.across.empty())
        return resampler;
    resampler.linear.resize(
        static_cast<std::size_t>(resampler.last_column - resampler.first_column) + 1);
    resampler.row.resize(static_cast<std::size_t>(resampler.last_along) + 1);
    // Only rows narrower than their line, each a small part of a line,
    // are gathered; the others are added as they come, as they always
    // were, which keeps their sums, and so their bytes, the same.
    const auto used = static_cast<std::size_t>(resampler.last_column - resampler.first_column) + 1;
    resampler.gathering = resampler.layout.scale < 1 && used < resampler.row.size();
    if (resampler.gathering)
        resampler.gathered.resize(used);
    return resampler;
}

namespace
{

// The row resampled along its line, into resampler.row.
void resample_along(AreaResampler &resampler, const std::vector<LinearPixel> &from)
{
    std::fill(resampler.row.begin(), resampler.row.end(), LinearPixel{});
    for (const Contribution &across : resampler.across)
        add(resampler.row[static_cast<std::size_t>(across.target)],
            from[static_cast<std::size_t>(across.source - resampler.first_column)], across.weight);
}

// Adds resampler.row, weighted, to a line; only the pixels it reaches.
void add_to_line(AreaResampler &resampler, int line, double weight)
{
    const LineLayout &layout = resampler.layout;
    auto *const first = resampler.pixels.data() + static_cast<std::size_t>(line) * layout.line_step;
    for (auto along = static_cast<std::size_t>(resampler.first_along);
         along <= static_cast<std::size_t>(resampler.last_along); ++along)
        add(first[along * layout.along_step], resampler.row[along], weight);
}

void close_open_line(AreaResampler &resampler)
{
    if (resampler.open_line < 0)
        return;
    resample_along(resampler, resampler.gathered);
    add_to_line(resampler, resampler.open_line, 1);
    std::fill(resampler.gathered.begin(), resampler.gathered.end(), LinearPixel{});
    resampler.open_line = -1;
}

// A row's part in one line, or in two, as a row narrower than a line
// never reaches more, in the order the rows travel.
void gather_row(AreaResampler &resampler, const std::array<Contribution, 2> &lines, int count)
{
    const bool backwards = resampler.layout.rows_reversed;
    for (int i = 0; i < count; ++i) {
        const Contribution &line =
            lines.at(static_cast<std::size_t>(backwards ? count - 1 - i : i));
        if (line.target != resampler.open_line) {
            close_open_line(resampler);
            resampler.open_line = line.target;
        }
        for (std::size_t x = 0; x < resampler.gathered.size(); ++x)
            add(resampler.gathered[x], resampler.linear[x], line.weight);
    }
}

} // namespace

void add_row(AreaResampler &resampler, int y, const Rgba *pixels)
{
    const LineLayout &layout = resampler.layout;
    if (resampler.across.empty() || y < 0 || y >= layout.rows)
        return;
    std::array<Contribution, 2> lines{};
    int count = 0;
    bool converted = false;
    overlaps_of(stored_index(y, layout.rows, layout.rows_reversed), layout.scale, layout.offset,
                layout.lines, [&](int line, double weight) {
                    if (!converted) {
                        to_linear(pixels, static_cast<std::size_t>(resampler.first_column),
                                  static_cast<std::size_t>(resampler.last_column),
                                  resampler.linear);
                        if (!resampler.gathering)
                            resample_along(resampler, resampler.linear);
                        converted = true;
                    }
                    if (!resampler.gathering)
                        add_to_line(resampler, line, weight);
                    else if (count < 2)
                        lines.at(static_cast<std::size_t>(count++)) = {y, line, weight};
                });
    if (resampler.gathering)
        gather_row(resampler, lines, count);
}

void finish_rows(AreaResampler &resampler)
{
    close_open_line(resampler);
}

IndexSampler start_index_sampling(int width, int height, Orientation orientation,
                                  const Placement &placement)
{
    const Axes axes = axes_of(orientation);
    IndexSampler sampler;
    sampler.layout = layout_of(height, orientation, placement);
    sampler.lines =
        centres(height, sampler.layout.scale, sampler.layout.offset, sampler.layout.lines);
    sampler.along = axes.exchanged
                        ? centres(width, placement.scale_y, placement.offset_y, startup_height)
                        : centres(width, placement.scale_x, placement.offset_x, startup_width);
    for (int &position : sampler.along)
        position = position < 0 || position >= width
                       ? -1
                       : stored_index(position, width, axes.columns_reversed);
    sampler.indices.resize(startup_pixel_count);
    sampler.alpha.resize(startup_pixel_count);
    return sampler;
}

void sample_row(IndexSampler &sampler, int y, const Rgba *pixels, const std::uint8_t *indices)
{
    const LineLayout &layout = sampler.layout;
    if (y < 0 || y >= layout.rows)
        return;
    const int position = stored_index(y, layout.rows, layout.rows_reversed);
    const auto [first, last] =
        std::equal_range(sampler.lines.begin(), sampler.lines.end(), position);
    for (auto line = first; line != last; ++line) {
        const auto line_at =
            static_cast<std::size_t>(line - sampler.lines.begin()) * layout.line_step;
        for (std::size_t along = 0; along < sampler.along.size(); ++along) {
            const int source = sampler.along[along];
            if (source < 0)
                continue;
            const std::size_t at = line_at + along * layout.along_step;
            sampler.indices[at] = indices[source];
            sampler.alpha[at] = pixels[source].alpha;
        }
    }
}
