// libpng's reading, for the PNG decoder. libpng reports an error by a
// longjmp to the last setjmp, so each libpng call that can fail runs here
// in a small function of its own that sets the jump and holds no object
// with a destructor, and returns false when libpng stopped; the decoder's
// own functions run only between those calls.
#ifndef HUESPIN_DECODE_PNG_STEPS_H
#define HUESPIN_DECODE_PNG_STEPS_H

#include <png.h>

#include <array>
#include <cstddef>

// Where libpng reads from, and what it said when it stopped: plain data,
// as libpng's longjmp passes over the calls that use it.
struct PngSource {
    const char *bytes = nullptr;
    std::size_t size = 0;
    std::size_t read = 0;
    std::array<char, 96> message{};
};

// libpng's reading state, destroyed with it.
struct PngReader {
    png_structp png = nullptr;
    png_infop info = nullptr;

    PngReader() = default;
    PngReader(const PngReader &) = delete;
    PngReader &operator=(const PngReader &) = delete;
    PngReader(PngReader &&) = delete;
    PngReader &operator=(PngReader &&) = delete;
    ~PngReader();
};

// Makes the reader of source, with its limits set; false when out of
// memory.
bool open_png(PngReader &state, PngSource &source);

bool read_png_header(png_structp png, png_infop info);

// Asks for one byte a pixel for a palette picture (its index), and 8-bit
// RGBA for any other.
bool prepare_png_rows(png_structp png, png_infop info, bool indexed, bool interlaced);

bool read_png_row(png_structp png, png_bytep row);
bool read_png_image(png_structp png, png_bytepp rows);

// Reads on to the end, so that a file cut after its last row is found out.
bool read_png_end(png_structp png);

#endif
