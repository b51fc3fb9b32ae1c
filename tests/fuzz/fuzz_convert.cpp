// libFuzzer target: convert_picture takes any settings and any bytes, as
// a picture and as a layer, without a crash, and keeps its promises:
// settings that settings_problem refuses come back refused with its
// message, and a conversion makes a whole startup picture whose byte 50
// is the plan's start colour.
#include "convert/convert.h"
#include "convert/settings.h"
#include "picture/bitmap_layout.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string_view>

namespace
{

// The settings come first in the input, as raw bytes, so that every value
// an int or a byte can hold is tried, not only those the command line
// makes.
struct RawSettings {
    std::uint8_t start;
    std::uint8_t flags; // band, layered, reversed, dither
    std::int32_t mode;
    std::int32_t band_first;
    std::int32_t band_last;
    std::uint32_t layer_size; // how many of the bytes that follow are the layer
};

ConvertSettings settings_of(const RawSettings &raw)
{
    ConvertSettings settings;
    settings.start = raw.start;
    settings.mode = static_cast<FillMode>(raw.mode);
    if ((raw.flags & 1U) != 0)
        settings.band = BandRows{raw.band_first, raw.band_last};
    else
        settings.band.reset();
    settings.reversed = (raw.flags & 4U) != 0;
    settings.dither = (raw.flags & 8U) != 0;
    return settings;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    RawSettings raw{};
    if (size < sizeof raw)
        return 0;
    std::memcpy(&raw, data, sizeof raw);
    // NOLINTNEXTLINE(cppcoreguidelines-pro-type-reinterpret-cast): libFuzzer hands over raw bytes.
    const std::string_view rest(reinterpret_cast<const char *>(data) + sizeof raw,
                                size - sizeof raw);
    const bool layered = (raw.flags & 2U) != 0;
    const std::size_t layer_size = layered ? raw.layer_size % (rest.size() + 1) : 0;
    const std::string_view picture = rest.substr(layer_size);
    const std::optional<std::string_view> layer =
        layered ? std::optional<std::string_view>(rest.substr(0, layer_size)) : std::nullopt;

    const ConvertSettings settings = settings_of(raw);
    const std::string problem = settings_problem(settings, layered);
    const ConvertResult result = convert_picture(picture, layer, settings);
    if (!problem.empty()) {
        if (result.status != ConvertStatus::settings_refused || result.problem != problem)
            std::abort();
        return 0;
    }
    if (result.status == ConvertStatus::settings_refused)
        std::abort();
    if (result.status != ConvertStatus::converted)
        return 0;
    const std::string &bytes = result.conversion.bytes;
    if (bytes.size() != startup_pixels_start + startup_pixel_count ||
        static_cast<std::uint8_t>(bytes[bi_clr_important.offset]) != result.conversion.plan.start)
        std::abort();
    return 0;
}
