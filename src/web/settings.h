// The conversion's settings as text names them, and whether they can be
// converted, with the converter's own messages. A stand-in with the same
// names as convert/settings.h, which takes its place.
#ifndef HUESPIN_WEB_SETTINGS_H
#define HUESPIN_WEB_SETTINGS_H

#include "convert/convert.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>

// Fill modes by name, in FillMode's order.
constexpr std::array<std::string_view, 3> fill_mode_names{"fill", "fit", "stretch"};

std::optional<FillMode> fill_mode_named(std::string_view name);

// -b's text: FIRST-LAST or none. problem is empty when accepted (rows then
// empty for none), else the command line's whole message after
// "huespin-convert: ".
struct BandOption {
    std::optional<BandRows> rows;
    std::string problem;
};

BandOption parse_band_option(std::string_view text);

// Empty when settings can be converted (layered: a layer takes the band's
// place), else the command line's message.
std::string settings_problem(const ConvertSettings &settings, bool layered);

#endif
