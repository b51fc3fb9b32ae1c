// The converter's report, worded alike on the command line and the web page.
#include "convert/report.h"

#include "picture/bitmap_layout.h"
#include "picture/palette_cycle.h"
#include "text/wording.h"

#include <algorithm>
#include <cmath>

namespace
{

// A part of a picture is never told as 0 pixels wide when it has any width.
long at_least_one(double size)
{
    // Rounds half away from zero, then raises any positive size below one to one. For example, 0.4
    // gives 1, and 0 or a negative size gives 0.
    return size > 0 ? std::max(1L, std::lround(size)) : 0L;
}

// Each side is rounded on its own through at_least_one, so a sliver of 0.3 pixels is still told as
// 1.
std::string rounded(double width, double height)
{
    return dimensions(at_least_one(width), at_least_one(height));
}

// The note on an all-zero alpha is added only when the decoder set alpha_all_zero, inside the same
// parentheses as format and size.
std::string described(const std::string &name, const PictureInfo &info)
{
    return shown_name(name) + " (" + format_name(info.format) + ", " +
           dimensions(info.width, info.height) + " pixels" +
           (info.alpha_all_zero ? ", its alpha all 0 and so taken as opaque" : "") + ")";
}

// One index is worded as a single entry. For example, (255, 255) gives "entry 255" and (240, 255)
// gives "entries 240 to 255".
std::string entries(std::size_t first, std::size_t last)
{
    return first == last ? "entry " + std::to_string(first)
                         : "entries " + std::to_string(first) + " to " + std::to_string(last);
}

// How a picture shown whole fills the screen: filled, of its pixels.
std::string fit_line(const Area &filled)
{
    // A picture of the screen's shape fills it: there are no bars.
    const bool bars = std::lround(filled.width) < long{startup_width} ||
                      std::lround(filled.height) < long{startup_height};
    // Bars are judged on the rounded sizes, not the exact ones. So a filled width of 319.6 rounds
    // to 320 and reports no bars.
    return "fit, the whole picture in " + rounded(filled.width, filled.height) + " of " +
           dimensions(startup_width, startup_height) + " pixels" +
           (bars ? ", with black bars" : "");
}

std::string screen_line(const Conversion &conversion)
{
    const Area &used = conversion.used;
    // Fill reports the part of the picture used, fit reports where the whole picture lands, and
    // stretch falls through to the fixed wording after the switch.
    switch (conversion.plan.mode) {
    case FillMode::fill:
        return "fill, the middle " + rounded(used.width, used.height) + " of its pixels";
    case FillMode::fit:
        return fit_line(conversion.filled);
    case FillMode::stretch:
        break;
    }
    return "stretch, the whole picture";
}

// What was done to show the picture upright; none for a picture shown as
// stored.
std::optional<std::string> orientation_wording(Orientation orientation)
{
    // A picture shown as stored breaks out of the switch and gets no wording, so no orientation
    // line is written for it.
    switch (orientation) {
    case Orientation::as_stored:
        break;
    case Orientation::mirrored:
        return "mirrored left to right";
    case Orientation::turned_180:
        return "turned 180\u00b0";
    case Orientation::flipped:
        return "flipped top to bottom";
    case Orientation::transposed:
        return "turned 90\u00b0 clockwise and mirrored left to right";
    case Orientation::turned_right:
        return "turned 90\u00b0 clockwise";
    case Orientation::transversed:
        return "turned 90\u00b0 anticlockwise and mirrored left to right";
    case Orientation::turned_left:
        return "turned 90\u00b0 anticlockwise";
    }
    return std::nullopt;
}

std::string direction(const ConvertPlan &plan)
{
    // plan.reversed alone picks the wording; the text assumes the cycle moves right to left unless
    // reversed.
    return plan.reversed ? "moving left to right" : "moving right to left";
}

std::string animated_line(const ConversionNames &names, const Conversion &conversion)
{
    const ConvertPlan &plan = conversion.plan;
    // Returning here, before plan.band is read, means a still picture never needs a band.
    if (plan.animated_entries == 0)
        return "none: byte 50 is 0, so Windows 95 shows the picture still";
    const std::size_t count = plan.animated_entries;
    // The animated entries always run from plan.start to the last entry, 255. For example, start
    // 240 with 16 entries gives "entries 240 to 255".
    const std::string where = " (" + entries(plan.start, 255) + "), " + direction(plan);
    // Without a layer the animation is a band of rows, so plan.band must hold a value whenever
    // entries are animated and there is no layer.
    if (!conversion.layer) {
        const BandRows &band = *plan.band;
        return "band in rows " + std::to_string(band.first) + " to " + std::to_string(band.last) +
               ", " + counted(count, "colour") + where;
    }
    // A layer keeping its own order reports its own colour count. A reduced layer reports the
    // animated entry count instead.
    const std::string colours =
        conversion.layer_colours == LayerColours::own_order
            ? "its own " + counted(conversion.layer_colour_count, "colour") + " in its own order"
            : "reduced to " + counted(count, "colour") + " in hue order";
    return "layer " + described(names.layer, *conversion.layer) + ", " + colours + ", over " +
           counted(conversion.layer_pixels, "pixel") + where;
}

// What became of a colour profile, for a picture or a layer.
std::optional<std::string> profile_outcome(const ProfileNote &note)
{
    // An unusable profile yields no line here; profile_warning reports it among the warnings
    // instead.
    switch (note.outcome) {
    case ProfileOutcome::already_srgb:
        return note.name + ", already sRGB";
    case ProfileOutcome::converted:
        return note.name + ", converted to sRGB";
    case ProfileOutcome::none:
    case ProfileOutcome::unusable:
        break;
    }
    return std::nullopt;
}

std::optional<std::string> profile_warning(const std::string &whose, const ProfileNote &note)
{
    if (note.outcome != ProfileOutcome::unusable)
        return std::nullopt;
    // The profile's name is put in parentheses only when it has one, so an unnamed profile leaves
    // no empty "()".
    const std::string named = note.name.empty() ? "" : " (" + note.name + ")";
    return "warning: " + whose + " colour profile" + named + " " + note.problem +
           ", so its colours are taken as sRGB";
}

// A still picture gets no warning, since animated_line already says it is still. One entry and a
// layer covering no pixel each get their own reason.
std::optional<std::string> why_nothing_moves(const Conversion &conversion)
{
    if (conversion.plan.animated_entries == 0)
        return std::nullopt;
    if (conversion.plan.animated_entries == 1)
        return std::string(only_last_entry_cycles);
    if (conversion.layer && conversion.layer_pixels == 0)
        return std::string("the layer covers no pixel of the screen, so nothing will move");
    return std::nullopt;
}

} // namespace

// Lines are pushed in a fixed order: the picture, its orientation and profile, screen, still
// colours, animated, then the layer's orientation and profile.
ReportLines conversion_lines(const ConversionNames &names, const Conversion &conversion)
{
    const std::size_t still = conversion.still_colours;
    ReportLines lines{"picture: " + described(names.picture, conversion.picture)};
    if (const auto turned = orientation_wording(conversion.picture.orientation))
        lines.push_back("orientation: " + *turned);
    if (const auto profile = profile_outcome(conversion.picture.colour_profile))
        lines.push_back("colour profile: " + *profile);
    lines.push_back("screen: " + screen_line(conversion));
    // The still colours start at entry 0, which holds black, so n colours occupy entries 0 to n -
    // 1.
    lines.push_back("still colours: " + std::to_string(still) + " (" + entries(0, still - 1) +
                    ", black in entry 0), " +
                    (conversion.plan.dither ? "dithered" : "not dithered"));
    lines.push_back("animated: " + animated_line(names, conversion));
    if (conversion.layer) {
        if (const auto turned = orientation_wording(conversion.layer->orientation))
            lines.push_back("layer orientation: " + *turned);
        if (const auto profile = profile_outcome(conversion.layer->colour_profile))
            lines.push_back("layer colour profile: " + *profile);
    }
    return lines;
}

ReportLines conversion_warnings(const Conversion &conversion,
                                const std::optional<std::string> &colour_given)
{
    ReportLines lines;
    // Warnings come in order: the picture's profile, the layer's profile, why nothing moves, then
    // the start colour set aside.
    if (const auto warning = profile_warning("the picture's", conversion.picture.colour_profile))
        lines.push_back(*warning);
    if (conversion.layer)
        if (const auto warning = profile_warning("the layer's", conversion.layer->colour_profile))
            lines.push_back(*warning);
    if (const auto why = why_nothing_moves(conversion))
        lines.push_back("warning: " + *why);
    // This warning is given only when a colour was named on input and the plan set the start aside
    // because there is no band.
    if (colour_given && conversion.plan.start_set_aside)
        lines.push_back("warning: " + std::string(colour_option) + *colour_given +
                        " has no effect: with " + std::string(no_band_option) +
                        " the picture is still");
    return lines;
}

std::string logo_line(const std::string &name, const Conversion &conversion)
{
    // The size is that of conversion.bytes, the startup picture as written.
    return "logo: " + shown_name(name) + " (" + std::to_string(conversion.bytes.size()) +
           " bytes), start colour " + std::to_string(conversion.start);
}

ConversionReport conversion_report(const ConversionNames &names, const std::string &logo_name,
                                   const Conversion &conversion,
                                   const std::optional<std::string> &colour_given)
{
    // The logo line is appended after conversion_lines, so head ends with it. Any preview line
    // goes between head and tail.
    ConversionReport report{conversion_lines(names, conversion),
                            conversion_warnings(conversion, colour_given)};
    report.head.push_back(logo_line(logo_name, conversion));
    return report;
}

std::string unreadable_message(const std::string &file_name, const DecodeResult &decoded)
{
    const std::string name = shown_name(file_name);
    switch (decoded.status) {
    case DecodeStatus::unknown_format:
        return name + " is not a PNG, JPEG, GIF or BMP picture";
    case DecodeStatus::too_large: {
        const std::string size = dimensions(decoded.info.width, decoded.info.height) + " pixels";
        // Converting through unsigned and widening to 64 bits lets width * height be computed
        // below without overflowing int.
        const std::uint64_t width = static_cast<unsigned>(decoded.info.width);
        const std::uint64_t height = static_cast<unsigned>(decoded.info.height);
        // Reasons are tried in order: a side too long, then too many pixels in all, then, failing
        // both, the memory limit.
        if (width > largest_picture_side || height > largest_picture_side)
            return name + " is " + size + ", more than the " +
                   std::to_string(largest_picture_side) + " pixels a side converted";
        if (width * height > largest_picture_pixels)
            return name + " is " + size + ", more than the " +
                   std::to_string(largest_picture_pixels / 1'000'000) + " megapixels converted";
        return name + " is " + size + ", more than can be decoded in the memory allowed";
    }
    // A damaged picture, like any status not matched above, gets the format's name and the
    // decoder's own detail.
    case DecodeStatus::damaged:
    case DecodeStatus::decoded:
        break;
    }
    return name + " cannot be read as a " + format_name(decoded.info.format) +
           " picture: " + decoded.detail;
}
