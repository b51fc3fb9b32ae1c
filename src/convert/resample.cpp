// Area averaging, done apart in each direction: each picture row is first
// averaged across into a row of the startup picture's width, which is then
// added, weighted, to the rows of the startup picture it covers.
#include "convert/resample.h"

#include "convert/light.h"
#include "picture/bitmap_layout.h"

#include <algorithm>
#include <cmath>

namespace
{

// How the picture's cells 0 to count - 1 along one direction, mapped by
// position * scale + offset, overlap the startup picture's cells 0 to
// targets - 1.
std::vector<Contribution> overlaps(int count, double scale, double offset, int targets)
{
    std::vector<Contribution> found;
    for (int source = 0; source < count; ++source) {
        const double start = source * scale + offset;
        const double end = start + scale;
        const int first = std::max(0, static_cast<int>(std::floor(start)));
        const int last = std::min(targets, static_cast<int>(std::ceil(end)));
        for (int target = first; target < last; ++target) {
            const double weight = std::min(end, target + 1.0) - std::max(start, double(target));
            if (weight > 0)
                found.push_back({source, target, weight});
        }
    }
    return found;
}

// The row's pixels that the startup picture takes, columns first to last,
// in linear light, each colour multiplied by its alpha.
void to_linear(const Rgba *pixels, std::size_t first, std::size_t last,
               std::vector<LinearPixel> &row)
{
    const auto &linear = linear_from_srgb_table();
    for (std::size_t x = first; x <= last; ++x) {
        const Rgba &pixel = pixels[x];
        LinearPixel &to = row[x];
        to = {linear[pixel.red], linear[pixel.green], linear[pixel.blue], 1.0};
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

// The picture's cell under the centre of each target cell, or -1.
std::vector<int> centres(int count, double scale, double offset, int targets)
{
    std::vector<int> under(static_cast<std::size_t>(targets), -1);
    for (int target = 0; target < targets; ++target) {
        const double source = std::floor((target + 0.5 - offset) / scale);
        if (source >= 0 && source < count)
            under[static_cast<std::size_t>(target)] = static_cast<int>(source);
    }
    return under;
}

} // namespace

AreaResampler start_area_resampling(int width, int height, const Placement &placement)
{
    AreaResampler resampler;
    resampler.width = width;
    resampler.across = overlaps(width, placement.scale_x, placement.offset_x, startup_width);
    resampler.down = overlaps(height, placement.scale_y, placement.offset_y, startup_height);
    resampler.linear.resize(static_cast<std::size_t>(width));
    resampler.row.resize(startup_width);
    resampler.pixels.resize(startup_pixel_count);
    return resampler;
}

void add_row(AreaResampler &resampler, int y, const Rgba *pixels)
{
    const auto first = std::lower_bound(
        resampler.down.begin(), resampler.down.end(), y,
        [](const Contribution &contribution, int row) { return contribution.source < row; });
    if (first == resampler.down.end() || first->source != y)
        return;
    if (resampler.across.empty())
        return;
    // Columns outside the part of the picture used are never converted.
    to_linear(pixels, static_cast<std::size_t>(resampler.across.front().source),
              static_cast<std::size_t>(resampler.across.back().source), resampler.linear);
    std::fill(resampler.row.begin(), resampler.row.end(), LinearPixel{});
    for (const Contribution &across : resampler.across)
        add(resampler.row[static_cast<std::size_t>(across.target)],
            resampler.linear[static_cast<std::size_t>(across.source)], across.weight);
    for (auto down = first; down != resampler.down.end() && down->source == y; ++down) {
        auto *const target =
            resampler.pixels.data() + static_cast<std::size_t>(down->target) * startup_width;
        for (std::size_t x = 0; x < startup_width; ++x)
            add(target[x], resampler.row[x], down->weight);
    }
}

IndexSampler start_index_sampling(int width, int height, const Placement &placement)
{
    IndexSampler sampler;
    sampler.column = centres(width, placement.scale_x, placement.offset_x, startup_width);
    sampler.row = centres(height, placement.scale_y, placement.offset_y, startup_height);
    sampler.indices.resize(startup_pixel_count);
    sampler.alpha.resize(startup_pixel_count);
    return sampler;
}

void sample_row(IndexSampler &sampler, int y, const Rgba *pixels, const std::uint8_t *indices)
{
    for (std::size_t target_y = 0; target_y < startup_height; ++target_y) {
        if (sampler.row[target_y] != y)
            continue;
        for (std::size_t x = 0; x < startup_width; ++x) {
            const int source = sampler.column[x];
            if (source < 0)
                continue;
            const std::size_t at = target_y * startup_width + x;
            sampler.indices[at] = indices[source];
            sampler.alpha[at] = pixels[source].alpha;
        }
    }
}
