// Test pictures written by libpng, libjpeg and giflib, and bitmaps written
// here.
#include "support/picture_files.h"

#include "picture/bitmap_layout.h"

#include <gif_lib.h>
#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio> // jpeglib.h needs FILE declared first.
#include <cstdlib>

#include <jpeglib.h>

namespace
{

// Prints what failed on stderr and aborts, so a writer never hands back a partial file; every
// library failure in this file comes here, including libjpeg's through jpeg_writer_failed.
[[noreturn]] void writer_failed(const char *what)
{
    (void)std::fprintf(stderr, "writing a test picture failed: %s\n", what);
    std::abort();
}

// PNG --------------------------------------------------------------------

void append_png(png_structp png, png_bytep data, std::size_t size)
{
    // libpng's io pointer is the std::string that png_file registered with png_set_write_fn, so
    // each block libpng emits is appended in the order it is written.
    auto *bytes = static_cast<std::string *>(png_get_io_ptr(png));
    // NOLINTNEXTLINE(cppcoreguidelines-pro-type-reinterpret-cast): libpng hands over raw bytes.
    bytes->append(reinterpret_cast<const char *>(data), size);
}

// There is nothing to flush, because every byte already went into the string.
void flush_png(png_structp /*png*/) {}

int png_colour_type(PngColour colour)
{
    switch (colour) {
    case PngColour::grey:
        return PNG_COLOR_TYPE_GRAY;
    case PngColour::grey_alpha:
        return PNG_COLOR_TYPE_GRAY_ALPHA;
    case PngColour::rgb:
        return PNG_COLOR_TYPE_RGB;
    case PngColour::rgba:
        return PNG_COLOR_TYPE_RGBA;
    case PngColour::palette:
        return PNG_COLOR_TYPE_PALETTE;
    }
    // This is reached only for a value outside the enumerators, and it falls back to RGBA, just as
    // png_channels falls back to 4.
    return PNG_COLOR_TYPE_RGBA;
}

// One row's samples packed as PNG stores them: big-endian at 16 bits, the
// first sample in the highest bits below 8.
std::vector<png_byte> packed_row(const std::uint16_t *samples, std::size_t count, int depth)
{
    // At 16 bits each sample takes two bytes, high byte first, and no packing is needed.
    std::vector<png_byte> row;
    if (depth == 16) {
        for (std::size_t i = 0; i < count; ++i) {
            row.push_back(static_cast<png_byte>(samples[i] >> 8));
            row.push_back(static_cast<png_byte>(samples[i] & 0xff));
        }
        return row;
    }
    const auto bits = static_cast<unsigned>(depth);
    // The row is rounded up to whole bytes and zero-filled, so OR-ing each sample in builds the
    // bytes and leaves the unused low bits of the last one 0.
    row.assign((count * bits + 7) / 8, 0);
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t bit = i * bits;
        // The first sample goes in the highest bits. For example, depth 2 with samples {3,1,2}
        // gives shifts 6, 4 and 2, so the single byte is 0xC0|0x10|0x08 = 0xD8. At depth 8 the
        // shift is 0.
        const auto shift = static_cast<unsigned>(8 - bits - bit % 8);
        row[bit / 8] = static_cast<png_byte>(row[bit / 8] | (samples[i] << shift));
    }
    return row;
}

void set_png_transparency(png_structp png, png_infop info, const PngOptions &options)
{
    // A palette picture takes its tRNS from the palette's alphas and ignores transparent. Trailing
    // opaque entries are dropped because tRNS may be shorter than PLTE. For example, alphas
    // {0,128,255,255} are written as {0,128}, and an all-opaque palette writes no tRNS at all.
    if (options.colour == PngColour::palette) {
        std::vector<png_byte> alphas;
        for (const Rgba &colour : options.palette)
            alphas.push_back(colour.alpha);
        while (!alphas.empty() && alphas.back() == 255)
            alphas.pop_back();
        if (!alphas.empty())
            png_set_tRNS(png, info, alphas.data(), static_cast<int>(alphas.size()), nullptr);
        return;
    }
    if (!options.transparent)
        return;
    // For grey, value[0] fills both gray and red; libpng reads only the fields that the IHDR
    // colour type uses.
    png_color_16 colour{};
    const std::array<std::uint16_t, 3> &value = *options.transparent;
    colour.gray = value[0];
    colour.red = value[0];
    colour.green = value[1];
    colour.blue = value[2];
    png_set_tRNS(png, info, nullptr, 0, &colour);
}

// JPEG -------------------------------------------------------------------

[[noreturn]] void jpeg_writer_failed(j_common_ptr common)
{
    // libjpeg's error_exit must not return. This one formats libjpeg's own message into a buffer
    // of JMSG_LENGTH_MAX and aborts.
    std::array<char, JMSG_LENGTH_MAX> message{};
    (*common->err->format_message)(common, message.data());
    writer_failed(message.data());
}

// The number of samples per pixel handed to libjpeg, and the colour space they are in.
struct JpegLayout {
    int components;
    J_COLOR_SPACE space;
};

// ycc hands libjpeg RGB input. jpeg_set_defaults then picks YCbCr as the stored space, so libjpeg
// does the conversion.
JpegLayout jpeg_layout(JpegColour colour)
{
    switch (colour) {
    case JpegColour::grey:
        return {1, JCS_GRAYSCALE};
    case JpegColour::ycc:
        return {3, JCS_RGB};
    case JpegColour::cmyk:
        return {4, JCS_CMYK};
    }
    return {3, JCS_RGB};
}

// Scales value so that brightest becomes 255, rounded to nearest. For example, value 64 with
// brightest 128 gives (16320+64)/128 = 128. When brightest is 0 the result is 0, which avoids a
// division by zero.
std::uint8_t over(unsigned value, unsigned brightest)
{
    return static_cast<std::uint8_t>(brightest == 0 ? 0
                                                    : (value * 255 + brightest / 2) / brightest);
}

void jpeg_samples(const Rgba &pixel, const JpegOptions &options, JSAMPLE *samples)
{
    const JpegColour colour = options.colour;
    if (colour == JpegColour::grey) {
        // Luma weights in thousandths, with +500 to round. Pure red 255 gives (76245+500)/1000 =
        // 76.
        samples[0] = static_cast<JSAMPLE>(
            (299U * pixel.red + 587U * pixel.green + 114U * pixel.blue + 500) / 1000);
        return;
    }
    if (colour == JpegColour::ycc) {
        samples[0] = pixel.red;
        samples[1] = pixel.green;
        samples[2] = pixel.blue;
        return;
    }
    // In CMYK the fourth sample is the brightest channel, which is the inverted black, and each
    // colour is its channel scaled against it. For example, (128,64,0) gives samples
    // {255,128,0,128}.
    const unsigned brightest = std::max({pixel.red, pixel.green, pixel.blue});
    // Without the option, black gives 0 for every sample through over, which means full ink on all
    // four plates. With it, the colours are 255 (no ink) and only the black plate is full.
    if (brightest == 0 && options.black_ink_alone) {
        samples[0] = samples[1] = samples[2] = 255;
        samples[3] = 0;
        return;
    }
    samples[0] = over(pixel.red, brightest);
    samples[1] = over(pixel.green, brightest);
    samples[2] = over(pixel.blue, brightest);
    samples[3] = static_cast<JSAMPLE>(brightest);
}

// Every component's DC in one scan, then each AC coefficient of each
// component in scans of its own, refined a bit at a time.
std::vector<jpeg_scan_info> coefficient_scans(int components, int per_coefficient)
{
    std::vector<jpeg_scan_info> scans;
    // Zero-initialised, so Ss, Se, Ah and Al are all 0: every DC coefficient is sent at full
    // precision in one interleaved scan.
    jpeg_scan_info dc{};
    dc.comps_in_scan = components;
    for (int c = 0; c < components; ++c)
        dc.component_index[c] = c;
    scans.push_back(dc);
    for (int c = 0; c < components; ++c)
        for (int k = 1; k < DCTSIZE2; ++k)
            for (int step = 0; step < per_coefficient; ++step) {
                jpeg_scan_info scan{};
                scan.comps_in_scan = 1;
                scan.component_index[0] = c;
                scan.Ss = k;
                scan.Se = k;
                // This builds a successive-approximation chain in which each refinement's Ah is
                // the previous scan's Al. With per_coefficient 3 the (Ah,Al) pairs are (0,2),
                // (2,1) and (1,0). The total is 1 + components × 63 × per_coefficient scans, for
                // example 379 for 3 components and 2 per coefficient.
                scan.Ah = step == 0 ? 0 : per_coefficient - step;
                scan.Al = per_coefficient - 1 - step;
                scans.push_back(scan);
            }
    return scans;
}

// GIF --------------------------------------------------------------------

int append_gif(GifFileType *gif, const GifByteType *data, int size)
{
    // UserData is the string that gif_file passed to EGifOpen. Returning size reports that every
    // byte was taken.
    auto *bytes = static_cast<std::string *>(gif->UserData);
    // NOLINTNEXTLINE(cppcoreguidelines-pro-type-reinterpret-cast): giflib hands over raw bytes.
    bytes->append(reinterpret_cast<const char *>(data), static_cast<std::size_t>(size));
    return size;
}

ColorMapObject *gif_map(const std::vector<Rgba> &colours, bool black)
{
    // giflib needs a power of two of at least 2 entries. For example, 5 colours give 8 entries,
    // with the last three black, and 0 or 1 colours give 2.
    std::size_t size = 2;
    while (size < colours.size())
        size *= 2;
    std::vector<GifColorType> table(size, GifColorType{0, 0, 0});
    // With black set, the table has the same size as the real map but stays all black. gif_file
    // uses it as the global map when the frame carries its own colours.
    if (!black)
        for (std::size_t i = 0; i < colours.size(); ++i)
            table[i] = {colours[i].red, colours[i].green, colours[i].blue};
    ColorMapObject *map = GifMakeMapObject(static_cast<int>(size), table.data());
    if (map == nullptr)
        writer_failed("GifMakeMapObject");
    return map;
}

// The order of an interlaced frame's rows: every eighth from 0, every
// eighth from 4, every fourth from 2, every second from 1.
std::vector<int> gif_row_order(int height, bool interlaced)
{
    std::vector<int> order;
    if (!interlaced) {
        for (int y = 0; y < height; ++y)
            order.push_back(y);
        return order;
    }
    // For example, height 10 gives rows 0,8 then 4 then 2,6 then 1,3,5,7,9.
    const std::array<int, 4> first{0, 4, 2, 1};
    const std::array<int, 4> step{8, 8, 4, 2};
    for (std::size_t pass = 0; pass < first.size(); ++pass)
        for (int y = first[pass]; y < height; y += step[pass])
            order.push_back(y);
    return order;
}

void put_gif(GifFileType *gif, int width, int height, const std::vector<std::uint8_t> &indices,
             const GifOptions &options, ColorMapObject *global, ColorMapObject *local)
{
    // Asks for a GIF89a header, which the graphics control extension below needs.
    EGifSetGifVersion(gif, true);
    const int screen_width = options.screen_width != 0 ? options.screen_width : width;
    const int screen_height = options.screen_height != 0 ? options.screen_height : height;
    // The global map's bit depth also serves as the colour resolution, and the background index is
    // 0. A global map is always given; the local one may be null.
    if (EGifPutScreenDesc(gif, screen_width, screen_height, global->BitsPerPixel, 0, global) ==
        GIF_ERROR)
        writer_failed("EGifPutScreenDesc");
    // The control block has to come after the screen descriptor and before the image descriptor so
    // that it applies to this frame. It has no disposal, no user input and a 0 delay, and its 4
    // bytes are the block's fixed size.
    if (options.transparent_index >= 0) {
        GraphicsControlBlock control{DISPOSAL_UNSPECIFIED, false, 0, options.transparent_index};
        std::array<GifByteType, 4> extension{};
        EGifGCBToExtension(&control, extension.data());
        if (EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, extension.size(), extension.data()) ==
            GIF_ERROR)
            writer_failed("EGifPutExtension");
    }
    if (EGifPutImageDesc(gif, options.left, options.top, width, height, options.interlaced,
                         local) == GIF_ERROR)
        writer_failed("EGifPutImageDesc");
    // One line buffer is reused for every row. Row y is copied from y × width in indices, so
    // indices must hold width × height entries.
    std::vector<GifPixelType> line(static_cast<std::size_t>(width));
    // giflib writes lines in the order they are put, so an interlaced frame must be fed in
    // interlace order, not top to bottom.
    for (const int y : gif_row_order(height, options.interlaced)) {
        const auto first = indices.begin() + static_cast<std::ptrdiff_t>(y) * width;
        std::copy(first, first + width, line.begin());
        if (EGifPutLine(gif, line.data(), width) == GIF_ERROR)
            writer_failed("EGifPutLine");
    }
}

// BMP --------------------------------------------------------------------

void put_bits(std::string &bytes, std::size_t row_start, int x, int bits, std::uint32_t value)
{
    const auto bit = static_cast<std::size_t>(x) * static_cast<std::size_t>(bits);
    if (bits < 8) {
        // Below 8 bits the first pixel takes the highest bits, as in packed_row. For example, at 4
        // bits x=3 lands at bit 12, which is the low nibble of byte 1.
        const auto shift = static_cast<unsigned>(8 - bits - static_cast<int>(bit % 8));
        auto &byte = bytes[row_start + bit / 8];
        byte = static_cast<char>(static_cast<unsigned char>(byte) | (value << shift));
        return;
    }
    // At 8 bits and more the value goes out little-endian, bits/8 bytes of it, so at 24 bits
    // 0xRRGGBB is stored as BB GG RR.
    for (std::size_t i = 0; i < static_cast<std::size_t>(bits) / 8; ++i)
        bytes[row_start + bit / 8 + i] = static_cast<char>((value >> (8 * i)) & 0xffU);
}

void put_bmp_header(std::string &bytes, int width, int height, std::uint32_t colours_used,
                    const BmpOptions &options)
{
    write_field(bytes, bi_size, options.header_size);
    const auto bits = static_cast<std::uint32_t>(options.bits);
    // The 12-byte core header holds only width, height, planes and bit count, with no compression,
    // palette count or masks.
    if (options.header_size == core_header_size) {
        write_field(bytes, bc_width, static_cast<std::uint32_t>(width));
        write_field(bytes, bc_height, static_cast<std::uint32_t>(height));
        write_field(bytes, bc_planes, 1);
        write_field(bytes, bc_bit_count, bits);
        return;
    }
    write_field(bytes, bi_width, static_cast<std::uint32_t>(width));
    // A negative height marks top-down rows; after the cast to uint32 it is stored as two's
    // complement.
    write_field(bytes, bi_height, static_cast<std::uint32_t>(options.top_down ? -height : height));
    write_field(bytes, bi_planes, 1);
    write_field(bytes, bi_bit_count, bits);
    write_field(bytes, bi_compression, options.masks ? bi_bitfields : bi_rgb);
    write_field(bytes, bi_clr_used, colours_used);
    // For a 40-byte header, bmp_file leaves colour_masks_size bytes after the header for these
    // masks.
    if (options.masks) {
        const std::array<std::uint32_t, 4> &masks = *options.masks;
        write_field(bytes, bv_red_mask, masks[0]);
        write_field(bytes, bv_green_mask, masks[1]);
        write_field(bytes, bv_blue_mask, masks[2]);
        if (options.header_size >= info_v3_header_size)
            write_field(bytes, bv_alpha_mask, masks[3]);
    }
}

} // namespace

std::size_t png_channels(PngColour colour)
{
    switch (colour) {
    case PngColour::grey:
    case PngColour::palette:
        // A palette pixel is a single sample, its index.
        return 1;
    case PngColour::grey_alpha:
        return 2;
    case PngColour::rgb:
        return 3;
    case PngColour::rgba:
        return 4;
    }
    return 4;
}

std::ostream &operator<<(std::ostream &out, const Rgba &colour)
{
    // Each channel is widened to int so that it prints as a number rather than as a character.
    return out << '(' << int{colour.red} << ',' << int{colour.green} << ',' << int{colour.blue}
               << ',' << int{colour.alpha} << ')';
}

std::string png_file(int width, int height, const std::vector<std::uint16_t> &samples,
                     const PngOptions &options)
{
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    // A null png also gives a null info, so this one check covers both creations.
    png_infop info = png_create_info_struct(png);
    if (info == nullptr)
        writer_failed("png_create_write_struct");
    std::string bytes;
    png_set_write_fn(png, &bytes, append_png, flush_png);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height),
                 options.bit_depth, png_colour_type(options.colour),
                 options.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // PLTE is set before tRNS because a palette picture's tRNS refers to its entries.
    if (options.colour == PngColour::palette) {
        std::vector<png_color> colours;
        for (const Rgba &colour : options.palette)
            colours.push_back({colour.red, colour.green, colour.blue});
        png_set_PLTE(png, info, colours.data(), static_cast<int>(colours.size()));
    }
    set_png_transparency(png, info, options);
    // Indices past the palette are written as given, for tests of damaged
    // files.
    png_set_check_for_invalid_index(png, 0);
    // Writes the signature and the header chunks; the rows must follow.
    png_write_info(png, info);

    // For example, width 3 in RGB gives 9 samples per row. samples must hold height × row_samples
    // values, top row first.
    const std::size_t row_samples = static_cast<std::size_t>(width) * png_channels(options.colour);
    std::vector<std::vector<png_byte>> rows(static_cast<std::size_t>(height));
    // The pointers point into rows, which must stay alive until png_write_image has run.
    std::vector<png_bytep> row_pointers(rows.size());
    for (std::size_t y = 0; y < rows.size(); ++y) {
        rows[y] = packed_row(&samples.at(y * row_samples), row_samples, options.bit_depth);
        row_pointers[y] = rows[y].data();
    }
    png_write_image(png, row_pointers.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return bytes;
}

std::string jpeg_file(int width, int height, const std::vector<Rgba> &pixels,
                      const JpegOptions &options)
{
    jpeg_compress_struct compress{};
    jpeg_error_mgr errors{};
    // The error manager is installed before jpeg_create_compress so that failures during creation
    // abort too. error_exit is replaced after jpeg_std_error fills in its defaults.
    compress.err = jpeg_std_error(&errors);
    errors.error_exit = jpeg_writer_failed;
    jpeg_create_compress(&compress);
    unsigned char *buffer = nullptr;
    unsigned long size = 0;
    // libjpeg allocates the buffer itself and sets buffer and size once compression finishes.
    jpeg_mem_dest(&compress, &buffer, &size);
    const JpegLayout layout = jpeg_layout(options.colour);
    compress.image_width = static_cast<JDIMENSION>(width);
    compress.image_height = static_cast<JDIMENSION>(height);
    compress.input_components = layout.components;
    compress.in_color_space = layout.space;
    // jpeg_set_defaults must come after in_color_space, since it picks the stored space from it.
    // Quality comes after the defaults so that the defaults do not reset the tables.
    jpeg_set_defaults(&compress);
    jpeg_set_quality(&compress, options.quality, TRUE);
    if (options.progressive)
        jpeg_simple_progression(&compress);
    const std::vector<jpeg_scan_info> scans =
        coefficient_scans(layout.components, options.scans_per_coefficient);
    // A nonzero count replaces any progression set above. scans must outlive jpeg_finish_compress,
    // because libjpeg keeps only the pointer.
    if (options.scans_per_coefficient != 0) {
        compress.scan_info = scans.data();
        compress.num_scans = static_cast<int>(scans.size());
    }
    jpeg_start_compress(&compress, TRUE);
    const auto components = static_cast<std::size_t>(layout.components);
    std::vector<JSAMPLE> row(static_cast<std::size_t>(width) * components);
    while (compress.next_scanline < compress.image_height) {
        const std::size_t first =
            std::size_t{compress.next_scanline} * static_cast<std::size_t>(width);
        for (std::size_t x = 0; x < static_cast<std::size_t>(width); ++x)
            jpeg_samples(pixels.at(first + x), options, &row[x * components]);
        JSAMPROW rows = row.data();
        jpeg_write_scanlines(&compress, &rows, 1);
    }
    jpeg_finish_compress(&compress);
    // NOLINTNEXTLINE(cppcoreguidelines-pro-type-reinterpret-cast): libjpeg's bytes.
    std::string bytes(reinterpret_cast<const char *>(buffer), size);
    std::free(buffer); // NOLINT(cppcoreguidelines-no-malloc): libjpeg allocated it.
    jpeg_destroy_compress(&compress);
    return bytes;
}

std::string gif_file(int width, int height, const std::vector<std::uint8_t> &indices,
                     const GifOptions &options)
{
    std::string bytes;
    int error = 0;
    GifFileType *gif = EGifOpen(&bytes, append_gif, &error);
    if (gif == nullptr)
        writer_failed(GifErrorString(error));
    // The maps are built before put_gif and freed only after EGifCloseFile, because put_gif just
    // lends them to giflib.
    ColorMapObject *colours = gif_map(options.colours, false);
    ColorMapObject *black = gif_map(options.colours, true);
    // With local_map, a reader that ignores the frame's own map shows all black.
    put_gif(gif, width, height, indices, options, options.local_map ? black : colours,
            options.local_map ? colours : nullptr);
    if (EGifCloseFile(gif, &error) == GIF_ERROR)
        writer_failed(GifErrorString(error));
    GifFreeMapObject(colours);
    GifFreeMapObject(black);
    return bytes;
}

std::string bmp_file(int width, int height, const std::vector<std::uint32_t> &values,
                     const BmpOptions &options)
{
    const bool core = options.header_size == core_header_size;
    // The core header's palette entries are 3 bytes long; all others are 4.
    const std::size_t entry_size = core ? core_palette_entry_size : palette_entry_size;
    // Only a 40-byte header needs masks after it, and larger headers hold the masks inside
    // themselves.
    const bool masks_follow = options.masks && options.header_size == info_header_size;
    const std::size_t palette_start =
        file_header_size + options.header_size + (masks_follow ? colour_masks_size : 0);
    const std::size_t pixels_start = palette_start + options.palette.size() * entry_size;
    // Rows are padded to 4 bytes. For example, width 3 at 24 bits is 72 bits, which gives
    // (72+31)/32×4 = 12 bytes: 9 of pixels and 3 of padding.
    const std::size_t stride =
        (static_cast<std::size_t>(width) * static_cast<std::size_t>(options.bits) + 31) / 32 * 4;
    // Zero-filled, so padding, the reserved fields and each entry's fourth byte stay 0, and
    // put_bits can OR into fresh bytes.
    std::string bytes(pixels_start + stride * static_cast<std::size_t>(height), '\0');
    bytes[0] = 'B';
    bytes[1] = 'M';
    write_field(bytes, bf_size, static_cast<std::uint32_t>(bytes.size()));
    write_field(bytes, bf_off_bits, static_cast<std::uint32_t>(pixels_start));
    // Above 8 bits no count is "fewer", so biClrUsed stays 0. At 4 bits a 5-entry palette writes
    // 5, while a full 16 entries writes 0.
    const std::size_t depth_allows = options.bits <= 8 ? std::size_t{1} << options.bits : 0;
    const std::size_t colours_used =
        options.palette.size() < depth_allows ? options.palette.size() : 0;
    put_bmp_header(bytes, width, height, static_cast<std::uint32_t>(colours_used), options);
    for (std::size_t i = 0; i < options.palette.size(); ++i) {
        const std::size_t entry = palette_start + i * entry_size;
        // Entries are stored blue, green, red.
        bytes[entry] = static_cast<char>(options.palette[i].blue);
        bytes[entry + 1] = static_cast<char>(options.palette[i].green);
        bytes[entry + 2] = static_cast<char>(options.palette[i].red);
    }
    for (int y = 0; y < height; ++y) {
        // values are top row first, so a bottom-up file stores row y at height-1-y.
        const int stored = options.top_down ? y : height - 1 - y;
        const std::size_t row_start = pixels_start + static_cast<std::size_t>(stored) * stride;
        for (int x = 0; x < width; ++x)
            put_bits(bytes, row_start, x, options.bits,
                     values.at(static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                               static_cast<std::size_t>(x)));
    }
    return bytes;
}

namespace
{

// Writes the 4 bytes most significant first, as PNG stores its numbers.
void put_big_endian(std::string &bytes, std::size_t offset, std::uint32_t value)
{
    for (std::size_t i = 0; i < 4; ++i)
        bytes[offset + i] = static_cast<char>((value >> (24 - 8 * i)) & 0xffU);
}

// Writes the 2 bytes least significant first, as GIF stores its sizes.
void put_little_endian_16(std::string &bytes, std::size_t offset, std::uint32_t value)
{
    bytes[offset] = static_cast<char>(value & 0xffU);
    bytes[offset + 1] = static_cast<char>((value >> 8) & 0xffU);
}

} // namespace

std::string png_claiming(std::string png, std::uint32_t width, std::uint32_t height)
{
    // The width and height sit at 16 and 20: 8 bytes of signature, then IHDR's 4-byte length and
    // 4-byte type.
    put_big_endian(png, 16, width);
    put_big_endian(png, 20, height);
    // NOLINTNEXTLINE(cppcoreguidelines-pro-type-reinterpret-cast): zlib takes raw bytes.
    const auto *chunk = reinterpret_cast<const Bytef *>(png.data() + 12);
    // The CRC covers IHDR's type and its 13 data bytes, 17 bytes from offset 12, and it sits right
    // after them at 29.
    put_big_endian(png, 29, static_cast<std::uint32_t>(crc32(0, chunk, 17)));
    return png;
}

std::string jpeg_with_frame(std::string jpeg, int precision, std::uint32_t width,
                            std::uint32_t height)
{
    // find gives npos for a marker that is absent, so min picks whichever frame marker the file
    // has.
    const std::size_t frame = std::min(jpeg.find("\xff\xc0"), jpeg.find("\xff\xc2"));
    // After the 2-byte marker and the 2-byte length come the precision byte, then the height and
    // the width, each big-endian.
    jpeg[frame + 4] = static_cast<char>(precision);
    jpeg[frame + 5] = static_cast<char>(height >> 8);
    jpeg[frame + 6] = static_cast<char>(height & 0xff);
    jpeg[frame + 7] = static_cast<char>(width >> 8);
    jpeg[frame + 8] = static_cast<char>(width & 0xff);
    return jpeg;
}

std::string gif_claiming(std::string gif, std::size_t offset, std::uint16_t width,
                         std::uint16_t height)
{
    // Width then height, each as 16 bits little-endian.
    put_little_endian_16(gif, offset, width);
    put_little_endian_16(gif, offset + 2, height);
    return gif;
}
