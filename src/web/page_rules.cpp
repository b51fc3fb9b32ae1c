// The rules page.js reads, written out from the constants the programs use.
#include "web/page_rules.h"

#include "convert/convert.h"
#include "convert/file_rules.h"
#include "convert/settings.h"
#include "picture/bitmap_layout.h"
#include "picture/colour_index.h"
#include "picture/startup_bitmap.h"
#include "picture/startup_screen.h"
#include "preview/check.h"
#include "text/wording.h"

#include <array>
#include <cstdint>

namespace
{

// Wraps text in double quotes as it stands; nothing inside is escaped.
std::string quoted(std::string_view text)
{
    return "\"" + std::string(text) + "\"";
}

// One JSON member, "name":value, where value is already JSON text: a number, a quoted string, an
// array or an object.
std::string field(std::string_view name, const std::string &value)
{
    return quoted(name) + ":" + value;
}

std::string number(std::uint64_t value)
{
    return std::to_string(value);
}

std::string mode_list()
{
    std::string list;
    // Names are listed in the order fill_mode_names holds them. A comma goes before every name but
    // the first.
    for (const std::string_view name : fill_mode_names)
        list += (list.empty() ? "" : ",") + quoted(name);
    return "[" + list + "]";
}

std::string kinds()
{
    // Gives page.js each Kind's number under a name, such as
    // {"startup":0,"other":1,"unreadable":2,"refused":3}, so that it can read page_open's answer
    // by name.
    const std::array names{
        field("startup", number(static_cast<unsigned>(Kind::startup_picture))),
        field("other", number(static_cast<unsigned>(Kind::other_picture))),
        field("unreadable", number(static_cast<unsigned>(Kind::unreadable))),
        field("refused", number(static_cast<unsigned>(Kind::refused))),
    };
    std::string object;
    for (const std::string &each : names)
        object += (object.empty() ? "{" : ",") + each;
    return object + "}";
}

// The GIF's name beside the startup picture's, as huespin-preview names it.
std::string gif_name()
{
    const std::string_view logo = default_logo_name;
    // The name is cut at its last dot, so LOGO.SYS gives LOGO.gif. A name with no dot has rfind
    // return npos, so it is kept whole and gains .gif.
    return std::string(logo.substr(0, logo.rfind('.'))) + ".gif";
}

} // namespace

std::string page_rules_json()
{
    // GIF delays count hundredths of a second, so frames per second is 100 / delay in whole
    // numbers. A delay of 8 gives 12, with the fraction dropped.
    constexpr unsigned centiseconds = 100;
    // A default-built ConvertSettings supplies the mode, reversed and dither that the converter
    // starts from.
    const ConvertSettings defaults;
    const std::array fields{
        field("screen_width", number(screen_width)),
        field("screen_height", number(screen_height)),
        field("start", number(default_colour_index)),
        field("largest_colour", number(UINT8_MAX)),
        field("palette_entries", number(palette_entries)),
        field("picture_width", number(startup_width)),
        field("picture_height", number(startup_height)),
        field("mode", quoted(fill_mode_names[static_cast<std::size_t>(defaults.mode)])),
        field("reversed", number(defaults.reversed ? 1 : 0)),
        field("dither", number(defaults.dither ? 1 : 0)),
        field("band_first", number(default_band_first)),
        field("band_last", number(default_band_last)),
        field("lowest_row", number(startup_height - 1)),
        field("modes", mode_list()),
        field("logo_name", quoted(default_logo_name)),
        field("gif_name", quoted(gif_name())),
        field("shutting_down_name", quoted(shutting_down_name)),
        field("safe_to_turn_off_name", quoted(safe_to_turn_off_name)),
        field("frames_per_second", number(centiseconds / default_gif_delay)),
        field("largest_file", number(largest_input_file)),
        field("kinds", kinds()),
        field("settings_refused", number(static_cast<unsigned>(ConvertAnswer::settings_refused))),
    };
    std::string json;
    for (const std::string &each : fields)
        json += (json.empty() ? "{" : ",") + each;
    return json + "}";
}

std::string file_size_problem(std::string_view name, double size)
{
    // The size comes as a double, as a JavaScript number is. A size equal to the limit is still
    // read, and the empty answer means read.
    if (size <= static_cast<double>(largest_input_file))
        return "";
    return too_large_to_read(shown_name(name));
}
