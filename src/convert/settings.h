// The conversion's settings: what each means, how the command line and the
// web page name them, which are refused and with what message, and the
// plan that the conversion's steps read once they are known to be good.
#ifndef HUESPIN_CONVERT_SETTINGS_H
#define HUESPIN_CONVERT_SETTINGS_H

#include "convert/placement.h"
#include "picture/bitmap_layout.h"
#include "picture/colour_index.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

constexpr int default_band_first = 380;
constexpr int default_band_last = startup_height - 1;

struct BandRows {
    int first = default_band_first; // 0 to 399, counted from the top
    int last = default_band_last;   // first to 399
};

struct ConvertSettings {
    std::uint8_t start = default_colour_index; // the first animated colour, S, 1 to 255
    FillMode mode = FillMode::fill;
    std::optional<BandRows> band = BandRows{}; // none: no band; none with a layer
    bool reversed = false; // the animated entries laid right to left (or in reverse order)
    bool dither = true;    // the still part diffuses its error
};

// Fill modes by name, in FillMode's order.
constexpr std::array<std::string_view, 3> fill_mode_names{"fill", "fit", "stretch"};

std::optional<FillMode> fill_mode_named(std::string_view name);

// "-m takes fill, fit or stretch, not NAME".
std::string fill_mode_problem(std::string_view name);

// -b's text: FIRST-LAST or none. problem is empty when accepted (rows then
// empty for none), else the command line's whole message after
// "huespin-convert: ".
struct BandOption {
    std::optional<BandRows> rows;
    std::string problem;
};

BandOption parse_band_option(std::string_view text);

constexpr std::string_view layer_with_band_problem =
    "-a and -b do not go together: the layer takes the band's place";

// Empty when settings can be converted (layered: a layer takes the band's
// place, and settings.band must then be none), else the command line's
// message.
std::string settings_problem(const ConvertSettings &settings, bool layered);

// What the conversion makes, decided once from settings that
// settings_problem accepts; every step and the report read it.
struct ConvertPlan {
    std::uint8_t start = 0;                      // byte 50: 0 for a still picture
    std::size_t still_entries = palette_entries; // entries 0 to start - 1, or all 256
    std::size_t animated_entries = 0;            // entries start to 255
    std::optional<BandRows> band;                // the rainbow band's rows, if one is drawn
    bool layered = false;                        // the layer is the animated part
    FillMode mode = FillMode::fill;
    bool reversed = false;
    bool dither = true;
    // A start colour that would animate, not used as nothing is animated.
    bool start_set_aside = false;
};

ConvertPlan plan_conversion(const ConvertSettings &settings, bool layered);

#endif
