// The rotation of the palette, step by step.
#include "picture/palette_cycle.h"

#include <algorithm>

bool palette_cycles(std::uint8_t start)
{
    return start != 0;
}

bool is_animated_entry(std::size_t entry, std::uint8_t start)
{
    return palette_cycles(start) && entry >= start;
}

unsigned animated_entry_count(std::uint8_t start)
{
    // Start 0 would give 256 here, but 0 means no rotation, so it gets none; start 255 gives 1, an
    // entry that rotates into itself.
    return palette_cycles(start) ? 256U - start : 0U;
}

unsigned cycle_frames(std::uint8_t start)
{
    // A still picture still has one frame, the stored palette, so callers always have at least one
    // step to show.
    return palette_cycles(start) ? animated_entry_count(start) : 1U;
}

std::size_t source_entry(std::uint8_t start, std::size_t entry, unsigned frame)
{
    if (!is_animated_entry(entry, start))
        return entry;
    // With start 250 there are 6 rotating entries; entry 255 at frame 1 reads 250 + (5 + 1) mod 6
    // = 250, the wrap back to the start colour.
    return start + (entry - start + frame) % animated_entry_count(start);
}

Palette palette_at(const Palette &base, std::uint8_t start, unsigned frame)
{
    Palette palette{};
    for (std::size_t entry = 0; entry < palette_entries; ++entry)
        palette[entry] = base[source_entry(start, entry, frame)];
    return palette;
}

std::size_t animated_pixel_count(const std::vector<std::uint8_t> &pixels, std::uint8_t start)
{
    return static_cast<std::size_t>(
        std::count_if(pixels.begin(), pixels.end(),
                      [start](std::uint8_t entry) { return is_animated_entry(entry, start); }));
}
