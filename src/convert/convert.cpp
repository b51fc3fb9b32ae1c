// The conversion, step by step: the picture scaled onto the screen; the
// animated part (a band, or the layer) given its entries and colours; the
// still part's colours chosen and its pixels mapped to them; the bytes.
#include "convert/convert.h"

#include "convert/dither.h"
#include "convert/light.h"
#include "convert/palette.h"
#include "convert/resample.h"
#include "picture/palette_cycle.h"
#include "picture/startup_bitmap.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace
{

// Every pixel of the startup picture as it is being made.
struct Canvas {
    Palette palette{};
    std::vector<std::uint8_t> entries = std::vector<std::uint8_t>(startup_pixel_count);
    std::vector<bool> animated = std::vector<bool>(startup_pixel_count);
};

using Scaled = ScaledPicture;

// The colour that covers the pixel, on its own.
Colour unblended(const LinearPixel &pixel)
{
    return {srgb_from_linear(pixel.red / pixel.alpha), srgb_from_linear(pixel.green / pixel.alpha),
            srgb_from_linear(pixel.blue / pixel.alpha)};
}

// Lays the animated part's colours into entries start on, and mirrors the
// part when it runs the other way: entry start + i becomes
// start + (count - 1 - i), for its pixels and its colour alike, so that the
// first frame looks the same and the rotation runs backwards.
void place_animated(Canvas &canvas, const ConvertPlan &plan, const std::vector<Rgb> &colours)
{
    const std::size_t start = plan.start;
    const std::size_t count = colours.size();
    const auto mirrored = [&](std::size_t entry) {
        return plan.reversed ? start + (count - 1 - (entry - start)) : entry;
    };
    for (std::size_t i = 0; i < count; ++i)
        canvas.palette[mirrored(start + i)] = colours[i];
    for (std::size_t at = 0; at < startup_pixel_count; ++at)
        if (canvas.animated[at])
            canvas.entries[at] = static_cast<std::uint8_t>(mirrored(canvas.entries[at]));
}

// A rainbow across the width, one colour for each animated entry, rising
// left to right.
void draw_band(Canvas &canvas, const BandRows &band, const ConvertPlan &plan)
{
    const std::size_t count = plan.animated_entries;
    for (auto y = static_cast<std::size_t>(band.first); y <= static_cast<std::size_t>(band.last);
         ++y) {
        for (std::size_t x = 0; x < startup_width; ++x) {
            const std::size_t at = y * startup_width + x;
            canvas.animated[at] = true;
            canvas.entries[at] = static_cast<std::uint8_t>(plan.start + x * count / startup_width);
        }
    }
}

// Whether a palette entry of the layer shows: opaque, or, in a picture
// without alpha, not black.
bool shows(const Rgba &entry, bool has_alpha)
{
    if (has_alpha)
        return entry.alpha >= 128;
    return entry.red != 0 || entry.green != 0 || entry.blue != 0;
}

// The layer's own colours, as its author ordered them: its palette's
// entries up to the highest that a pixel on the screen uses, less those
// that do not show. Empty for a layer that is not indexed.
std::vector<std::size_t> own_cycle(const Scaled &layer)
{
    const PictureInfo &info = layer.decoded.info;
    std::size_t used = 0;
    for (std::size_t at = 0; at < layer.indices.indices.size(); ++at)
        if (layer.indices.alpha[at] >= 128)
            used = std::max<std::size_t>(used, layer.indices.indices[at] + 1U);
    std::vector<std::size_t> cycle;
    for (std::size_t index = 0; index < std::min(used, info.palette.size()); ++index)
        if (shows(info.palette[index], info.has_alpha))
            cycle.push_back(index);
    return cycle;
}

// A layer whose own colours fit in the animated entries keeps them in its
// author's order, the k-th in entry start + k, so that the rotation steps
// through them one a frame as the band does; the entries beyond take them
// again, as far as the screen shows them apart.
std::vector<Rgb> draw_layer_in_own_order(Canvas &canvas, const Scaled &layer,
                                         const ConvertPlan &plan,
                                         const std::vector<std::size_t> &cycle)
{
    std::vector<Rgb> wanted;
    for (std::size_t i = 0; i < plan.animated_entries; ++i) {
        const Rgba &colour = layer.decoded.info.palette[cycle[i % cycle.size()]];
        wanted.push_back({colour.red, colour.green, colour.blue});
    }
    std::array<std::size_t, palette_entries> place_in_cycle{};
    for (std::size_t k = 0; k < cycle.size(); ++k)
        place_in_cycle[cycle[k]] = k;
    for (std::size_t at = 0; at < startup_pixel_count; ++at) {
        if (layer.indices.alpha[at] < 128)
            continue;
        canvas.animated[at] = true;
        canvas.entries[at] =
            static_cast<std::uint8_t>(plan.start + place_in_cycle[layer.indices.indices[at]]);
    }
    return distinct_vga_colours(wanted, {});
}

// Any other layer is reduced to the animated entries, its colours laid
// around the hue circle so that the rotation flows through them.
std::vector<Rgb> draw_layer_reduced(Canvas &canvas, const Scaled &layer, const ConvertPlan &plan)
{
    std::vector<WeightedColour> covering;
    std::vector<Colour> colours(startup_pixel_count);
    for (std::size_t at = 0; at < startup_pixel_count; ++at) {
        const LinearPixel &pixel = layer.colours.pixels[at];
        if (pixel.alpha < 0.5)
            continue;
        canvas.animated[at] = true;
        colours[at] = unblended(pixel);
        covering.push_back({colours[at], 1});
    }
    std::vector<Rgb> palette = in_hue_order(choose_colours(covering, plan.animated_entries, {}));
    map_to_palette(colours, canvas.animated, startup_width, palette, plan.start, false,
                   canvas.entries);
    return palette;
}

// The still part: black in entry 0, the picture's own colours after it,
// its pixels mapped to them.
std::size_t draw_still_part(Canvas &canvas, const Scaled &picture, const ConvertPlan &plan)
{
    std::vector<bool> still(startup_pixel_count);
    std::vector<Colour> colours(startup_pixel_count);
    std::vector<WeightedColour> weighted;
    for (std::size_t at = 0; at < startup_pixel_count; ++at) {
        still[at] = !canvas.animated[at];
        colours[at] = over_black(picture.colours.pixels[at]);
        if (still[at])
            weighted.push_back({colours[at], 1});
    }
    const Rgb black{0, 0, 0};
    std::vector<Rgb> palette{black};
    const std::vector<Rgb> chosen = choose_colours(weighted, plan.still_entries - 1, {black});
    palette.insert(palette.end(), chosen.begin(), chosen.end());
    std::copy(palette.begin(), palette.end(), canvas.palette.begin());
    map_to_palette(colours, still, startup_width, palette, 0, plan.dither, canvas.entries);
    return palette.size();
}

void report_placement(const Scaled &picture, Conversion &conversion)
{
    conversion.picture = picture.decoded.info;
    conversion.used = picture.placement.used;
    conversion.filled = picture.placement.filled;
}

// The layer as the animated part.
void draw_layer(Canvas &canvas, const Scaled &layer, Conversion &conversion)
{
    const ConvertPlan &plan = conversion.plan;
    const std::vector<std::size_t> cycle = own_cycle(layer);
    const bool own_order = !cycle.empty() && cycle.size() <= plan.animated_entries;
    const std::vector<Rgb> colours = own_order ? draw_layer_in_own_order(canvas, layer, plan, cycle)
                                               : draw_layer_reduced(canvas, layer, plan);
    conversion.layer_colour_count = own_order ? cycle.size() : plan.animated_entries;
    place_animated(canvas, plan, colours);
    conversion.layer = layer.decoded.info;
    conversion.layer_colours = own_order ? LayerColours::own_order : LayerColours::reduced;
    conversion.layer_pixels =
        static_cast<std::size_t>(std::count(canvas.animated.begin(), canvas.animated.end(), true));
}

std::string mode_name(FillMode mode)
{
    return std::string(fill_mode_names.at(static_cast<std::size_t>(mode)));
}

// Why a decoded picture cannot be converted as good settings ask: it was
// laid out for another mode, or not made by scale_picture at all.
std::string scaled_problem(const Scaled &picture, FillMode mode)
{
    if (picture.decoded.status != DecodeStatus::decoded)
        return {};
    const std::size_t indices = picture.indices.indices.size();
    if (picture.colours.pixels.size() != startup_pixel_count ||
        (indices != 0 &&
         (indices != startup_pixel_count || picture.indices.alpha.size() != indices)))
        return "the picture was not scaled onto the screen";
    if (picture.mode != mode)
        return "the picture was scaled for " + mode_name(picture.mode) + ", not " + mode_name(mode);
    return {};
}

ConvertResult refused(std::string problem)
{
    ConvertResult result;
    result.status = ConvertStatus::settings_refused;
    result.problem = std::move(problem);
    return result;
}

} // namespace

ConvertResult convert_scaled(const ScaledPicture &picture, const ScaledPicture *layer,
                             const ConvertSettings &settings)
{
    std::string problem = settings_problem(settings, layer != nullptr);
    if (problem.empty())
        problem = scaled_problem(picture, settings.mode);
    if (problem.empty() && layer != nullptr)
        problem = scaled_problem(*layer, settings.mode);
    if (!problem.empty())
        return refused(std::move(problem));
    ConvertResult result;
    result.decoded = picture.decoded;
    if (picture.decoded.status != DecodeStatus::decoded) {
        result.status = ConvertStatus::picture_unreadable;
        return result;
    }
    if (layer != nullptr && layer->decoded.status != DecodeStatus::decoded) {
        result.status = ConvertStatus::layer_unreadable;
        result.decoded = layer->decoded;
        return result;
    }
    Conversion &conversion = result.conversion;
    conversion.plan = plan_conversion(settings, layer != nullptr);
    const ConvertPlan &plan = conversion.plan;
    report_placement(picture, conversion);
    Canvas canvas;
    if (layer != nullptr) {
        draw_layer(canvas, *layer, conversion);
    } else if (plan.band) {
        draw_band(canvas, *plan.band, plan);
        place_animated(canvas, plan, rainbow_colours(plan.animated_entries));
    }
    conversion.still_colours = draw_still_part(canvas, picture, plan);
    conversion.start = plan.start;
    conversion.bytes = startup_bitmap_bytes(canvas.palette, canvas.entries, plan.start);
    return result;
}

ConvertResult convert_picture(std::string_view picture, std::optional<std::string_view> layer,
                              const ConvertSettings &settings)
{
    if (std::string problem = settings_problem(settings, layer.has_value()); !problem.empty())
        return refused(std::move(problem));
    const ScaledPicture scaled = scale_picture(picture, settings.mode, false);
    if (scaled.decoded.status != DecodeStatus::decoded || !layer)
        return convert_scaled(scaled, nullptr, settings);
    const ScaledPicture scaled_layer = scale_picture(*layer, settings.mode, true);
    return convert_scaled(scaled, &scaled_layer, settings);
}
