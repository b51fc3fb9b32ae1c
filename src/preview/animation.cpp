// The screen's shape, and frames that hold only changes.
#include "preview/animation.h"

#include <algorithm>

namespace
{

// Where the screen pixel at (x, y) is kept, row by row.
std::size_t on_screen(int x, int y)
{
    return static_cast<std::size_t>(y) * screen_width + static_cast<std::size_t>(x);
}

Rectangle united(const Rectangle &a, const Rectangle &b)
{
    if (a.width == 0)
        return b;
    if (b.width == 0)
        return a;
    const int left = std::min(a.left, b.left);
    const int top = std::min(a.top, b.top);
    const int right = std::max(a.left + a.width, b.left + b.width);
    const int bottom = std::max(a.top + a.height, b.top + b.height);
    return {left, top, right - left, bottom - top};
}

// Which entries of the base palette any screen pixel shows, and where.
void map_entries(Animation &animation)
{
    for (int y = 0; y < screen_height; ++y) {
        for (int x = 0; x < screen_width; ++x) {
            const std::uint8_t entry = animation.screen[on_screen(x, y)];
            animation.entry_used[entry] = true;
            animation.entry_area[entry] = united(animation.entry_area[entry], {x, y, 1, 1});
        }
    }
}

// Each colour shown gets one index. Rotation moves the colours of the
// animated entries among those entries, so once any pixel uses one, all of
// their colours are shown; they come first, so that the frames after the
// first, which show only them, need the fewest bits per pixel.
void collect_colours(Animation &animation)
{
    bool any_animated = false;
    for (std::size_t entry = 0; entry < palette_entries; ++entry)
        any_animated |= animation.entry_used[entry] && is_animated_entry(entry, animation.start);
    animation.colour_of_entry.fill(-1);
    const auto add = [&animation](std::size_t entry) {
        const auto found =
            std::find(animation.colours.begin(), animation.colours.end(), animation.base[entry]);
        animation.colour_of_entry[entry] = static_cast<int>(found - animation.colours.begin());
        if (found == animation.colours.end())
            animation.colours.push_back(animation.base[entry]);
    };
    for (std::size_t entry = 0; entry < palette_entries && any_animated; ++entry)
        if (is_animated_entry(entry, animation.start))
            add(entry);
    for (std::size_t entry = 0; entry < palette_entries; ++entry)
        if (animation.entry_used[entry] && !is_animated_entry(entry, animation.start))
            add(entry);
}

using EntrySet = std::array<bool, palette_entries>;

// The entries that show another colour in frame than in the one before.
EntrySet changed_entries(const Animation &animation, unsigned frame)
{
    const Palette now = palette_at(animation.base, animation.start, frame);
    const Palette before = palette_at(animation.base, animation.start, frame - 1);
    EntrySet changed{};
    for (std::size_t entry = 0; entry < palette_entries; ++entry)
        changed[entry] = animation.entry_used[entry] && now[entry] != before[entry];
    return changed;
}

// The smallest rectangle holding every pixel of the entries; empty if none.
Rectangle area_of(const Animation &animation, const EntrySet &entries)
{
    Rectangle area;
    for (std::size_t entry = 0; entry < palette_entries; ++entry)
        if (entries[entry])
            area = united(area, animation.entry_area[entry]);
    return area;
}

// An index into the colour table that no changed pixel of the frame needs,
// to stand for "unchanged"; -1 if the table has none to spare.
int spare_index(const Animation &animation, const EntrySet &changed, unsigned frame)
{
    std::vector<bool> needed(colour_table_size(animation.colours.size()));
    for (std::size_t entry = 0; entry < palette_entries; ++entry)
        if (changed[entry])
            needed[static_cast<std::size_t>(
                animation.colour_of_entry[source_entry(animation.start, entry, frame)])] = true;
    const auto free = std::find(needed.begin(), needed.end(), false);
    return free == needed.end() ? -1 : static_cast<int>(free - needed.begin());
}

// What the pixels of each entry become in frame: the colour it shows, or
// transparent where it shows what it showed before.
std::array<std::uint8_t, palette_entries> indices_of_entries(const Animation &animation,
                                                             const EntrySet &changed,
                                                             unsigned frame, int transparent)
{
    std::array<std::uint8_t, palette_entries> indices{};
    for (std::size_t entry = 0; entry < palette_entries; ++entry) {
        if (!animation.entry_used[entry])
            continue;
        const bool keep = !changed[entry] && transparent >= 0;
        const int colour = animation.colour_of_entry[source_entry(animation.start, entry, frame)];
        indices[entry] = static_cast<std::uint8_t>(keep ? transparent : colour);
    }
    return indices;
}

Frame whole_screen(const Animation &animation)
{
    Frame frame;
    frame.area = {0, 0, screen_width, screen_height};
    frame.indices.reserve(animation.screen.size());
    for (const std::uint8_t entry : animation.screen)
        frame.indices.push_back(static_cast<std::uint8_t>(animation.colour_of_entry[entry]));
    return frame;
}

} // namespace

Animation prepare_animation(const Palette &base, const std::vector<std::uint8_t> &pixels,
                            std::uint8_t start)
{
    Animation animation;
    animation.base = base;
    animation.start = start;
    animation.screen = screen_pixels(pixels);
    map_entries(animation);
    collect_colours(animation);
    return animation;
}

std::size_t pixel_count(const Rectangle &area)
{
    return static_cast<std::size_t>(area.width) * static_cast<std::size_t>(area.height);
}

std::size_t colour_table_size(std::size_t colours)
{
    std::size_t size = 2;
    while (size < colours)
        size *= 2;
    return size;
}

Frame animation_frame(const Animation &animation, unsigned frame)
{
    if (frame == 0)
        return whole_screen(animation);
    const EntrySet changed = changed_entries(animation, frame);
    Frame result;
    result.transparent_index = spare_index(animation, changed, frame);
    result.area = area_of(animation, changed);
    if (result.area.width == 0) {
        // Nothing changed: one transparent pixel keeps the frame's place.
        result.area = {0, 0, 1, 1};
        result.indices.push_back(static_cast<std::uint8_t>(result.transparent_index));
        return result;
    }
    const auto index_of_entry =
        indices_of_entries(animation, changed, frame, result.transparent_index);
    result.indices.reserve(pixel_count(result.area));
    for (int y = result.area.top; y < result.area.top + result.area.height; ++y)
        for (int x = result.area.left; x < result.area.left + result.area.width; ++x)
            result.indices.push_back(index_of_entry[animation.screen[on_screen(x, y)]]);
    return result;
}
