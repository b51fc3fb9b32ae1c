// What the web page asks of the programs' code, compiled to WebAssembly and
// run in the page's worker: open a file, check it as huespin-preview does,
// give its startup screen and the palette of each frame, set its byte 50
// as huespin does, convert a picture as huespin-convert does, and make the
// preview GIF. Bytes pass through the module's memory; the page itself
// computes nothing of this, and every setting it passes is checked here.
//
// One picture is open at a time. Each function returns 0 (or a size)
// when it worked; the text to show is then in page_text().
#include "convert/convert.h"
#include "convert/report.h"
#include "picture/colour_index.h"
#include "picture/palette_cycle.h"
#include "picture/startup_bitmap.h"
#include "picture/startup_screen.h"
#include "preview/check.h"
#include "preview/report.h"
#include "text/wording.h"
#include "web/page_rules.h"
#include "web/page_state.h"
#include "web/page_voice.h"

#include <emscripten.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>

extern "C" {

// The programs' defaults, limits and choices the page shows, as JSON.
EMSCRIPTEN_KEEPALIVE const char *page_rules()
{
    page().rules = page_rules_json();
    return page().rules.c_str();
}

// Whether a file of size bytes is read: 0, or 1 with why not.
EMSCRIPTEN_KEEPALIVE int page_refuses_size(const char *name, double size)
{
    page().text = file_size_problem(name, size);
    return page().text.empty() ? 0 : 1;
}

// A place for the page to copy size bytes of a file into.
EMSCRIPTEN_KEEPALIVE char *page_buffer(int size)
{
    page().buffer.assign(static_cast<std::size_t>(std::max(size, 0)), '\0');
    return page().buffer.data();
}

// The text to show.
EMSCRIPTEN_KEEPALIVE const char *page_text()
{
    return page().text.c_str();
}

EMSCRIPTEN_KEEPALIVE const char *page_output()
{
    return page().output.data();
}

// Tries the start colour text names on the startup picture opened, as
// huespin-preview LOGO.SYS COLOUR does: 0 and the report told again, or
// 1 with the page's words for why not.
EMSCRIPTEN_KEEPALIVE int page_set_start(const char *text)
{
    Page &state = page();
    if (state.shutdown) {
        state.text = std::string(still_takes_no_colour);
        return 1;
    }
    const auto parsed = start_colour_named(text);
    if (const auto *refusal = std::get_if<SettingRefusal>(&parsed)) {
        state.text = refusal->words;
        return 1;
    }
    state.start = *std::get_if<std::uint8_t>(&parsed);
    state.start_given = state.start;
    state.text = page_wording(check_startup_report());
    return 0;
}

// The start colour of the picture shown.
EMSCRIPTEN_KEEPALIVE int page_start()
{
    return page().start;
}

// How many frames one cycle of the shown picture has.
EMSCRIPTEN_KEEPALIVE int page_frames()
{
    return page().screen.empty() ? 0 : static_cast<int>(cycle_frames(page().start));
}

// The shown picture's palette entry at each of the screen's 640 x 480
// points; null when no startup picture is shown.
EMSCRIPTEN_KEEPALIVE const std::uint8_t *page_screen()
{
    return page().screen.empty() ? nullptr : page().screen.data();
}

// The 256 colours, RGBA, of frame number step of the cycle.
EMSCRIPTEN_KEEPALIVE const std::uint8_t *page_palette(int step)
{
    Page &state = page();
    const Palette palette =
        palette_at(state.bitmap.palette, state.start, static_cast<unsigned>(std::max(step, 0)));
    state.colours.clear();
    for (const Rgb &colour : palette)
        state.colours.insert(state.colours.end(), {colour.red, colour.green, colour.blue, 255});
    return state.colours.data();
}

// The shown picture with its byte 50 set to the start colour, as huespin
// writes it: returns its size, the bytes in page_output(), or -1 when no
// startup picture is shown.
EMSCRIPTEN_KEEPALIVE int page_patched()
{
    Page &state = page();
    if (state.screen.empty())
        return -1;
    state.output = state.shown;
    // A shutdown picture is given as it came.
    if (!state.shutdown)
        state.output[colour_index_offset] = static_cast<char>(state.start);
    return static_cast<int>(state.output.size());
}

// The preview GIF of the shown picture, as huespin-preview makes it:
// returns its size, the bytes in page_output(), or -1 when no startup
// picture is shown.
EMSCRIPTEN_KEEPALIVE int page_gif()
{
    Page &state = page();
    state.output.clear();
    if (state.screen.empty())
        return -1;
    StartupGif gif =
        startup_gif(check_startup_picture(state.name, state.shown, state.start), default_gif_delay);
    if (!gif.error.empty())
        return -1;
    state.output = std::move(gif.bytes);
    return static_cast<int>(state.output.size());
}
}
