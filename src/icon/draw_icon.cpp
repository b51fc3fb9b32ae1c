// draw_icon: writes the web page's icon, the sample's sunrise and its
// rainbow band as the startup screen shows them, cut square, as PNG files
// of the sizes asked; the build runs it for the page's manifest.
#include "picture/startup_bitmap.h"
#include "picture/startup_screen.h"
#include "sample/sample_picture.h"
#include "system/entry.h"
#include "system/files.h"
#include "system/output.h"

#include <zlib.h>

#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace
{

// The square of the 640 x 480 screen the icon shows: the sun in the
// middle, the band along the bottom.
constexpr int square_left = 130;
constexpr int square_top = 46;
constexpr int square_side = 380;
// Each side of an icon's pixel is sampled this many times, and averaged.
constexpr int samples = 4;
constexpr int smallest_icon = 16;
constexpr int largest_icon = 1024;

// The sample as the startup screen shows it: each point's colour.
struct Screen {
    Palette palette;
    std::vector<std::uint8_t> points; // palette entries, 640 x 480, top row first
};

Rgb shown_at(const Screen &screen, int x, int y)
{
    const auto at = static_cast<std::size_t>(y) * screen_width + static_cast<std::size_t>(x);
    return screen.palette[screen.points[at]];
}

// The icon's pixel i, j of size: the mean of samples x samples points
// spread evenly over its part of the square.
Rgb icon_pixel(const Screen &screen, int size, int i, int j)
{
    const int steps = samples * size;
    int red = 0;
    int green = 0;
    int blue = 0;
    for (int l = 0; l < samples; ++l) {
        for (int k = 0; k < samples; ++k) {
            const int x = square_left + (2 * (samples * i + k) + 1) * square_side / (2 * steps);
            const int y = square_top + (2 * (samples * j + l) + 1) * square_side / (2 * steps);
            const Rgb colour = shown_at(screen, x, y);
            red += colour.red;
            green += colour.green;
            blue += colour.blue;
        }
    }
    constexpr int count = samples * samples;
    const auto mean = [](int sum) { return static_cast<std::uint8_t>((sum + count / 2) / count); };
    return {mean(red), mean(green), mean(blue)};
}

using Bytes = std::vector<Bytef>;

// The icon's rows, each an RGB row led by PNG's filter byte 0.
Bytes icon_rows(const Screen &screen, int size)
{
    Bytes rows;
    for (int j = 0; j < size; ++j) {
        rows.push_back(0);
        for (int i = 0; i < size; ++i) {
            const Rgb colour = icon_pixel(screen, size, i, j);
            rows.insert(rows.end(), {colour.red, colour.green, colour.blue});
        }
    }
    return rows;
}

void put_big_endian(Bytes &bytes, std::uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        bytes.push_back(static_cast<Bytef>((value >> shift) & 0xffU));
}

void put_chunk(Bytes &png, std::string_view kind, const Bytes &data)
{
    Bytes typed(kind.begin(), kind.end());
    typed.insert(typed.end(), data.begin(), data.end());
    put_big_endian(png, static_cast<std::uint32_t>(data.size()));
    png.insert(png.end(), typed.begin(), typed.end());
    const uLong crc = crc32(crc32(0, nullptr, 0), typed.data(), static_cast<uInt>(typed.size()));
    put_big_endian(png, static_cast<std::uint32_t>(crc));
}

// An 8-bit RGB PNG of the rows, or nothing if zlib cannot pack them.
std::string png_of(const Bytes &rows, int size)
{
    Bytes packed(compressBound(static_cast<uLong>(rows.size())));
    auto packed_size = static_cast<uLongf>(packed.size());
    if (compress2(packed.data(), &packed_size, rows.data(), static_cast<uLong>(rows.size()),
                  Z_BEST_COMPRESSION) != Z_OK)
        return {};
    packed.resize(packed_size);
    Bytes header;
    put_big_endian(header, static_cast<std::uint32_t>(size));
    put_big_endian(header, static_cast<std::uint32_t>(size));
    // 8 bits, RGB, deflate, PNG's one filter method, not interlaced.
    header.insert(header.end(), {8, 2, 0, 0, 0});
    Bytes png{0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    put_chunk(png, "IHDR", header);
    put_chunk(png, "IDAT", packed);
    put_chunk(png, "IEND", {});
    return {png.begin(), png.end()};
}

// The size in text, checked digit by digit, then for range; 0 if refused.
int size_of(const char *text)
{
    int size = 0;
    for (const char *digit = text; *digit != '\0'; ++digit) {
        if (*digit < '0' || *digit > '9' || size > largest_icon)
            return 0;
        size = size * 10 + (*digit - '0');
    }
    return size >= smallest_icon && size <= largest_icon ? size : 0;
}

bool write_icon(const Screen &screen, const char *size_text, const char *path)
{
    const int size = size_of(size_text);
    if (size == 0) {
        (void)print_line(stderr,
                         std::string("draw_icon: not a size from 16 to 1024: ") + size_text);
        return false;
    }
    const std::string png = png_of(icon_rows(screen, size), size);
    std::string error = "zlib cannot pack it";
    if (!png.empty() && write_whole_file(path, png, {}, error) == OutputStatus::ok)
        return true;
    (void)print_line(stderr, std::string("draw_icon: cannot write ") + path + ": ", error);
    return false;
}

} // namespace

int program_main(int argc, char **argv)
{
    if (argc < 3 || argc % 2 == 0) {
        (void)print_line(stderr, "usage: draw_icon size file [size file ...]");
        return EXIT_FAILURE;
    }
    const StartupBitmap picture = read_startup_bitmap(sample_picture());
    const Screen screen{picture.palette, screen_pixels(picture.pixels)};
    for (int i = 1; i < argc; i += 2) {
        if (!write_icon(screen, argv[i], argv[i + 1]))
            return EXIT_FAILURE;
    }
    return EXIT_SUCCESS;
}
