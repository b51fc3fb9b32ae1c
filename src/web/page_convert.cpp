// The page's conversion: the animated layer taken, and the picture opened
// converted as huespin-convert converts it, with settings the page names
// as the command line does and this checks as the command line does.
#include "convert/file_rules.h"
#include "convert/report.h"
#include "convert/settings.h"
#include "picture/colour_index.h"
#include "text/wording.h"
#include "web/page_rules.h"
#include "web/page_state.h"

#include <emscripten.h>

#include <optional>
#include <string>
#include <variant>

namespace
{

// The picture and the layer, scaled for mode, each decoded only when it
// was not yet scaled so.
void scale_for(FillMode mode, bool with_layer)
{
    Page &state = page();
    if (state.scaled_mode != mode) {
        state.scaled = scale_picture(state.opened, mode, false);
        state.scaled_layer.reset();
        state.scaled_mode = mode;
    }
    if (with_layer && !state.scaled_layer)
        state.scaled_layer = scale_picture(state.layer, mode, true);
}

// The settings text names, or why they cannot be converted, in page_text().
std::optional<ConvertSettings> settings_named(const char *colour, const char *mode,
                                              const char *band, bool layered)
{
    Page &state = page();
    ConvertSettings settings;
    const auto parsed = parse_colour_argument(colour);
    if (const auto *refusal = std::get_if<NumberRefusal>(&parsed)) {
        state.text = colour_refusal_message(*refusal, colour) + "\n";
        return std::nullopt;
    }
    settings.start = *std::get_if<std::uint8_t>(&parsed);
    const auto fill = mode_named(mode);
    if (!fill)
        return std::nullopt;
    settings.mode = *fill;
    BandOption rows = parse_band_option(band);
    settings.band = rows.rows;
    if (rows.problem.empty())
        rows.problem = settings_problem(settings, layered);
    if (!rows.problem.empty()) {
        state.text = rows.problem + "\n";
        return std::nullopt;
    }
    return settings;
}

} // namespace

extern "C" {

// Takes the file in the buffer as the animated layer, kept for every
// conversion that asks for a layer until another is taken.
EMSCRIPTEN_KEEPALIVE void page_set_layer(const char *name)
{
    Page &state = page();
    state.layer = std::move(state.buffer);
    state.layer_name = name;
    state.scaled_layer.reset();
}

// Converts the picture opened, as huespin-convert -c colour -m mode -b band
// does, or with the layer taken instead of -b: 0 when it worked, the
// startup picture then shown, 1 when the picture or layer could not be,
// or 2 when the settings cannot be converted, why in page_text(). The
// colour is given, for the report, when it is not the default the page
// starts from.
EMSCRIPTEN_KEEPALIVE int page_convert(const char *colour, const char *mode, const char *band,
                                      int layered, int reversed, int dither)
{
    Page &state = page();
    if (!state.scaled) {
        state.text = shown_name(state.name) + " is not a picture to convert\n";
        return static_cast<int>(ConvertAnswer::unreadable);
    }
    auto settings = settings_named(colour, mode, band, layered != 0);
    if (!settings)
        return static_cast<int>(ConvertAnswer::settings_refused);
    settings->reversed = reversed != 0;
    settings->dither = dither != 0;
    scale_for(settings->mode, layered != 0);
    const ConvertResult result =
        convert_scaled(*state.scaled, layered != 0 ? &*state.scaled_layer : nullptr, *settings);
    if (result.status == ConvertStatus::settings_refused) {
        state.text = result.problem + "\n";
        return static_cast<int>(ConvertAnswer::settings_refused);
    }
    if (result.status != ConvertStatus::converted) {
        const bool picture = result.status == ConvertStatus::picture_unreadable;
        state.text = unreadable_message(picture ? state.name : state.layer_name, result.decoded);
        show(std::string());
        return static_cast<int>(ConvertAnswer::unreadable);
    }
    const Conversion &conversion = result.conversion;
    show(conversion.bytes);
    state.start = conversion.start;
    const std::optional<std::string> given =
        std::string_view(colour) == std::to_string(default_colour_index)
            ? std::nullopt
            : std::optional<std::string>(colour);
    const ConversionReport report = conversion_report(
        {state.name, state.layer_name}, std::string(default_logo_name), conversion, given);
    state.text = joined(report.head) + joined(report.tail);
    return static_cast<int>(ConvertAnswer::converted);
}
}
