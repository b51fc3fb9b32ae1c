// The conversion's settings as text, their checks, and their plan.
#include "convert/settings.h"

#include "picture/palette_cycle.h"

#include <variant>

namespace
{

// A FillMode is good only when its number indexes fill_mode_names; a value cast from an int
// outside that range, such as 3 with three names, is refused.
bool is_fill_mode(FillMode mode)
{
    const auto value = static_cast<int>(mode);
    return value >= 0 && static_cast<std::size_t>(value) < fill_mode_names.size();
}

// The range's top is startup_height - 1, and the text is repeated exactly as given after "not".
std::string band_problem(std::string_view text)
{
    return "-b takes rows FIRST-LAST from 0 to " + std::to_string(startup_height - 1) +
           ", or none, not " + std::string(text);
}

// Applies band_rows' rules to a band set directly in settings: first at least 0, first no later
// than last, last below startup_height, so a one-row band such as 399-399 passes.
bool is_band(const BandRows &band)
{
    return band.first >= 0 && band.first <= band.last && band.last < startup_height;
}

// FIRST-LAST, two rows of the picture from 0 to 399, the first not below
// the last.
std::optional<BandRows> band_rows(std::string_view text)
{
    // The text is split at its first dash, so "380-399" gives "380" and "399"; text with no dash
    // is refused.
    const std::size_t dash = text.find('-');
    if (dash == std::string_view::npos)
        return std::nullopt;
    constexpr unsigned last_row = startup_height - 1;
    const auto first = parse_decimal(text.substr(0, dash), last_row);
    const auto last = parse_decimal(text.substr(dash + 1), last_row);
    // Only the unsigned alternative counts as a row; anything else parse_decimal returns leaves
    // the pointer null, and the text gets band_problem's one message.
    const auto *const top = std::get_if<unsigned>(&first);
    const auto *const bottom = std::get_if<unsigned>(&last);
    // A reversed band such as 399-380 is refused here.
    if (top == nullptr || bottom == nullptr || *top > *bottom)
        return std::nullopt;
    return BandRows{static_cast<int>(*top), static_cast<int>(*bottom)};
}

} // namespace

std::optional<FillMode> fill_mode_named(std::string_view name)
{
    // The position of the first exact match becomes the FillMode, so the names must stay in
    // FillMode's order.
    for (std::size_t mode = 0; mode < fill_mode_names.size(); ++mode)
        if (name == fill_mode_names[mode])
            return static_cast<FillMode>(mode);
    return std::nullopt;
}

std::string fill_mode_problem(std::string_view name)
{
    std::string choices;
    // Three names join as "fill, fit or stretch": commas between them, "or" before the last.
    for (std::size_t mode = 0; mode < fill_mode_names.size(); ++mode) {
        if (mode > 0)
            choices += mode + 1 == fill_mode_names.size() ? " or " : ", ";
        choices += fill_mode_names[mode];
    }
    return "-m takes " + choices + ", not " + std::string(name);
}

BandOption parse_band_option(std::string_view text)
{
    // "none" gives empty rows and an empty problem, which means accepted with no band.
    if (text == "none")
        return {};
    if (const auto rows = band_rows(text))
        return {rows, {}};
    return {std::nullopt, band_problem(text)};
}

std::string settings_problem(const ConvertSettings &settings, bool layered)
{
    // Checks run in this order and the first failure is the message returned.
    if (!is_fill_mode(settings.mode))
        return fill_mode_problem(std::to_string(static_cast<int>(settings.mode)));
    if (settings.band && !is_band(*settings.band))
        return band_problem(std::to_string(settings.band->first) + "-" +
                            std::to_string(settings.band->last));
    if (layered && settings.band)
        return std::string(layer_with_band_problem);
    // The start colour matters only when something animates, a layer or a band.
    if ((layered || settings.band) && !palette_cycles(settings.start))
        return layered ? "start colour 0 animates nothing; a layer needs a start colour from 1 "
                         "to 255"
                       : "start colour 0 animates nothing; give -b none for a still picture";
    return {};
}

ConvertPlan plan_conversion(const ConvertSettings &settings, bool layered)
{
    ConvertPlan plan;
    const bool animated = layered || settings.band;
    // A still picture gets start 0 whatever settings.start holds.
    plan.start = animated ? settings.start : 0;
    plan.animated_entries = animated_entry_count(plan.start);
    plan.still_entries = palette_entries - plan.animated_entries;
    // A layer takes the band's place, so the plan carries no band when layered.
    plan.band = layered ? std::nullopt : settings.band;
    plan.layered = layered;
    plan.mode = settings.mode;
    plan.reversed = settings.reversed;
    plan.dither = settings.dither;
    // Set when nothing animates although the start would have cycled.
    plan.start_set_aside = !animated && palette_cycles(settings.start);
    return plan;
}
