// Small pieces of the programs' reports, worded alike everywhere.
#ifndef HUESPIN_TEXT_WORDING_H
#define HUESPIN_TEXT_WORDING_H

#include <cstdint>
#include <string>
#include <string_view>

// "1 frame", "20 frames".
std::string counted(std::uint64_t count, const std::string &thing);

// "320 x 400".
std::string dimensions(std::int64_t width, std::int64_t height);

// A file's name as every report and message shows it: each control
// character (a line break, an escape, DEL, a C1 control) and each byte
// that is not part of a UTF-8 character is written as \xNN, a tab, line
// feed or carriage return as \t, \n or \r, so that no name can break a
// line or speak to the terminal. Other names are shown as they are.
std::string shown_name(std::string_view name);

#endif
