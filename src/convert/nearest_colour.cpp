// The nearest colour of a set: colours sorted along their widest channel,
// searched outwards from a colour's place, or first among the neighbours
// of where the last search for a like colour ended.
#include "convert/nearest_colour.h"

#include "convert/colour_arithmetic.h"

#include <algorithm>
#include <cmath>

using colour_arithmetic::channel;
using colour_arithmetic::colour_of;
using colour_arithmetic::distance;

namespace
{

// The channel along which the colours spread widest; ties to red, then green.
int widest_channel(const std::vector<Colour> &colours)
{
    int widest = 0;
    double widest_spread = -1;
    for (int axis = 0; axis < 3; ++axis) {
        double low = no_distance;
        double high = -no_distance;
        for (const Colour &colour : colours) {
            low = std::min(low, channel(colour, axis));
            high = std::max(high, channel(colour, axis));
        }
        if (high - low > widest_spread) {
            widest_spread = high - low;
            widest = axis;
        }
    }
    return widest;
}

// Takes the colour at slot as the best so far if it is nearer, or as near
// and of a lower id.
void consider(const SortedColours &sorted, const Colour &colour, std::size_t slot, Nearest &best)
{
    const double d = distance(colour, sorted.colours[slot]);
    if (d < best.distance || (d == best.distance &&
                              (best.slot == no_slot || sorted.ids[slot] < sorted.ids[best.slot]))) {
        best.others = std::min(best.others, best.distance);
        best.slot = slot;
        best.distance = d;
    } else {
        best.others = std::min(best.others, d);
    }
}

// Looks for the nearest colour among the neighbours of the one at slot,
// nearest first, which ends once the rest are too far from that colour to
// be any nearer (Orchard's method). Whether that end was reached.
bool nearest_around(const SortedColours &sorted, const Colour &colour, std::size_t slot,
                    Nearest &best)
{
    const double reach = std::sqrt(distance(colour, sorted.colours[slot]));
    const auto first =
        sorted.neighbours.begin() + static_cast<std::ptrdiff_t>(slot * sorted.neighbour_count);
    const auto last = first + static_cast<std::ptrdiff_t>(sorted.neighbour_count);
    if (first == last || reach * reach > (last - 1)->first)
        return false;
    for (auto neighbour = first; neighbour != last; ++neighbour) {
        const double farthest = reach + std::sqrt(best.distance);
        if (neighbour->first > farthest * farthest * (1 + margin) + margin) {
            const double gap = (std::sqrt(neighbour->first) - reach) * (1 - margin) - margin;
            best.others = std::min(best.others, gap > 0 ? gap * gap : 0);
            return true;
        }
        consider(sorted, colour, neighbour->second, best);
    }
    return false;
}

constexpr int coarse_bits = 5;

} // namespace

SortedColours sorted_colours(const std::vector<Colour> &colours,
                             const std::vector<std::size_t> &ids)
{
    SortedColours sorted;
    sorted.axis = widest_channel(colours);
    std::vector<std::size_t> order(colours.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    const int axis = sorted.axis;
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        const double key_a = channel(colours[a], axis);
        const double key_b = channel(colours[b], axis);
        return key_a < key_b || (key_a == key_b && ids[a] < ids[b]);
    });
    for (const std::size_t i : order) {
        sorted.keys.push_back(channel(colours[i], axis));
        sorted.colours.push_back(colours[i]);
        sorted.ids.push_back(ids[i]);
    }
    const std::size_t count = colours.size();
    sorted.neighbour_count = std::min<std::size_t>(count - std::min<std::size_t>(count, 1), 24);
    sorted.clear.assign(count, no_distance);
    std::vector<std::pair<double, std::size_t>> others;
    for (std::size_t a = 0; a < count; ++a) {
        others.clear();
        for (std::size_t b = 0; b < count; ++b)
            if (b != a)
                others.emplace_back(distance(sorted.colours[a], sorted.colours[b]), b);
        const auto kept = others.begin() + static_cast<std::ptrdiff_t>(sorted.neighbour_count);
        std::nth_element(others.begin(), kept, others.end());
        std::sort(others.begin(), kept);
        sorted.neighbours.insert(sorted.neighbours.end(), others.begin(), kept);
        if (sorted.neighbour_count > 0)
            sorted.clear[a] = others.front().first / 4 * (1 - margin);
    }
    return sorted;
}

// The colour nearest to colour; hint, a slot or no_slot, is where the
// search expects it, which only makes it faster: the hint alone may be
// clear of all others, or its neighbours may settle it; otherwise the
// search goes outwards along the axis.
Nearest nearest_in(const SortedColours &sorted, const Colour &colour, std::size_t hint)
{
    Nearest best;
    if (hint != no_slot) {
        consider(sorted, colour, hint, best);
        if (best.distance < sorted.clear[hint]) {
            best.others = best.distance;
            return best;
        }
        if (nearest_around(sorted, colour, hint, best))
            return best;
    }
    const double key = channel(colour, sorted.axis);
    const auto start = static_cast<std::size_t>(
        std::lower_bound(sorted.keys.begin(), sorted.keys.end(), key) - sorted.keys.begin());
    // Every colour past the one that stops a search is at least as far
    // along the axis alone.
    for (std::size_t slot = start; slot < sorted.keys.size(); ++slot) {
        const double gap = sorted.keys[slot] - key;
        if (gap * gap > best.distance) {
            best.others = std::min(best.others, gap * gap);
            break;
        }
        if (slot != hint)
            consider(sorted, colour, slot, best);
    }
    for (std::size_t slot = start; slot-- > 0;) {
        const double gap = key - sorted.keys[slot];
        if (gap * gap > best.distance) {
            best.others = std::min(best.others, gap * gap);
            break;
        }
        if (slot != hint)
            consider(sorted, colour, slot, best);
    }
    return best;
}

PaletteSearcher palette_searcher(const std::vector<Rgb> &palette)
{
    std::vector<Colour> colours;
    std::vector<std::size_t> ids;
    for (std::size_t i = 0; i < palette.size(); ++i) {
        colours.push_back(colour_of(palette[i]));
        ids.push_back(i);
    }
    return {sorted_colours(colours, ids),
            std::vector<std::size_t>(std::size_t{1} << (3 * coarse_bits), no_slot)};
}

std::size_t nearest_entry(PaletteSearcher &searcher, const Colour &colour)
{
    const auto coarse = [](double value) {
        return static_cast<std::size_t>(value) >> (8 - coarse_bits);
    };
    const std::size_t cell = (coarse(colour.red) << (2 * coarse_bits)) |
                             (coarse(colour.green) << coarse_bits) | coarse(colour.blue);
    const std::size_t slot = nearest_in(searcher.sorted, colour, searcher.hint_of_cell[cell]).slot;
    searcher.hint_of_cell[cell] = slot;
    return searcher.sorted.ids[slot];
}
