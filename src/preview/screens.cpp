// Which screen a picture file is for, by its name.
#include "preview/screens.h"

#include <algorithm>

namespace
{

// The name's last part, upper case in ASCII, as Windows compares names.
std::string file_part(std::string_view name)
{
    // The colon counts as a separator as well as both slashes, so "C:LOGO.SYS" and "dir\logo.sys"
    // both yield their last part; with no separator the whole name is kept.
    const std::size_t slash = name.find_last_of("/\\:");
    std::string part(slash == std::string_view::npos ? name : name.substr(slash + 1));
    // Only the bytes a to z change, so bytes of non-ASCII UTF-8 characters pass through untouched.
    std::transform(part.begin(), part.end(), part.begin(), [](char c) {
        return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
    });
    return part;
}

} // namespace

PictureScreen picture_screen(std::string_view name)
{
    const std::string part = file_part(name);
    // Names are compared whole after upper-casing: "logow.sys" matches, but "LOGOW.SYS.bak" falls
    // through to startup.
    if (part == shutting_down_name)
        return PictureScreen::shutting_down;
    if (part == safe_to_turn_off_name)
        return PictureScreen::safe_to_turn_off;
    return PictureScreen::startup;
}

bool is_still_screen(PictureScreen screen)
{
    return screen != PictureScreen::startup;
}

std::string still_screen_line(PictureScreen screen)
{
    // Only shutting_down gets this line; every other value, startup included, gets the second.
    if (screen == PictureScreen::shutting_down)
        return "screen: the shutdown picture shown while Windows shuts down, a still picture; "
               "Windows ME does not show it";
    return "screen: the shutdown picture shown when it is safe to turn off the computer, a still "
           "picture";
}
