// The page's state in the module: the picture opened, the layer taken, the
// startup picture shown and the text to show, which every call of the
// page's C API reads and sets.
#ifndef HUESPIN_WEB_PAGE_STATE_H
#define HUESPIN_WEB_PAGE_STATE_H

#include "convert/convert.h"
#include "picture/startup_bitmap.h"
#include "preview/report.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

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
    bool shutdown = false; // the picture shown is a shutdown picture opened: it stands still
    std::optional<ScaledPicture> scaled; // the picture, scaled for the last mode used
    std::optional<ScaledPicture> scaled_layer;
    FillMode scaled_mode = FillMode::fill;
    StartupBitmap bitmap;
    std::vector<std::uint8_t> screen;   // the shown picture's entries, 640 x 480
    std::vector<std::uint8_t> colours;  // one frame's palette, RGBA
    std::string output;                 // the bytes of a download
    std::string text;                   // what to show: report lines, or why something failed
    std::string status;                 // the page's one line on what happened, when it has one
    std::string refused_field;          // the field whose setting was refused last
    std::vector<std::uint8_t> original; // the picture as it lands on the screen, RGBA
    std::string rules;
};

Page &page();

// The lines, each ended.
std::string joined(const ReportLines &lines);

// Shows the startup picture bytes hold, or nothing of one that Windows 95
// would not show.
void show(const std::string &bytes);

// The report of the startup picture opened as huespin-preview gives it,
// without the GIF's line.
std::string check_startup_report();

// Keeps the picture scaled as it lands on the screen, true colour, as the
// page's original; or none.
void keep_original();

// The mode named, or nullopt with the converter's message in page().text.
std::optional<FillMode> mode_named(const char *name);

#endif
