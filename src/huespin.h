// The huespin command line: its arguments, and the one line each run prints.
#ifndef HUESPIN_HUESPIN_H
#define HUESPIN_HUESPIN_H

#include <cstdint>
#include <string_view>
#include <variant>

constexpr std::uint8_t default_colour_index = 236;

// Why a colour argument was refused; each has its own message.
enum class ColourRefusal {
    not_a_number, // empty, or holds something other than the ASCII digits 0 to 9
    too_large,    // 256 or more
};

// The colour index that text names, or why it names none.
std::variant<std::uint8_t, ColourRefusal> parse_colour_argument(std::string_view text);

// Runs huespin once: checks the arguments, patches the picture and prints
// what happened. The outcome is reported only in text.
void run_huespin(int argc, const char *const *argv);

#endif
