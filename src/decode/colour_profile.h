// Turning a picture's colours into sRGB with Little CMS 2, for the
// decoders: an embedded ICC profile, or one built from PNG's gAMA and cHRM
// chunks, becomes one conversion that each row (or palette) goes through
// before the caller sees it. A profile that is damaged or of no use is
// told in a ProfileNote and leaves the colours as they are; nothing here
// ever stops a decoding.
//
// The conversion gives 16 bits a channel, which are rounded to 8 here, in
// integers: lcms2 builds its tables with the system's pow, whose last bit
// may differ between systems, and a 16-bit result rounded once turns such
// a difference into a different byte only at a rounding edge.
#ifndef HUESPIN_DECODE_COLOUR_PROFILE_H
#define HUESPIN_DECODE_COLOUR_PROFILE_H

#include "decode/decode.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

// Profiles over this size are not opened.
constexpr std::size_t largest_profile_bytes = std::size_t{4} << 20;

// Why a profile is not used, as ProfileNote's problem.
constexpr const char *too_large_profile = "is over 4 MiB";
constexpr const char *damaged_profile = "is damaged";

// The samples a picture's rows hold before conversion.
enum class ProfileInput {
    rgb,  // Rgba pixels
    grey, // Rgba pixels whose red holds the grey
    cmyk, // 4 bytes a pixel, inverted as Adobe's programs store them
};

struct ColourConversion;

// The note for the report, and the conversion to make: none unless
// note.outcome is converted.
struct ProfileChoice {
    ProfileNote note;
    std::shared_ptr<ColourConversion> conversion;
};

ProfileChoice unusable_profile(std::string problem);

// An ICC profile's bytes, for samples of the kind input.
ProfileChoice icc_profile_choice(std::string_view icc, ProfileInput input);

// The values of PNG's gAMA (the file gamma times 100000) and cHRM (white
// point, red, green and blue x and y, each times 100000) chunks.
struct PngColourChunks {
    std::optional<std::uint32_t> gamma;
    std::optional<std::array<std::uint32_t, 8>> chromaticities;
};

// A profile built from gAMA and cHRM, either of which may be missing: the
// one missing is taken as sRGB's.
ProfileChoice png_chunks_choice(const PngColourChunks &chunks, ProfileInput input);

// The colours a PNG's chunks before its first IDAT say it is in, as the
// PNG standard orders them: iCCP, else sRGB, else gAMA and cHRM.
ProfileChoice png_profile_choice(std::string_view png, ProfileInput input);

// A PNG's profile noted in info and applied to its palette, if it has
// one: the conversion its rows need, if any.
std::shared_ptr<ColourConversion> png_colours(std::string_view png, bool grey, PictureInfo &info);

// The ICC profile in a JPEG's APP2 markers (each given as its data, after
// the length), whose pieces are put together by their numbers.
ProfileChoice jpeg_profile_choice(const std::vector<std::string_view> &markers, ProfileInput input);

// Converts count pixels in place, keeping their alphas.
void convert_pixels(ColourConversion &conversion, Rgba *pixels, std::size_t count);

// Converts count CMYK pixels into opaque ones.
void convert_cmyk(ColourConversion &conversion, const std::uint8_t *cmyk, std::size_t count,
                  Rgba *pixels);

// Converts a palette's colours, keeping their alphas.
void convert_palette(ColourConversion &conversion, std::vector<Rgba> &palette);

#endif
