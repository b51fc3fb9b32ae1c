// The screens Windows shows a picture on, told apart by the picture's
// file name: LOGO.SYS while it starts, LOGOW.SYS and LOGOS.SYS, still
// pictures, as it shuts down.
#ifndef HUESPIN_PREVIEW_SCREENS_H
#define HUESPIN_PREVIEW_SCREENS_H

#include <string>
#include <string_view>

enum class PictureScreen {
    startup,          // LOGO.SYS, or any other name
    shutting_down,    // LOGOW.SYS
    safe_to_turn_off, // LOGOS.SYS
};

// The shutdown pictures' file names, as Windows names them.
constexpr std::string_view shutting_down_name = "LOGOW.SYS";
constexpr std::string_view safe_to_turn_off_name = "LOGOS.SYS";

// The screen of the file named name, in any folder (/ or \ between
// names) and in any case.
PictureScreen picture_screen(std::string_view name);

bool is_still_screen(PictureScreen screen);

// "screen: ...": which shutdown screen shows the picture, and that it
// stands still there.
std::string still_screen_line(PictureScreen screen);

// Why a shutdown picture takes no start colour, in the words of every
// program and the page.
constexpr std::string_view still_takes_no_colour =
    "a shutdown picture is shown still, so it takes no start colour";

#endif
