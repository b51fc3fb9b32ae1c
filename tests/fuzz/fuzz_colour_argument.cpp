// libFuzzer target: parse_colour_argument must agree, for any bytes, with a
// rule worked out a different way: after its leading zeros, an all-digit
// argument names a colour when what is left is at most "255".
#include "picture/colour_index.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>

namespace
{

std::variant<std::uint8_t, NumberRefusal> expected_for(std::string_view text)
{
    if (text.empty() || text.find_first_not_of("0123456789") != std::string_view::npos)
        return NumberRefusal::not_a_number;
    const std::string_view significant =
        text.substr(std::min(text.find_first_not_of('0'), text.size()));
    if (significant.size() > 3 || (significant.size() == 3 && significant > "255"))
        return NumberRefusal::too_large;
    unsigned value = 0;
    for (const char digit : significant)
        value = value * 10 + static_cast<unsigned>(digit - '0');
    return static_cast<std::uint8_t>(value);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    // NOLINTNEXTLINE(cppcoreguidelines-pro-type-reinterpret-cast): libFuzzer hands over raw bytes.
    const std::string_view text(reinterpret_cast<const char *>(data), size);
    if (parse_colour_argument(text) != expected_for(text))
        std::abort();
    return 0;
}
