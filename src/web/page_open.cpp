// Opening a picture on the page: a file the person gives, the project's
// own sample, or its drawn photograph. A startup or shutdown picture is
// checked as huespin-preview checks it; any other picture is laid onto
// the screen as the converter lays it, ready to convert.
#include "convert/convert.h"
#include "convert/file_rules.h"
#include "convert/report.h"
#include "picture/colour_index.h"
#include "preview/report.h"
#include "preview/screens.h"
#include "sample/example_photo.h"
#include "sample/sample_picture.h"
#include "text/wording.h"
#include "web/page_rules.h"
#include "web/page_state.h"
#include "web/page_voice.h"

#include <emscripten.h>

#include <optional>
#include <string>

namespace
{

// The page's one line on a picture that cannot be opened: the core's
// reason, naming the file.
std::string unopened_status(const std::string &name, const DecodeResult &decoded)
{
    if (decoded.status == DecodeStatus::damaged)
        return shown_name(name) + " cannot be opened: " + decoded.detail;
    return unreadable_message(name, decoded);
}

// Opens bytes, the file named name, a picture to convert laid as mode
// lays it; start, if given, set as huespin would set it.
Kind open_picture(std::string name, std::string bytes, FillMode mode,
                  std::optional<std::uint8_t> start)
{
    Page &state = page();
    Page opening;
    opening.opened = std::move(bytes);
    // The layer chosen stays for the next picture, as the page's settings do.
    opening.layer = std::move(state.layer);
    opening.layer_name = std::move(state.layer_name);
    state = std::move(opening);
    state.name = std::move(name);
    show(state.opened);
    if (state.bitmap.problems.empty()) {
        // A shutdown picture stands still, whatever its byte 50 says.
        state.shutdown = is_still_screen(picture_screen(state.name));
        state.start = state.shutdown ? 0 : *start_colour(start, state.bitmap);
        state.start_given = state.shutdown ? std::nullopt : start;
        state.text = page_wording(check_startup_report());
        return Kind::startup_picture;
    }
    state.scaled = scale_picture(state.opened, mode, false);
    state.scaled_mode = mode;
    if (state.scaled->decoded.status == DecodeStatus::decoded) {
        state.text.clear();
        keep_original();
        return Kind::other_picture;
    }
    // Neither: why it cannot be converted first, then what huespin-preview
    // would say of it.
    state.status = unopened_status(state.name, state.scaled->decoded);
    state.text = unreadable_message(state.name, state.scaled->decoded) + "\n" +
                 page_wording(check_startup_report());
    state.scaled.reset();
    return Kind::unreadable;
}

int opened(const char *mode_name, std::string name, std::string bytes,
           std::optional<std::uint8_t> start)
{
    const auto mode = mode_named(mode_name);
    if (!mode)
        return static_cast<int>(Kind::refused);
    return static_cast<int>(open_picture(std::move(name), std::move(bytes), *mode, start));
}

} // namespace

extern "C" {

// Opens the file in the buffer, named name, a picture to convert being
// scaled as the mode named lays it: returns its Kind.
EMSCRIPTEN_KEEPALIVE int page_open(const char *name, const char *mode_name)
{
    return opened(mode_name, name, std::move(page().buffer), std::nullopt);
}

// Opens the project's sample as huespin patches it: already animating at
// the default start colour.
EMSCRIPTEN_KEEPALIVE int page_open_sample(const char *mode_name)
{
    return opened(mode_name, std::string(default_logo_name), sample_picture(),
                  default_colour_index);
}

// Opens the project's drawn photograph, a picture to convert.
EMSCRIPTEN_KEEPALIVE int page_open_photograph(const char *mode_name)
{
    return opened(mode_name, std::string(example_photo_name), example_photo(), std::nullopt);
}

// The name of the picture opened.
EMSCRIPTEN_KEEPALIVE const char *page_name()
{
    return page().name.c_str();
}

// 1 when the picture opened is a shutdown picture, shown still.
EMSCRIPTEN_KEEPALIVE int page_shutdown()
{
    return page().shutdown ? 1 : 0;
}

// The page's one line on what happened, empty when the page words it.
EMSCRIPTEN_KEEPALIVE const char *page_status()
{
    return page().status.c_str();
}

// The picture to convert as it lands on the screen, RGBA, row by row, the
// startup picture's size; null for none.
EMSCRIPTEN_KEEPALIVE const std::uint8_t *page_original()
{
    return page().original.empty() ? nullptr : page().original.data();
}
}
