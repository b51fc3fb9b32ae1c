// The page's conversion: the animated layer taken, and the picture opened
// converted as huespin-convert converts it, with the settings the page's
// fields give, checked here and refused in the page's words.
#include "convert/file_rules.h"
#include "convert/report.h"
#include "convert/settings.h"
#include "picture/colour_index.h"
#include "text/wording.h"
#include "web/page_rules.h"
#include "web/page_state.h"
#include "web/page_voice.h"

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

// Converts the picture opened, as huespin-convert -c colour -m mode
// -b first-last does (-b none unless banded), or with the layer taken
// instead of -b: 0 when it worked, the startup picture then shown, 1 when
// the picture or layer could not be, the last picture shown kept, or 2
// when a setting is refused, why in page_text() and its field in
// page_refused_field(). The colour is given, for the report, when it is
// not the default the page starts from.
EMSCRIPTEN_KEEPALIVE int page_convert(const char *colour, const char *mode, int banded,
                                      const char *first, const char *last, int layered,
                                      int reversed, int dither)
{
    Page &state = page();
    state.status.clear();
    state.refused_field.clear();
    if (!state.scaled) {
        state.text = shown_name(state.name) + " is not a picture to convert\n";
        return static_cast<int>(ConvertAnswer::unreadable);
    }
    auto named = settings_from_fields({colour, mode, banded != 0, first, last, layered != 0});
    if (const auto *refusal = std::get_if<SettingRefusal>(&named)) {
        state.text = refusal->words;
        state.refused_field = refusal->field;
        return static_cast<int>(ConvertAnswer::settings_refused);
    }
    auto &settings = *std::get_if<ConvertSettings>(&named);
    settings.reversed = reversed != 0;
    settings.dither = dither != 0;
    scale_for(settings.mode, layered != 0);
    keep_original();
    const ConvertResult result =
        convert_scaled(*state.scaled, layered != 0 ? &*state.scaled_layer : nullptr, settings);
    if (result.status == ConvertStatus::settings_refused) {
        state.text = result.problem;
        state.refused_field = "animated";
        return static_cast<int>(ConvertAnswer::settings_refused);
    }
    if (result.status != ConvertStatus::converted) {
        const bool picture = result.status == ConvertStatus::picture_unreadable;
        const std::string &name = picture ? state.name : state.layer_name;
        state.text = unreadable_message(name, result.decoded) + "\n";
        state.status = result.decoded.status == DecodeStatus::damaged
                           ? shown_name(name) + " cannot be used: " + result.decoded.detail
                           : unreadable_message(name, result.decoded);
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
    state.text = page_wording(joined(report.head) + joined(report.tail));
    return static_cast<int>(ConvertAnswer::converted);
}

// Which field holds the setting refused last: start, mode, band or
// animated.
EMSCRIPTEN_KEEPALIVE const char *page_refused_field()
{
    return page().refused_field.c_str();
}
}
