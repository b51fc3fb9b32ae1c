// The page's state in the module, and the steps its calls share.
#include "web/page_state.h"

#include "convert/settings.h"
#include "picture/startup_screen.h"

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
