// What the page shows of the programs' rules: their defaults, limits and
// choices, told to page.js once as JSON, so that the page keeps no copy.
#ifndef HUESPIN_WEB_PAGE_RULES_H
#define HUESPIN_WEB_PAGE_RULES_H

#include <cstddef>
#include <string>
#include <string_view>

// The rules as one JSON object.
std::string page_rules_json();

// Why a file of size bytes named name is not read, as the converter says
// it; empty when it is read.
std::string file_size_problem(std::string_view name, double size);

#endif
