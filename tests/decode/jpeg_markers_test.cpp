// A JPEG's orientation as libjpeg's kept markers give it: the first APP1
// marker that holds Exif data counts, wherever it lies among the other
// markers before the first scan.
#include "decode/decode.h"
#include "decode/decode_files.h"
#include "support/exif_files.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{

// jpeg with an APP1 marker of payload just after its start-of-picture
// marker, before any other.
std::string with_app1(const std::string &jpeg, const std::string &payload)
{
    const std::size_t length = payload.size() + 2;
    std::string marker = "\xff\xe1";
    marker += static_cast<char>(length >> 8U);
    marker += static_cast<char>(length & 0xffU);
    return jpeg.substr(0, 2) + marker + payload + jpeg.substr(2);
}

// An APP1 marker of XMP, which cameras write beside their Exif data.
std::string xmp()
{
    std::string payload = "http://ns.adobe.com/xap/1.0/";
    payload += '\0';
    return payload + "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"/>";
}

struct MarkerRow : NamedRow {
    std::function<std::string()> bytes;
    Orientation orientation;
};

using DecodeJpegMarkers = testing::TestWithParam<MarkerRow>;

TEST_P(DecodeJpegMarkers, GiveTheFirstExifOrientation)
{
    RowReader reader;
    reader.begin = [](int /*width*/, int /*height*/) {};
    reader.row = [](int /*y*/, const Rgba * /*pixels*/, const std::uint8_t * /*indices*/) {};
    const DecodeResult result = decode_picture(GetParam().bytes(), reader);
    ASSERT_EQ(result.status, DecodeStatus::decoded) << result.detail;
    EXPECT_EQ(result.info.orientation, GetParam().orientation);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DecodeJpegMarkers,
    testing::Values(
        MarkerRow{{"none"}, [] { return small_jpeg(); }, Orientation::as_stored},
        MarkerRow{{"exif_first"},
                  [] { return jpeg_with_exif(small_jpeg(), exif_data(6, true)); },
                  Orientation::turned_right},
        MarkerRow{
            {"xmp_before_exif"},
            [] { return with_app1(jpeg_with_exif(small_jpeg(), exif_data(8, false)), xmp()); },
            Orientation::turned_left},
        MarkerRow{
            {"xmp_alone"}, [] { return with_app1(small_jpeg(), xmp()); }, Orientation::as_stored},
        MarkerRow{{"the_first_of_two_exif"},
                  [] {
                      const std::string second = jpeg_with_exif(small_jpeg(), exif_data(6, true));
                      return jpeg_with_exif(second, exif_data(3, false));
                  },
                  Orientation::turned_180},
        // libjpeg reads past stray bytes between markers, and so the Exif
        // data after them counts, as the picture does.
        MarkerRow{{"stray_bytes_before_exif"},
                  [] {
                      std::string bytes =
                          with_app1(jpeg_with_exif(small_jpeg(), exif_data(6, true)), xmp());
                      return bytes.insert(2 + 4 + xmp().size(), "\x01\x02");
                  },
                  Orientation::turned_right}),
    row_name);

} // namespace
