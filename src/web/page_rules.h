// What the page shows of the programs' rules: their defaults, limits and
// choices, told to page.js once as JSON, so that the page keeps no copy.
#ifndef HUESPIN_WEB_PAGE_RULES_H
#define HUESPIN_WEB_PAGE_RULES_H

#include <cstddef>
#include <string>
#include <string_view>

// What page_open answers of a file: what it turned out to be.
enum class Kind {
    startup_picture = 0, // Windows 95 shows it: check it, play it, patch it
    other_picture = 1,   // a PNG, JPEG, GIF or BMP to convert
    unreadable = 2,      // neither: its problems are told
    refused = 3,         // not opened: the mode named is none
};

// What page_convert answers: converted, the picture or layer unreadable,
// or the settings refused.
enum class ConvertAnswer { converted = 0, unreadable = 1, settings_refused = 2 };

// The rules as one JSON object.
std::string page_rules_json();

// Why a file of size bytes named name is not read, as the converter says
// it; empty when it is read.
std::string file_size_problem(std::string_view name, double size);

#endif
