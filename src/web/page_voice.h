// The page's own words: what it says of a setting it refuses, naming the
// value refused, and the report's lines that speak of the command line,
// told as the page means them. The refusals are built from the core's
// kinds and limits, so that no limit is typed twice.
#ifndef HUESPIN_WEB_PAGE_VOICE_H
#define HUESPIN_WEB_PAGE_VOICE_H

#include "convert/settings.h"

#include <string>
#include <string_view>
#include <variant>

// A setting the page refuses: which field holds it (start, mode, band or
// animated, as the page names them) and what to tell the person.
struct SettingRefusal {
    std::string field;
    std::string words;
};

// The start colour text names, 0 to 255, or the page's words for why not,
// which ask for lowest to 255.
std::variant<std::uint8_t, SettingRefusal> start_colour_named(std::string_view text,
                                                              unsigned lowest = 0);

// The settings as the page's fields give them, or the first one refused.
// banded: the band is the animated part, its rows first and last;
// layered: a picture of the person's own is.
struct PageFields {
    std::string_view colour;
    std::string_view mode;
    bool banded = true;
    std::string_view first;
    std::string_view last;
    bool layered = false;
};
std::variant<ConvertSettings, SettingRefusal> settings_from_fields(const PageFields &fields);

// report with its lines that name the command line said as the page means
// them; every other line as it is.
std::string page_wording(std::string report);

#endif
