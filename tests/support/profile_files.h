// Colour profiles made by the tests with Little CMS 2, and pictures that
// carry them: a PNG with colour chunks put in after its IHDR, a JPEG with
// APP2 markers put in after its SOI. Pixels are turned from sRGB into a
// profile's colours, so that a decoder that applies the profile should
// give the sRGB pixels back.
#ifndef HUESPIN_TESTS_SUPPORT_PROFILE_FILES_H
#define HUESPIN_TESTS_SUPPORT_PROFILE_FILES_H

#include "decode/decode.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

// The description of wide_rgb_profile, as a report shows it.
extern const std::string wide_rgb_name;

// Adobe RGB (1998)'s primaries and white, and a gamma of 2.2: wider than
// sRGB in the greens.
std::string wide_rgb_profile();

// An RGB profile from the x and y of white, red, green and blue, and a
// gamma.
std::string rgb_profile(const std::string &description, const std::array<double, 8> &points,
                        double gamma);

// A grey profile of the given gamma.
std::string grey_profile(const std::string &description, double gamma);

// A CMYK profile whose colours are those of plain inks: each of red, green
// and blue the light its ink (cyan, magenta, yellow) and the black let
// through, as a CMYK picture without a profile is taken.
std::string cmyk_profile(const std::string &description);

// The same, but for a black ink that lets light_through_black (0 to 1) of
// the light through at full, as a press's black shows dark grey.
std::string cmyk_profile_with_black(const std::string &description, double light_through_black);

// lcms2's own sRGB profile.
std::string srgb_profile();

// The sRGB pixels in an RGB profile's colours, alphas kept.
std::vector<Rgba> into_rgb_profile(const std::string &profile, const std::vector<Rgba> &pixels);

// The sRGB greys in a grey profile's (each pixel's red taken as its grey).
std::vector<Rgba> into_grey_profile(const std::string &profile, const std::vector<Rgba> &pixels);

struct PngChunk {
    std::string type;
    std::string data;
};

// png with the chunks put in right after IHDR, each with its CRC; a chunk
// whose type ends in '!' gets a wrong CRC and that type less the '!'.
std::string png_with_chunks(const std::string &png, const std::vector<PngChunk> &chunks);

// An iCCP chunk's data for profile.
std::string iccp_data(const std::string &profile);

// A 4-byte big-endian number, as gAMA holds.
std::string png_number(std::uint32_t value);

// jpeg with an APP2 marker, holding each of markers as its data, put in
// right after SOI.
std::string jpeg_with_app2(const std::string &jpeg, const std::vector<std::string> &markers);

// The ICC_PROFILE markers' data for profile, in pieces of at most
// piece_size bytes, numbered from 1, each saying how many there are.
std::vector<std::string> icc_markers(const std::string &profile, std::size_t piece_size);

// A picture decoded whole.
struct Decoded {
    DecodeResult result;
    std::vector<Rgba> pixels;
};
Decoded decode_whole(const std::string &bytes);

// The largest difference of a channel between two pictures of the same
// size.
int largest_difference(const std::vector<Rgba> &a, const std::vector<Rgba> &b);

#endif
