// Small pictures in each format the decoders read, written by the
// libraries' own writers (libpng, libjpeg, giflib) and, for BMP, by a
// writer of our own, from pixels a test chooses: for the decoders' tests
// and for anything else that needs a picture file. Each writer takes the
// values the format stores, top row first, so that a test can make any
// depth or layout the format has. A writer that fails ends the program:
// it can only be a test's own mistake.
#ifndef HUESPIN_TESTS_SUPPORT_PICTURE_FILES_H
#define HUESPIN_TESTS_SUPPORT_PICTURE_FILES_H

#include "decode/decode.h"

#include <array>
#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

// A colour as test messages show it: (red,green,blue,alpha).
std::ostream &operator<<(std::ostream &out, const Rgba &colour);

enum class PngColour { grey, grey_alpha, rgb, rgba, palette };

struct PngOptions {
    PngColour colour = PngColour::rgba;
    int bit_depth = 8; // 1, 2, 4, 8 or 16, as far as the colour type allows
    bool interlaced = false;
    // A palette picture's colours; the alphas up to the last one below 255
    // are written as tRNS.
    std::vector<Rgba> palette;
    // tRNS of a grey picture (the first value) or an RGB one: the colour
    // shown transparent, at bit_depth bits.
    std::optional<std::array<std::uint16_t, 3>> transparent;
};

// samples holds each pixel's channels in the colour type's order (grey;
// grey, alpha; red, green, blue; red, green, blue, alpha; or the palette
// index), each at bit_depth bits.
// The samples a pixel of the colour type has.
std::size_t png_channels(PngColour colour);

std::string png_file(int width, int height, const std::vector<std::uint16_t> &samples,
                     const PngOptions &options);

enum class JpegColour { grey, ycc, cmyk };

struct JpegOptions {
    JpegColour colour = JpegColour::ycc;
    int quality = 95;
    bool progressive = false;
    // When not 0, progressive with each AC coefficient in scans of its own:
    // this many for each, a first approximation and then its refinements.
    int scans_per_coefficient = 0;
    // CMYK: black stored as the black ink alone, as a printer's picture
    // has it, rather than as all four inks.
    bool black_ink_alone = false;
};

// The alpha of pixels is not stored. CMYK is stored as Adobe's programs
// store it, inverted: the black is 255 less the brightest channel, and each
// colour the light it lets through beside that black.
std::string jpeg_file(int width, int height, const std::vector<Rgba> &pixels,
                      const JpegOptions &options);

struct GifOptions {
    // The colours of the indices, which giflib takes in a power of two; the
    // alphas are not stored.
    std::vector<Rgba> colours;
    // The logical screen; 0 for the frame's own size.
    int screen_width = 0;
    int screen_height = 0;
    // Where the frame lies on the screen.
    int left = 0;
    int top = 0;
    bool interlaced = false;
    // The colours in the frame's own map, the global map then holding as
    // many entries all black.
    bool local_map = false;
    // Written in a graphics control block before the frame; -1 for none.
    int transparent_index = -1;
};

// One frame of width x height indices.
std::string gif_file(int width, int height, const std::vector<std::uint8_t> &indices,
                     const GifOptions &options);

struct BmpOptions {
    std::uint32_t header_size = 40; // 12, 40, 52, 56, 108 or 124
    int bits = 24;
    bool top_down = false;
    // BI_BITFIELDS with these masks (red, green, blue, and alpha, which is
    // written only in headers of 56 bytes and more); else BI_RGB.
    std::optional<std::array<std::uint32_t, 4>> masks;
    // For 1 to 8 bits. When it has fewer entries than the depth allows,
    // their count is written as biClrUsed.
    std::vector<Rgba> palette;
};

// values holds each pixel as stored: an index at 1 to 8 bits, else the
// pixel's bits as a number (at 24 bits 0xRRGGBB, stored blue first).
std::string bmp_file(int width, int height, const std::vector<std::uint32_t> &values,
                     const BmpOptions &options);

// The same pictures with their headers changed after they were written,
// for the tests of what a reader refuses.

// A PNG whose IHDR claims width x height pixels, its CRC made right again.
std::string png_claiming(std::string png, std::uint32_t width, std::uint32_t height);

// A JPEG whose frame header holds this precision and size.
std::string jpeg_with_frame(std::string jpeg, int precision, std::uint32_t width,
                            std::uint32_t height);

// A GIF whose 16-bit width and height at offset (the screen's at 6, or an
// image descriptor's) claim width x height pixels.
std::string gif_claiming(std::string gif, std::size_t offset, std::uint16_t width,
                         std::uint16_t height);

#endif
