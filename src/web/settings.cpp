// The conversion's settings read from text and checked, as the converter's
// command line reads and checks them.
#include "web/settings.h"

#include "picture/bitmap_layout.h"
#include "picture/colour_index.h"
#include "picture/palette_cycle.h"

#include <cstddef>
#include <variant>

// Takes a name's index as its FillMode, so fill_mode_names must follow FillMode's order. Names
// match exactly, with case counting.
std::optional<FillMode> fill_mode_named(std::string_view name)
{
    for (std::size_t i = 0; i < fill_mode_names.size(); ++i)
        if (fill_mode_names[i] == name)
            return static_cast<FillMode>(i);
    return std::nullopt;
}

BandOption parse_band_option(std::string_view text)
{
    BandOption option;
    // "none" returns an option with neither rows nor a problem, which is a still picture.
    if (text == "none")
        return option;
    // The text is split at its first dash. "-1-9" therefore has an empty first row and is refused,
    // and "380" with no dash is refused too.
    const std::size_t dash = text.find('-');
    if (dash != std::string_view::npos) {
        constexpr unsigned lowest_row = startup_height - 1;
        const auto first = parse_decimal(text.substr(0, dash), lowest_row);
        const auto last = parse_decimal(text.substr(dash + 1), lowest_row);
        const auto *const top = std::get_if<unsigned>(&first);
        const auto *const bottom = std::get_if<unsigned>(&last);
        if (top != nullptr && bottom != nullptr && *top <= *bottom) {
            option.rows = BandRows{static_cast<int>(*top), static_cast<int>(*bottom)};
            return option;
        }
    }
    option.problem = "-b takes rows FIRST-LAST from 0 to " + std::to_string(startup_height - 1) +
                     ", or none, not " + std::string(text);
    return option;
}

std::string settings_problem(const ConvertSettings &settings, bool layered)
{
    // The checks run in a fixed order: layer against band, then band rows, then start colour. The
    // first failing check gives the message.
    if (layered && settings.band)
        return "-a and -b do not go together: the layer takes the band's place";
    // Checks again rows that parse_band_option would already have refused, for settings built some
    // other way.
    if (settings.band && (settings.band->first < 0 || settings.band->first > settings.band->last ||
                          settings.band->last >= startup_height))
        return "-b takes rows FIRST-LAST from 0 to " + std::to_string(startup_height - 1) +
               ", or none, not " + std::to_string(settings.band->first) + "-" +
               std::to_string(settings.band->last);
    // A band or a layer needs a start colour that palette_cycles accepts. Without either, any
    // start passes.
    if ((layered || settings.band) && !palette_cycles(settings.start))
        return layered ? "start colour 0 animates nothing; a layer needs a start colour from 1 "
                         "to 255"
                       : "start colour 0 animates nothing; give -b none for a still picture";
    return "";
}
