// Small pictures for the decoder tests, made by the tests themselves:
// patterns of pixels and colours, files damaged or cut short, and files at
// the very edges of what the decoders take.
#ifndef HUESPIN_TESTS_DECODE_DECODE_FILES_H
#define HUESPIN_TESTS_DECODE_DECODE_FILES_H

#include "decode/decode.h"
#include "picture/bitmap_layout.h"
#include "support/picture_files.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// A value of depth bits for each pixel and channel, spread over the range.
std::uint32_t pattern(int x, int y, int channel, int depth);

// count colours, each unlike the others.
std::vector<Rgba> test_colours(std::size_t count);

// A smooth picture, which JPEG keeps close to the original.
Rgba smooth(int x, int y, bool grey);

// count other colours, for the palettes at the edges.
std::vector<Rgba> edge_colours(std::size_t count);

// 8 x 8 indices, 0 up to highest, highest in the last pixel. (giflib
// writes at least 2 bits an index, and cuts off any more than its map's.)
template <typename Index> std::vector<Index> indices_up_to(unsigned highest)
{
    std::vector<Index> indices(64);
    for (std::size_t i = 0; i < indices.size(); ++i)
        indices[i] = static_cast<Index>(i % (highest + 1U));
    indices.back() = static_cast<Index>(highest);
    return indices;
}

// 8 x 8 pictures of indices_up_to(highest) over edge_colours(size).
std::string palette_png(std::size_t palette_size, unsigned highest);
std::string palette_bmp(std::size_t palette_size, unsigned highest);
std::string palette_gif(std::size_t map_size, unsigned highest, int transparent_index = -1);

// palette_bmp(4, 3), its size changed in the header alone.
std::string bmp_sized(std::int32_t width, std::int32_t height);
// An 8 x 8 grey PNG.
std::string grey_png();
// palette_gif(4, 3), its frame claiming a size and a left edge.
std::string palette_gif_claiming(std::uint16_t width, std::uint16_t height, std::uint16_t left = 0);

// A grey JPEG of 16 x 16, progressive in scans_per_coefficient refinements
// of each coefficient if given.
std::string grey_jpeg(bool progressive, int scans_per_coefficient = 0);
// A JPEG cut where its scan number scan begins, from 0; -1 is the last.
std::string cut_before_scan(std::string jpeg, int scan);
// A progressive grey JPEG of wanted scans, from 1 up to 505.
std::string jpeg_of_scans(std::size_t wanted);

// The first keep_percent of bytes, and all but their last count.
std::string cut(std::string bytes, std::size_t keep_percent);
std::string without_last(std::string bytes, std::size_t count);

// Pictures of 16 x 16 (a JPEG 24 x 16) of patterns, each whole unless said.
std::string small_png(PngColour colour = PngColour::rgb, int depth = 8,
                      std::vector<Rgba> palette = {});
std::string png_damaged();            // a byte of its pixel data changed
std::string png_index_past_palette(); // two colours, indices up to 3
std::string small_jpeg(JpegColour colour = JpegColour::ycc, bool progressive = false,
                       int scans_per_coefficient = 0);
// Cut halfway through the data after the first scan header.
std::string jpeg_cut_in_scans(std::string bytes);
// A start-of-image marker where the end-of-image marker should be, which
// libjpeg finds only after the last row.
std::string jpeg_second_start();

// small_gif's screen size, and its image descriptor: it has a global map
// of 8 colours and no extension.
constexpr std::size_t gif_screen = 6;
constexpr std::size_t gif_descriptor = 37;

std::string small_gif(std::size_t colours = 8, std::uint8_t highest_index = 7);
// small_gif claiming 20000 x 20000 at the size at size_at.
std::string small_gif_claiming(std::size_t size_at);
std::string gif_damaged();       // an LZW code size past the format's 8 bits
std::string gif_without_frame(); // its end right after the screen and map

std::string small_bmp(std::size_t colours = 256, std::uint32_t highest = 255);
std::string bmp_with(BitmapField field, std::uint32_t value);

#endif
