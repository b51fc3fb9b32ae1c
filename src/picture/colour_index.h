// The first animated colour as every program takes it from a command line,
// and the decimal numbers beneath it.
#ifndef HUESPIN_PICTURE_COLOUR_INDEX_H
#define HUESPIN_PICTURE_COLOUR_INDEX_H

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

constexpr std::uint8_t default_colour_index = 236;

// Why a number on the command line was refused.
enum class NumberRefusal {
    not_a_number, // empty, or holds something other than the ASCII digits 0 to 9
    too_large,    // above the largest value allowed
};

// The value of text, written in decimal with the ASCII digits 0 to 9 only,
// or why it is refused. Leading zeros are allowed; any number of digits is
// read without overflow.
std::variant<unsigned, NumberRefusal> parse_decimal(std::string_view text, unsigned largest);

// The colour index that text names, 0 to 255, or why it names none.
std::variant<std::uint8_t, NumberRefusal> parse_colour_argument(std::string_view text);

// The message for a refused colour argument, text being the argument as
// given: the text itself then " Was not correct.", or
// "Number must be less than 256!".
std::string colour_refusal_message(NumberRefusal refusal, std::string_view text);

#endif
