// The decoder tests' pictures: the rules of their patterns, and the files
// each damaged or sized in one way.
#include "decode/decode_files.h"

#include <utility>

namespace
{

// Where each scan (its SOS marker) begins.
std::vector<std::size_t> scan_starts(const std::string &jpeg)
{
    // Each FF DA pair is taken as a scan start; the search resumes two bytes on. Entropy-coded
    // data never holds FF DA, as JPEG stuffs each FF there with 00.
    std::vector<std::size_t> starts;
    for (std::size_t at = jpeg.find("\xff\xda"); at != std::string::npos;
         at = jpeg.find("\xff\xda", at + 2))
        starts.push_back(at);
    return starts;
}

// Where the scan that starts at start ends: at the first marker after its
// entropy-coded data, in which 0xff is followed only by 0 or a restart.
std::size_t scan_end(const std::string &jpeg, std::size_t start)
{
    const auto byte = [&jpeg](std::size_t at) { return static_cast<unsigned char>(jpeg[at]); };
    // The SOS segment's big-endian length counts its own two length bytes, so start + 2 + length
    // is the first byte of the scan's coded data.
    std::size_t at = start + 2 + (std::size_t{byte(start + 2)} << 8U) + byte(start + 3);
    // Stops at the first FF followed by a byte other than 00 or a restart marker D0 to D7.
    while (byte(at) != 0xff || byte(at + 1) == 0 || (byte(at + 1) >= 0xd0 && byte(at + 1) <= 0xd7))
        ++at;
    return at;
}

} // namespace

// A multiplicative hash of the position and channel whose top depth bits are kept, e.g. (0, 0, 0)
// at depth 8 gives seed 17, 17 * 2654435761 mod 2^32 = 2175734977, and its top 8 bits, 129.
std::uint32_t pattern(int x, int y, int channel, int depth)
{
    const auto seed = static_cast<std::uint32_t>(x * 37 + y * 101 + channel * 59 + 17);
    return static_cast<std::uint32_t>((std::uint64_t{seed} * 2654435761U) & 0xffffffffU) >>
           (32 - depth);
}

std::vector<Rgba> test_colours(std::size_t count)
{
    std::vector<Rgba> colours;
    // The casts wrap, e.g. red for i = 7 is 264 - 256 = 8.
    for (std::size_t i = 0; i < count; ++i)
        colours.push_back({static_cast<std::uint8_t>(i * 37 + 5),
                           static_cast<std::uint8_t>(255 - i * 11),
                           static_cast<std::uint8_t>(i * 91 + 1), 255});
    return colours;
}

Rgba smooth(int x, int y, bool grey)
{
    // Levels wrap modulo 256 through the cast; the grey form puts one gradient in all three
    // channels.
    const auto level = [](int value) { return static_cast<std::uint8_t>(value); };
    if (grey)
        return {level(40 + 3 * x + 4 * y), level(40 + 3 * x + 4 * y), level(40 + 3 * x + 4 * y),
                255};
    return {level(30 + 5 * x), level(20 + 6 * y), level(200 - 2 * x - 3 * y), 255};
}

std::vector<Rgba> edge_colours(std::size_t count)
{
    std::vector<Rgba> list;
    // Red steps by 40 and wraps after i = 6, e.g. i = 7 gives 290 - 256 = 34.
    for (std::size_t i = 0; i < count; ++i)
        list.push_back({static_cast<std::uint8_t>(40 * i + 10), static_cast<std::uint8_t>(200 - i),
                        static_cast<std::uint8_t>(7 * i), 255});
    return list;
}

std::string palette_png(std::size_t palette_size, unsigned highest)
{
    PngOptions options;
    options.colour = PngColour::palette;
    options.palette = edge_colours(palette_size);
    return png_file(8, 8, indices_up_to<std::uint16_t>(highest), options);
}

std::string palette_bmp(std::size_t palette_size, unsigned highest)
{
    BmpOptions options;
    options.bits = 8;
    options.palette = edge_colours(palette_size);
    return bmp_file(8, 8, indices_up_to<std::uint32_t>(highest), options);
}

std::string palette_gif(std::size_t map_size, unsigned highest, int transparent_index)
{
    GifOptions options;
    options.colours = edge_colours(map_size);
    options.transparent_index = transparent_index;
    return gif_file(8, 8, indices_up_to<std::uint8_t>(highest), options);
}

std::string grey_jpeg(bool progressive, int scans_per_coefficient)
{
    std::vector<Rgba> pixels(std::size_t{16} * 16);
    for (std::size_t i = 0; i < pixels.size(); ++i) {
        const auto level = static_cast<std::uint8_t>(i * 3);
        pixels[i] = {level, level, level, 255};
    }
    JpegOptions options;
    options.colour = JpegColour::grey;
    options.progressive = progressive;
    options.scans_per_coefficient = scans_per_coefficient;
    return jpeg_file(16, 16, pixels, options);
}

std::string cut_before_scan(std::string jpeg, int scan)
{
    const std::vector<std::size_t> starts = scan_starts(jpeg);
    // A negative scan cuts before the last scan; at throws for a scan number past the count.
    jpeg.resize(scan < 0 ? starts.back() : starts.at(static_cast<std::size_t>(scan)));
    return jpeg;
}

std::string jpeg_of_scans(std::size_t wanted)
{
    constexpr std::size_t per_coefficient = 8;
    std::string jpeg = grey_jpeg(true, per_coefficient);
    const std::vector<std::size_t> starts = scan_starts(jpeg);
    // starts is found once; erasing the last scan and then every 8th before it moves only bytes
    // after each later cut, so the earlier offsets stay valid. E.g. 25 scans with 23 wanted
    // removes scans 24 and 16.
    for (std::size_t dropped = 0; starts.size() - dropped > wanted; ++dropped) {
        const std::size_t start = starts[starts.size() - 1 - dropped * per_coefficient];
        jpeg.erase(start, scan_end(jpeg, start) - start);
    }
    return jpeg;
}

std::string bmp_sized(std::int32_t width, std::int32_t height)
{
    std::string bytes = palette_bmp(4, 3);
    // Both are written as 32-bit fields, so a negative size lands as its two's complement, e.g. -8
    // as 0xfffffff8.
    write_field(bytes, bi_width, static_cast<std::uint32_t>(width));
    write_field(bytes, bi_height, static_cast<std::uint32_t>(height));
    return bytes;
}

std::string grey_png()
{
    PngOptions options;
    options.colour = PngColour::grey;
    return png_file(8, 8, indices_up_to<std::uint16_t>(200), options);
}

std::string palette_gif_claiming(std::uint16_t width, std::uint16_t height, std::uint16_t left)
{
    // A global map of 4 colours: the image descriptor starts at byte 25.
    constexpr std::size_t descriptor = 13 + 3 * 4;
    std::string gif = gif_claiming(palette_gif(4, 3), descriptor + 5, width, height);
    // After the descriptor's separator byte comes the left position, low byte first.
    gif[descriptor + 1] = static_cast<char>(left & 0xffU);
    gif[descriptor + 2] = static_cast<char>(left >> 8U);
    return gif;
}

std::string cut(std::string bytes, std::size_t keep_percent)
{
    // Keeps keep_percent of the bytes rounded down, e.g. 50 of 1001 bytes keeps 500.
    bytes.resize(bytes.size() * keep_percent / 100);
    return bytes;
}

std::string without_last(std::string bytes, std::size_t count)
{
    bytes.resize(bytes.size() - count);
    return bytes;
}

std::string small_png(PngColour colour, int depth, std::vector<Rgba> palette)
{
    const std::size_t channels = png_channels(colour);
    std::vector<std::uint16_t> samples(std::size_t{16} * 16 * channels);
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<std::uint16_t>(pattern(static_cast<int>(i), 0, 0, depth));
    PngOptions options;
    options.colour = colour;
    options.bit_depth = depth;
    options.palette = std::move(palette);
    return png_file(16, 16, samples, options);
}

std::string png_damaged()
{
    std::string bytes = small_png();
    // find returns the chunk type's first byte, so + 10 is seven bytes into the IDAT data; its
    // bits are flipped with 0x55.
    const std::size_t data = bytes.find("IDAT") + 10;
    bytes[data] = static_cast<char>(bytes[data] ^ 0x55);
    return bytes;
}

std::string png_index_past_palette()
{
    // Two colours in the palette, indices of 2 bits up to 3.
    return small_png(PngColour::palette, 2, test_colours(2));
}

std::string small_jpeg(JpegColour colour, bool progressive, int scans_per_coefficient)
{
    std::vector<Rgba> pixels(std::size_t{24} * 16);
    for (std::size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = smooth(static_cast<int>(i % 24), static_cast<int>(i / 24), false);
    JpegOptions options;
    options.colour = colour;
    options.progressive = progressive;
    options.scans_per_coefficient = scans_per_coefficient;
    return jpeg_file(24, 16, pixels, options);
}

std::string jpeg_cut_in_scans(std::string bytes)
{
    const std::size_t scans = bytes.find("\xff\xda");
    // Keeps everything before the first scan and half of what follows it.
    bytes.resize(scans + (bytes.size() - scans) / 2);
    return bytes;
}

std::string jpeg_second_start()
{
    std::string bytes = small_jpeg();
    // The last byte changes, turning a closing FF D9 into FF D8, a second start-of-image marker.
    bytes.back() = '\xd8';
    return bytes;
}

std::string small_gif(std::size_t colours, std::uint8_t highest_index)
{
    std::vector<std::uint8_t> indices(std::size_t{16} * 16);
    // highest_index + 1U is an unsigned int, so 255 gives 256 rather than wrapping to 0, and
    // indices cycle 0 to highest_index.
    for (std::size_t i = 0; i < indices.size(); ++i)
        indices[i] = static_cast<std::uint8_t>(i % (highest_index + 1U));
    GifOptions options;
    options.colours = test_colours(colours);
    return gif_file(16, 16, indices, options);
}

std::string small_gif_claiming(std::size_t size_at)
{
    // Writes a size of 20000 x 20000 at size_at.
    return gif_claiming(small_gif(), size_at, 20000, 20000);
}

std::string gif_damaged()
{
    std::string bytes = small_gif();
    // With no local map, byte 10 after the descriptor's start follows the 10-byte image descriptor
    // and is the LZW minimum code size.
    bytes[gif_descriptor + 10] = 12; // an LZW code size past the format's 8 bits
    return bytes;
}

std::string gif_without_frame()
{
    // The file up to the image descriptor, then ';', the trailer byte, so no frame is ever read.
    std::string bytes = small_gif().substr(0, gif_descriptor);
    return bytes + ";";
}

std::string small_bmp(std::size_t colours, std::uint32_t highest)
{
    std::vector<std::uint32_t> values(std::size_t{16} * 16);
    // Values cycle 0 to highest, indexing a palette of colours entries.
    for (std::size_t i = 0; i < values.size(); ++i)
        values[i] = static_cast<std::uint32_t>(i % (highest + 1));
    BmpOptions options;
    options.bits = 8;
    options.palette = test_colours(colours);
    return bmp_file(16, 16, values, options);
}

std::string bmp_with(BitmapField field, std::uint32_t value)
{
    // Only the given field changes, so each test varies one header value of an otherwise unchanged
    // BMP.
    std::string bytes = small_bmp();
    write_field(bytes, field, value);
    return bytes;
}
