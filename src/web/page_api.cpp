// What the web page asks of the programs' code, compiled to WebAssembly:
// open a file, check it as huespin-preview does, play its startup screen
// frame by frame, set its byte 50 as huespin does, convert a picture as
// huespin-convert does, and make the preview GIF. Bytes pass through the
// module's memory; the page itself computes nothing of this.
//
// One picture is open at a time. Each function returns 0 (or a size)
// when it worked; the text to show is then in page_text().
#include "convert/convert.h"
#include "convert/report.h"
#include "picture/colour_index.h"
#include "picture/palette_cycle.h"
#include "picture/startup_bitmap.h"
#include "picture/startup_screen.h"
#include "preview/animation.h"
#include "preview/gif_writer.h"
#include "preview/report.h"
#include "text/wording.h"

#include <emscripten.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace
{

// What the page opened, and what it shows.
struct Page {
    std::string buffer; // where the page copies a file's bytes before handing them over
    std::string name;
    std::string opened; // the file as opened
    std::string layer;  // the animated layer's file, if one was given
    std::string layer_name;
    std::string shown; // the startup picture on the screen: the one opened or made
    std::uint8_t start = 0;
    std::optional<std::uint8_t> start_given;
    std::optional<ScaledPicture> scaled; // the picture, scaled for the last mode used
    std::optional<ScaledPicture> scaled_layer;
    std::optional<FillMode> scaled_mode;
    StartupBitmap bitmap;
    std::vector<std::uint8_t> screen; // the shown picture's entries, 640 x 480
    std::vector<std::uint8_t> frame;  // one frame, RGBA
    std::string output;               // the bytes of a download
    std::string text;                 // what to show: report lines, or why something failed
};

Page &page()
{
    static Page state;
    return state;
}

// What an opened file turned out to be.
enum class Kind {
    startup_picture = 0, // Windows 95 shows it: check it, play it, patch it
    other_picture = 1,   // a PNG, JPEG, GIF or BMP to convert
    unreadable = 2,      // neither: its problems are told
};

std::string joined(const ReportLines &lines)
{
    std::string text;
    for (const std::string &line : lines)
        text += line + "\n";
    return text;
}

// The picture to show, read again, and its screen; nothing is shown of
// one that Windows 95 would not show, whose bytes are not kept either.
void show(const std::string &bytes)
{
    Page &state = page();
    state.bitmap = read_startup_bitmap(bytes);
    if (state.bitmap.problems.empty()) {
        state.shown = bytes;
        state.screen = screen_pixels(state.bitmap.pixels);
    } else {
        state.shown.clear();
        state.screen.clear();
    }
}

// The report of a startup picture as huespin-preview gives it, without
// the GIF's line.
std::string check_report()
{
    const Page &state = page();
    ReportLines lines = picture_lines(state.name, state.bitmap);
    const auto start = start_colour(state.start_given, state.bitmap);
    if (start) {
        const ReportLines more = start_lines(state.bitmap, *start, state.start_given.has_value());
        lines.insert(lines.end(), more.begin(), more.end());
    }
    const ReportLines problems = problem_lines(state.bitmap);
    lines.insert(lines.end(), problems.begin(), problems.end());
    if (state.bitmap.problems.empty()) {
        const ReportLines warnings = warning_lines(state.bitmap, *start);
        lines.insert(lines.end(), warnings.begin(), warnings.end());
    }
    return joined(lines);
}

} // namespace

extern "C" {

// A place for the page to copy size bytes of a file into.
EMSCRIPTEN_KEEPALIVE char *page_buffer(int size)
{
    page().buffer.assign(static_cast<std::size_t>(size), '\0');
    return page().buffer.data();
}

// What the text to show is, and how long.
EMSCRIPTEN_KEEPALIVE const char *page_text()
{
    return page().text.c_str();
}

EMSCRIPTEN_KEEPALIVE const char *page_output()
{
    return page().output.data();
}

// Opens the file in the buffer, named name: returns its Kind.
EMSCRIPTEN_KEEPALIVE int page_open(const char *name)
{
    Page &state = page();
    Page opening;
    opening.opened = std::move(state.buffer);
    // The layer chosen stays for the next picture, as the page's settings do.
    opening.layer = std::move(state.layer);
    opening.layer_name = std::move(state.layer_name);
    state = std::move(opening);
    state.name = name;
    show(state.opened);
    if (state.bitmap.problems.empty()) {
        state.start = *start_colour(std::nullopt, state.bitmap);
        state.text = check_report();
        return static_cast<int>(Kind::startup_picture);
    }
    state.scaled = scale_picture(state.opened, FillMode::fill, false);
    state.scaled_mode = FillMode::fill;
    if (state.scaled->decoded.status == DecodeStatus::decoded) {
        state.text.clear();
        return static_cast<int>(Kind::other_picture);
    }
    // Neither: what huespin-preview would say of it, and why it cannot be
    // converted.
    state.text = check_report() + unreadable_message(state.name, state.scaled->decoded) + "\n";
    state.scaled.reset();
    return static_cast<int>(Kind::unreadable);
}

// The colour that text names, as huespin takes it: 0 to 255, or -1 with
// huespin's message in page_text().
EMSCRIPTEN_KEEPALIVE int page_colour(const char *text)
{
    const auto parsed = parse_colour_argument(text);
    if (const auto *refusal = std::get_if<NumberRefusal>(&parsed)) {
        page().text = colour_refusal_message(*refusal, text);
        return -1;
    }
    return *std::get_if<std::uint8_t>(&parsed);
}

// Tries the start colour on the startup picture opened, as
// huespin-preview LOGO.SYS COLOUR does; the report is told again.
EMSCRIPTEN_KEEPALIVE void page_set_start(int colour)
{
    Page &state = page();
    state.start = static_cast<std::uint8_t>(colour);
    state.start_given = state.start;
    state.text = check_report();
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

// Frame number step of the cycle, 640 x 480 RGBA pixels; null when no
// startup picture is shown.
EMSCRIPTEN_KEEPALIVE const std::uint8_t *page_frame(int step)
{
    Page &state = page();
    if (state.screen.empty())
        return nullptr;
    const Palette palette =
        palette_at(state.bitmap.palette, state.start, static_cast<unsigned>(step));
    state.frame.resize(state.screen.size() * 4);
    for (std::size_t i = 0; i < state.screen.size(); ++i) {
        const Rgb &colour = palette[state.screen[i]];
        state.frame[4 * i] = colour.red;
        state.frame[4 * i + 1] = colour.green;
        state.frame[4 * i + 2] = colour.blue;
        state.frame[4 * i + 3] = 255;
    }
    return state.frame.data();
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
    state.output[colour_index_offset] = static_cast<char>(state.start);
    return static_cast<int>(state.output.size());
}

// Takes the file in the buffer as the animated layer, kept for every
// conversion that asks for a layer until another is taken.
EMSCRIPTEN_KEEPALIVE void page_set_layer(const char *name)
{
    Page &state = page();
    state.layer = std::move(state.buffer);
    state.layer_name = name;
    state.scaled_layer.reset();
}

// Converts the picture opened, as huespin-convert does with these
// settings (band_first -1: no band; layered: the layer taken instead;
// colour_given the start colour as typed, or empty when it is the
// default): 0 when it worked, the startup picture then shown, or 1 with
// why not. Only a picture to convert is converted.
EMSCRIPTEN_KEEPALIVE int page_convert(int start, int mode, int band_first, int band_last,
                                      int layered, int reversed, int dither,
                                      const char *colour_given)
{
    Page &state = page();
    if (!state.scaled) {
        state.text = shown_name(state.name) + " is not a picture to convert\n";
        return 1;
    }
    ConvertSettings settings;
    settings.start = static_cast<std::uint8_t>(start);
    settings.mode = static_cast<FillMode>(mode);
    settings.reversed = reversed != 0;
    settings.dither = dither != 0;
    if (band_first < 0)
        settings.band.reset();
    else
        settings.band = BandRows{band_first, band_last};
    if (state.scaled_mode != settings.mode) {
        state.scaled = scale_picture(state.opened, settings.mode, false);
        state.scaled_layer.reset();
        state.scaled_mode = settings.mode;
    }
    const bool with_layer = layered != 0;
    if (with_layer && !state.scaled_layer)
        state.scaled_layer = scale_picture(state.layer, settings.mode, true);
    const ConvertResult result =
        convert_scaled(*state.scaled, with_layer ? &*state.scaled_layer : nullptr, settings);
    if (result.status != ConvertStatus::converted) {
        const bool picture = result.status == ConvertStatus::picture_unreadable;
        state.text = unreadable_message(picture ? state.name : state.layer_name, result.decoded);
        show(std::string());
        return 1;
    }
    const Conversion &conversion = result.conversion;
    show(conversion.bytes);
    state.start = conversion.start;
    ReportLines lines = conversion_lines({state.name, state.layer_name}, settings, conversion);
    lines.push_back(logo_line("LOGO.SYS", conversion));
    const std::optional<std::string> given =
        *colour_given == '\0' ? std::nullopt : std::optional<std::string>(colour_given);
    const ReportLines warnings = conversion_warnings(settings, conversion, given);
    lines.insert(lines.end(), warnings.begin(), warnings.end());
    state.text = joined(lines);
    return 0;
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
    constexpr unsigned delay = 10;
    const GifWritten written =
        write_gif(prepare_animation(state.bitmap.palette, state.bitmap.pixels, state.start), delay,
                  [&state](std::string_view bytes) {
                      state.output.append(bytes);
                      return true;
                  });
    return written.error.empty() ? static_cast<int>(state.output.size()) : -1;
}
}
