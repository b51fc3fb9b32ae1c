// The colour argument's rules: digits first, then range.
#include "picture/colour_index.h"

#include <algorithm>

namespace
{

bool is_ascii_digit(char c)
{
    return c >= '0' && c <= '9';
}

} // namespace

std::variant<unsigned, NumberRefusal> parse_decimal(std::string_view text, unsigned largest)
{
    // Every character is checked before any value is built, so "9x" is not_a_number even though 9
    // would fit.
    if (text.empty() || !std::all_of(text.begin(), text.end(), is_ascii_digit))
        return NumberRefusal::not_a_number;
    // Stop as soon as the value passes largest, so no number of digits can overflow.
    std::uint64_t value = 0;
    for (const char digit : text) {
        value = value * 10 + static_cast<unsigned>(digit - '0');
        // With largest 255, "256" reaches 25, then 256, and is refused at its third digit; "0255"
        // reads as 255.
        if (value > largest)
            return NumberRefusal::too_large;
    }
    return static_cast<unsigned>(value);
}

std::variant<std::uint8_t, NumberRefusal> parse_colour_argument(std::string_view text)
{
    const auto parsed = parse_decimal(text, 255);
    if (const auto *refusal = std::get_if<NumberRefusal>(&parsed))
        return *refusal;
    // The value is at most 255 here, so the cast to a byte keeps it whole.
    return static_cast<std::uint8_t>(*std::get_if<unsigned>(&parsed));
}

std::string colour_refusal_message(NumberRefusal refusal, std::string_view text)
{
    switch (refusal) {
    case NumberRefusal::not_a_number:
        return std::string(text) + " Was not correct.";
    case NumberRefusal::too_large:
        break;
    }
    // Reached for too_large; unlike the other message, it leaves the argument out.
    return "Number must be less than 256!";
}
