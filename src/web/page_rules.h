// What the page shows of the programs' rules: their defaults, limits and
// choices, told to page.js once as JSON, so that the page keeps no copy.
#ifndef HUESPIN_WEB_PAGE_RULES_H
#define HUESPIN_WEB_PAGE_RULES_H

#include <cstddef>
#include <string>
#include <string_view>

// Stand-ins for the programs' own constants, which take their place: the
// converter's output name, huespin-preview's GIF delay in hundredths of a
// second, and the most that is read of a picture.
constexpr std::string_view page_logo_name = "LOGO.SYS";
constexpr unsigned page_gif_delay = 10;
// The module's memory holds a file this large beside what it makes of it.
constexpr std::size_t page_file_limit = std::size_t{1} << 30;

// The rules as one JSON object.
std::string page_rules_json();

// Why a file of size bytes named name is not read, as the converter says
// it; empty when it is read.
std::string file_size_problem(std::string_view name, double size);

#endif
