// The decoders' refusals, in one table: damaged, truncated and oversized
// files, files of no known format, and files at the very edges of what the
// decoders take (sizes at the limits and one past, indices at the
// palette's end, the last scan allowed, files damaged only at their very
// end), each ending in the status that says so.
#include "decode/decode.h"
#include "decode/decode_files.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>

namespace
{

// Runs decode_picture over one parameterised table of PNG, JPEG, GIF and BMP files, plus bytes of
// no known format, and checks the status each ends in. The files are damaged, truncated,
// oversized, or sit at the edge of a limit. Each row makes its bytes from a lambda and may also
// name the format expected in the result and a piece of text expected in its detail. The shared
// test counts begin calls through a RowReader that discards rows, so a too_large refusal can be
// shown to come before any size is announced. There is one instantiation per format, plus one for
// unrecognised bytes.
struct RefusalRow : NamedRow {
    // Called when the test runs, so each row's file is built fresh for that test alone.
    std::function<std::string()> bytes;
    // Compared exactly; damaged and too_large also require a non-empty detail.
    DecodeStatus status;
    std::optional<PictureFormat> format; // none for unknown bytes
    std::string detail_part;             // found in the detail, if not empty
};

using DecodeRefusal = testing::TestWithParam<RefusalRow>;

TEST_P(DecodeRefusal, EndsInTheStatusThatSaysSo)
{
    const RefusalRow &row = GetParam();
    // Counts begin calls. Rows are dropped unread, since only the status, format and detail are
    // checked here.
    int begun = 0;
    RowReader reader;
    reader.begin = [&begun](int /*width*/, int /*height*/) { ++begun; };
    reader.row = [](int /*y*/, const Rgba * /*pixels*/, const std::uint8_t * /*indices*/) {};
    const DecodeResult result = decode_picture(row.bytes(), reader);
    EXPECT_EQ(result.status, row.status) << result.detail;
    // Checked only when the row names a format, because unknown bytes have none to compare.
    if (row.format) {
        EXPECT_EQ(result.info.format, *row.format);
    }
    // A refusal must explain itself, while a decoded or unknown result may carry an empty detail.
    if (row.status == DecodeStatus::damaged || row.status == DecodeStatus::too_large) {
        EXPECT_FALSE(result.detail.empty());
    }
    // An empty detail_part is found at position 0 of any detail, so it checks nothing.
    EXPECT_NE(result.detail.find(row.detail_part), std::string::npos) << result.detail;
    // Refused before a row is made ready, let alone allocated.
    if (row.status == DecodeStatus::too_large) {
        EXPECT_EQ(begun, 0);
    }
}

// Short aliases keep each row to a few lines.
const auto png = PictureFormat::png;
const auto jpeg = PictureFormat::jpeg;
const auto gif = PictureFormat::gif;
const auto bmp = PictureFormat::bmp;
const auto decoded = DecodeStatus::decoded;
const auto damaged = DecodeStatus::damaged;
const auto too_large = DecodeStatus::too_large;
const auto unknown = DecodeStatus::unknown_format;

// 20000 x 20000 is 400 megapixels and is refused. 10000 x 10000 is exactly 100 megapixels and ends
// damaged only because the file is short, while 10000 x 10001 is 100,010,000 pixels and is
// refused. 65535 columns pass the side check and 65536 fail it. 100,000,000 x 1 is exactly 100
// megapixels, so its too_large, with a side named, comes from the side check alone.
INSTANTIATE_TEST_SUITE_P(
    Png, DecodeRefusal,
    testing::Values(
        RefusalRow{{"png_damaged"}, png_damaged, damaged, png, ""},
        RefusalRow{{"png_truncated"}, [] { return cut(small_png(), 60); }, damaged, png, ""},
        RefusalRow{{"png_without_its_end"},
                   [] { return without_last(small_png(), 12); },
                   damaged,
                   png,
                   ""},
        RefusalRow{{"png_size_bomb"},
                   [] { return png_claiming(small_png(), 20000, 20000); },
                   too_large,
                   png,
                   ""},
        RefusalRow{{"png_index_past_palette"}, png_index_past_palette, damaged, png, "palette"},
        // 100 megapixels exactly are allowed: the file is only too short.
        RefusalRow{{"png_of_100_megapixels"},
                   [] { return png_claiming(grey_png(), 10000, 10000); },
                   damaged,
                   png,
                   ""},
        RefusalRow{{"png_of_one_row_more"},
                   [] { return png_claiming(grey_png(), 10000, 10001); },
                   too_large,
                   png,
                   "megapixels"},
        // Under 100 megapixels, but a side past 65535.
        RefusalRow{{"png_of_65535_columns"},
                   [] { return png_claiming(grey_png(), 65535, 1); },
                   damaged,
                   png,
                   ""},
        RefusalRow{{"png_of_65536_columns"},
                   [] { return png_claiming(grey_png(), 65536, 1); },
                   too_large,
                   png,
                   "a side"},
        RefusalRow{{"png_of_100_million_columns"},
                   [] { return png_claiming(grey_png(), 100'000'000, 1); },
                   too_large,
                   png,
                   "a side"},
        RefusalRow{{"png_of_100_million_rows"},
                   [] { return png_claiming(grey_png(), 1, 100'000'000); },
                   too_large,
                   png,
                   "a side"},
        // An index equal to the palette's size names no colour.
        RefusalRow{{"png_index_at_palette_size"},
                   [] { return palette_png(5, 5); },
                   damaged,
                   png,
                   "palette"},
        RefusalRow{
            {"png_index_last_in_palette"}, [] { return palette_png(5, 4); }, decoded, png, ""}),
    row_name);

// 65535 x 65535 is far past 100 megapixels. A progressive CMYK file at 10000 x 10000 is refused as
// too large, while a grey baseline file of the same size ends damaged, so that refusal rests on
// more than the pixel count. The 500 and 501 scan rows mark where a scan count turns into damage.
INSTANTIATE_TEST_SUITE_P(
    Jpeg, DecodeRefusal,
    testing::Values(
        RefusalRow{{"jpeg_damaged"},
                   [] { return jpeg_with_frame(small_jpeg(), 12, 24, 16); },
                   damaged,
                   jpeg,
                   ""},
        RefusalRow{
            {"jpeg_truncated"}, [] { return jpeg_cut_in_scans(small_jpeg()); }, damaged, jpeg, ""},
        RefusalRow{{"jpeg_progressive_truncated"},
                   [] { return jpeg_cut_in_scans(small_jpeg(JpegColour::ycc, true)); },
                   damaged,
                   jpeg,
                   ""},
        RefusalRow{{"jpeg_second_start_for_its_end"}, jpeg_second_start, damaged, jpeg, ""},
        RefusalRow{{"jpeg_size_bomb"},
                   [] { return jpeg_with_frame(small_jpeg(), 8, 20000, 20000); },
                   too_large,
                   jpeg,
                   ""},
        RefusalRow{{"jpeg_over_libjpeg_limit"},
                   [] { return jpeg_with_frame(small_jpeg(), 8, 65535, 65535); },
                   too_large,
                   jpeg,
                   ""},
        RefusalRow{
            {"jpeg_progressive_memory_bomb"},
            [] { return jpeg_with_frame(small_jpeg(JpegColour::cmyk, true), 8, 10000, 10000); },
            too_large,
            jpeg,
            ""},
        RefusalRow{{"jpeg_too_many_scans"},
                   [] { return small_jpeg(JpegColour::grey, false, 8); },
                   damaged,
                   jpeg,
                   "scans"},
        RefusalRow{{"jpeg_of_100_megapixels"},
                   [] { return jpeg_with_frame(grey_jpeg(false), 8, 10000, 10000); },
                   damaged,
                   jpeg,
                   ""},
        RefusalRow{{"jpeg_of_one_column_more"},
                   [] { return jpeg_with_frame(grey_jpeg(false), 8, 10001, 10000); },
                   too_large,
                   jpeg,
                   "megapixels"},
        RefusalRow{{"jpeg_of_500_scans"}, [] { return jpeg_of_scans(500); }, decoded, jpeg, ""},
        RefusalRow{
            {"jpeg_of_501_scans"}, [] { return jpeg_of_scans(501); }, damaged, jpeg, "scans"},
        RefusalRow{{"jpeg_without_its_end_marker"},
                   [] { return without_last(grey_jpeg(false), 2); },
                   damaged,
                   jpeg,
                   ""},
        RefusalRow{{"progressive_jpeg_without_its_end_marker"},
                   [] { return without_last(grey_jpeg(true), 2); },
                   damaged,
                   jpeg,
                   ""},
        RefusalRow{{"progressive_jpeg_cut_at_its_last_scan"},
                   [] { return cut_before_scan(grey_jpeg(true), -1); },
                   damaged,
                   jpeg,
                   ""},
        RefusalRow{{"progressive_jpeg_cut_at_its_second_scan"},
                   [] { return cut_before_scan(grey_jpeg(true), 1); },
                   damaged,
                   jpeg,
                   ""}),
    row_name);

// A frame at left 65530 that is 16 wide reaches column 65546, past a 16-bit side, even though its
// 256 pixels are few. In the last row, transparent index 2 lies past a 2-colour map, but index 3
// still names nothing, so the file is damaged.
INSTANTIATE_TEST_SUITE_P(
    Gif, DecodeRefusal,
    testing::Values(
        RefusalRow{{"gif_damaged"}, gif_damaged, damaged, gif, ""},
        RefusalRow{{"gif_truncated"}, [] { return cut(small_gif(), 70); }, damaged, gif, ""},
        RefusalRow{
            {"gif_screen_bomb"}, [] { return small_gif_claiming(gif_screen); }, too_large, gif, ""},
        RefusalRow{{"gif_frame_bomb"},
                   [] { return small_gif_claiming(gif_descriptor + 5); },
                   too_large,
                   gif,
                   ""},
        RefusalRow{{"gif_index_past_map"}, [] { return small_gif(2, 3); }, damaged, gif, "palette"},
        RefusalRow{{"gif_without_frame"}, gif_without_frame, damaged, gif, ""},
        RefusalRow{{"gif_of_100_megapixels"},
                   [] { return palette_gif_claiming(10000, 10000); },
                   damaged,
                   gif,
                   ""},
        RefusalRow{{"gif_of_one_row_more"},
                   [] { return palette_gif_claiming(10000, 10001); },
                   too_large,
                   gif,
                   "megapixels"},
        RefusalRow{{"gif_frame_reaching_past_65535"},
                   [] { return palette_gif_claiming(16, 16, 65530); },
                   too_large,
                   gif,
                   "a side"},
        RefusalRow{
            {"gif_index_at_map_size"}, [] { return palette_gif(2, 2); }, damaged, gif, "palette"},
        RefusalRow{{"gif_index_last_in_map"}, [] { return palette_gif(2, 1); }, decoded, gif, ""},
        // The transparent index is the one index allowed past the map.
        RefusalRow{{"gif_index_at_map_size_but_transparent_past_it"},
                   [] { return palette_gif(2, 3, 2); },
                   damaged,
                   gif,
                   "palette"}),
    row_name);

// 65535 columns by 1 row passes every limit and then fails on the missing row data, hence "row" in
// the detail; 65536 in either direction is refused for its side. A height of 0x80000000 is the
// most negative 32-bit value, whose top-down row count does not fit in 32 bits, and it ends
// damaged rather than too_large.
INSTANTIATE_TEST_SUITE_P(
    Bmp, DecodeRefusal,
    testing::Values(
        RefusalRow{
            {"bmp_rle8"}, [] { return bmp_with(bi_compression, 1); }, damaged, bmp, "compressed"},
        RefusalRow{{"bmp_unknown_header"}, [] { return bmp_with(bi_size, 64); }, damaged, bmp, ""},
        RefusalRow{{"bmp_pixels_inside_palette"},
                   [] { return bmp_with(bf_off_bits, 54); },
                   damaged,
                   bmp,
                   ""},
        RefusalRow{
            {"bmp_truncated"}, [] { return without_last(small_bmp(), 10); }, damaged, bmp, ""},
        RefusalRow{{"bmp_size_bomb"},
                   [] {
                       std::string b = bmp_with(bi_width, 20000);
                       // -20000 cast to 32 bits is a top-down height of 20000; with a width of
                       // 20000 that makes 400 megapixels.
                       write_field(b, bi_height, static_cast<std::uint32_t>(-20000));
                       return b;
                   },
                   too_large,
                   bmp,
                   ""},
        RefusalRow{{"bmp_height_of_int_min"},
                   [] { return bmp_with(bi_height, 0x80000000U); },
                   damaged,
                   bmp,
                   ""},
        RefusalRow{
            {"bmp_index_past_palette"}, [] { return small_bmp(10, 12); }, damaged, bmp, "palette"},
        RefusalRow{{"bmp_of_100_megapixels"},
                   [] { return bmp_sized(10000, -10000); },
                   damaged,
                   bmp,
                   "row"},
        RefusalRow{{"bmp_of_one_column_more"},
                   [] { return bmp_sized(10001, 10000); },
                   too_large,
                   bmp,
                   "megapixels"},
        RefusalRow{
            {"bmp_of_65535_columns"}, [] { return bmp_sized(65535, 1); }, damaged, bmp, "row"},
        RefusalRow{
            {"bmp_of_65536_columns"}, [] { return bmp_sized(65536, 1); }, too_large, bmp, "a side"},
        RefusalRow{
            {"bmp_of_65536_rows"}, [] { return bmp_sized(1, -65536); }, too_large, bmp, "a side"},
        RefusalRow{{"bmp_index_at_palette_size"},
                   [] { return palette_bmp(5, 5); },
                   damaged,
                   bmp,
                   "palette"},
        RefusalRow{
            {"bmp_index_last_in_palette"}, [] { return palette_bmp(5, 4); }, decoded, bmp, ""},
        // biClrUsed past what 8 bits allow is taken as 256.
        RefusalRow{{"bmp_of_300_colours_used"},
                   [] {
                       // All 256 colours are given and index 255 is used; the biClrUsed of 300
                       // that follows must not stop a full decode.
                       std::string bytes = palette_bmp(256, 255);
                       write_field(bytes, bi_clr_used, 300);
                       return bytes;
                   },
                   decoded,
                   bmp,
                   ""},
        RefusalRow{
            {"bmp_of_no_columns"}, [] { return bmp_sized(0, 8); }, damaged, bmp, "no pixels"}),
    row_name);

// Empty input, plain text, and the first four bytes of PNG's eight-byte signature all end as
// unknown_format, with no format to check.
INSTANTIATE_TEST_SUITE_P(
    NoKnownFormat, DecodeRefusal,
    testing::Values(
        RefusalRow{{"empty"}, [] { return std::string(); }, unknown, std::nullopt, ""},
        RefusalRow{
            {"text"}, [] { return std::string("hello, world\n"); }, unknown, std::nullopt, ""},
        RefusalRow{{"png_signature_cut_short"},
                   [] { return std::string("\x89PNG"); },
                   unknown,
                   std::nullopt,
                   ""}),
    row_name);

} // namespace
