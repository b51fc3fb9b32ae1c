// The page's own words for refused settings and command-line phrases.
#include "web/page_voice.h"

#include "convert/report.h"
#include "picture/bitmap_layout.h"
#include "picture/colour_index.h"
#include "picture/palette_cycle.h"
#include "preview/report.h"

#include <cstdint>
#include <optional>

namespace
{

// The top of every start colour range the page names, 255.
constexpr unsigned largest_colour = UINT8_MAX;
// The last row of the startup picture, which is 399 for its 400 rows.
constexpr unsigned lowest_row = startup_height - 1;

// The first start colour that animates anything.
unsigned first_animating_colour()
{
    // Counts up from 0 until palette_cycles accepts a colour. It stops at 255 even when none is
    // accepted, so the cast never wraps.
    unsigned colour = 0;
    while (colour < largest_colour && !palette_cycles(static_cast<std::uint8_t>(colour)))
        ++colour;
    return colour;
}

// Joins two numbers for the page's messages: range(1, 255) gives "1 to 255".
std::string range(unsigned lowest, unsigned highest)
{
    return std::to_string(lowest) + " to " + std::to_string(highest);
}

SettingRefusal band_refusal(std::string_view first, std::string_view last)
{
    const std::string rows = "give rows " + range(0, lowest_row) + ", the first not past the last";
    // An empty field gets a request for both rows. Any other text is named back to the person, as
    // in "20 to 10 is not a band: give rows 0 to 399, the first not past the last".
    if (first.empty() || last.empty())
        return {"band", "Give the band's first and last rows: " + range(0, lowest_row)};
    return {"band", std::string(first) + " to " + std::string(last) + " is not a band: " + rows};
}

std::optional<BandRows> band_named(std::string_view first, std::string_view last)
{
    const auto top = parse_decimal(first, lowest_row);
    const auto bottom = parse_decimal(last, lowest_row);
    const auto *const top_row = std::get_if<unsigned>(&top);
    const auto *const bottom_row = std::get_if<unsigned>(&bottom);
    // The band is refused when either row fails parse_decimal, which is capped at lowest_row, or
    // when the first row is past the last. Equal rows give a band of one row.
    if (top_row == nullptr || bottom_row == nullptr || *top_row > *bottom_row)
        return std::nullopt;
    return BandRows{static_cast<int>(*top_row), static_cast<int>(*bottom_row)};
}

std::string mode_choices()
{
    std::string choices;
    // Puts ", " between names and " or " before the last, so three names read "fill, fit or
    // stretch".
    for (std::size_t mode = 0; mode < fill_mode_names.size(); ++mode) {
        if (mode > 0)
            choices += mode + 1 == fill_mode_names.size() ? " or " : ", ";
        choices += fill_mode_names[mode];
    }
    return choices;
}

// Why the start colour animates nothing, or nothing when it does.
std::optional<SettingRefusal> still_start(std::uint8_t start, const PageFields &fields)
{
    // A colour that cycles passes. So does any colour when neither a band nor a layer is animated,
    // because a still picture takes any start.
    if (palette_cycles(start) || !(fields.banded || fields.layered))
        return std::nullopt;
    const std::string animating = range(first_animating_colour(), largest_colour);
    const std::string what = std::to_string(start) + " animates nothing: ";
    // A layer's refusal offers no None, since None is the band's alternative.
    if (fields.layered)
        return SettingRefusal{"start", what + "a picture of your own needs a start colour from " +
                                           animating};
    return SettingRefusal{"start",
                          what + "give " + animating + ", or choose None for a still picture"};
}

void replace(std::string &text, std::string_view from, std::string_view to)
{
    // Each search starts past the text just put in, so a replacement that contains from is not
    // matched again.
    for (std::size_t at = text.find(from); at != std::string::npos;
         at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

} // namespace

std::variant<std::uint8_t, SettingRefusal> start_colour_named(std::string_view text,
                                                              unsigned lowest)
{
    // lowest changes only the range named in the refusal. A parsed colour below it is still
    // returned here, and still_start refuses it later.
    const auto parsed = parse_colour_argument(text);
    if (const auto *colour = std::get_if<std::uint8_t>(&parsed))
        return *colour;
    const std::string allowed = range(lowest, largest_colour);
    if (text.empty())
        return SettingRefusal{"start", "Give a start colour: " + allowed};
    return SettingRefusal{"start", std::string(text) + " is not a start colour: give " + allowed};
}

std::variant<ConvertSettings, SettingRefusal> settings_from_fields(const PageFields &fields)
{
    ConvertSettings settings;
    // With an animated part, the field asks for a colour that animates.
    const bool animated = fields.banded || fields.layered;
    // An animated picture asks for the range from the first cycling colour. For example, the range
    // is 1 to 255 if 0 is the only colour that does not cycle.
    const auto start = start_colour_named(fields.colour, animated ? first_animating_colour() : 0);
    if (const auto *refusal = std::get_if<SettingRefusal>(&start))
        return *refusal;
    settings.start = *std::get_if<std::uint8_t>(&start);
    const auto mode = fill_mode_named(fields.mode);
    if (!mode)
        return SettingRefusal{"mode", std::string(fields.mode) + " is not a fill mode: choose " +
                                          mode_choices()};
    settings.mode = *mode;
    // The band is cleared first, so an unticked band field leaves the settings still.
    settings.band = std::nullopt;
    if (fields.banded) {
        settings.band = band_named(fields.first, fields.last);
        if (!settings.band)
            return band_refusal(fields.first, fields.last);
    }
    // Checked only after the band's rows parse, so a malformed band is reported before the clash
    // with a layer.
    if (fields.banded && fields.layered)
        return SettingRefusal{"animated",
                              "A picture of your own takes the band's place: choose one of them"};
    if (const auto refusal = still_start(settings.start, fields))
        return *refusal;
    // Whatever the core still refuses is told in its words.
    const std::string problem = settings_problem(settings, fields.layered);
    if (!problem.empty())
        return SettingRefusal{"animated", problem};
    return settings;
}

std::string page_wording(std::string report)
{
    // Each phrase the core uses for the command line is swapped for what the page shows. Lines
    // without such a phrase are left as they are.
    replace(report, given_start_source, "as set here");
    replace(report, still_picture_advice, "set a start colour to animate it");
    replace(report, "warning: " + std::string(colour_option), "warning: start colour ");
    replace(report, no_band_option, "None as the animated part");
    return report;
}
