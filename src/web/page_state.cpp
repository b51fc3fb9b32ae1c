// The page's state in the module, and the steps its calls share.
#include "web/page_state.h"

#include "convert/scale.h"
#include "convert/settings.h"
#include "picture/bitmap_layout.h"
#include "picture/startup_screen.h"
#include "preview/check.h"

#include <cmath>

Page &page()
{
    static Page state;
    return state;
}

std::string joined(const ReportLines &lines)
{
    std::string text;
    for (const std::string &line : lines)
        text += line + "\n";
    return text;
}

// The picture is read again for its screen; the bytes of one that
// Windows 95 would not show are not kept.
void show(const std::string &bytes)
{
    Page &state = page();
    state.bitmap = read_startup_bitmap(bytes);
    state.shutdown = false;
    if (state.bitmap.problems.empty()) {
        state.shown = bytes;
        state.screen = screen_pixels(state.bitmap.pixels);
    } else {
        state.shown.clear();
        state.screen.clear();
    }
}

std::optional<FillMode> mode_named(const char *name)
{
    const auto mode = fill_mode_named(name);
    if (!mode)
        page().text = fill_mode_problem(name) + "\n";
    return mode;
}

std::string check_startup_report()
{
    const Page &state = page();
    const StartupCheck check = check_picture(state.name, state.opened, state.start_given);
    return joined(check.head) + joined(check.tail);
}

// Each pixel laid over black, as the conversion takes it, before any
// colour is reduced.
void keep_original()
{
    Page &state = page();
    state.original.clear();
    if (!state.scaled || state.scaled->colours.pixels.size() != startup_pixel_count)
        return;
    const auto channel = [](double value) { return static_cast<std::uint8_t>(std::lround(value)); };
    state.original.reserve(startup_pixel_count * 4);
    for (const LinearPixel &pixel : state.scaled->colours.pixels) {
        const Colour shown = over_black(pixel);
        state.original.insert(state.original.end(),
                              {channel(shown.red), channel(shown.green), channel(shown.blue), 255});
    }
}
