// Exif data that cannot be trusted, in a JPEG: the picture is converted as
// stored, as though it had none.
#include "support/exif_files.h"
#include "support/picture_files.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace
{

ChildRun run_convert(const std::vector<std::string> &args)
{
    // The converter's built path becomes argv[0], and the caller's arguments follow it unchanged.
    std::vector<std::string> argv{built_file(HUESPIN_CONVERT_BINARY_NAME)};
    argv.insert(argv.end(), args.begin(), args.end());
    return run_program(argv);
}

// 32 x 40 pixels, every one unlike its mirror images.
std::string plain_jpeg()
{
    std::vector<Rgba> pixels;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 32; ++x)
            pixels.push_back({static_cast<std::uint8_t>(x * 8), static_cast<std::uint8_t>(y * 6),
                              static_cast<std::uint8_t>(x < 8 && y < 20 ? 250 : 40), 255});
    // The empty options add no Exif, so this file is the reference the damaged copies are measured
    // against.
    return jpeg_file(32, 40, pixels, {});
}

// The name from NamedRow labels each instantiated case through row_name.
struct DamagedExifCase : NamedRow {
    std::string exif;
};

using ConvertDamagedExif = testing::TestWithParam<DamagedExifCase>;

// Exif data that cannot be trusted leaves the picture as stored.
TEST_P(ConvertDamagedExif, LeavesThePictureAsStored)
{
    TempDir dir;
    write_file(dir.file("damaged.jpg"), jpeg_with_exif(plain_jpeg(), GetParam().exif));
    write_file(dir.file("plain.jpg"), plain_jpeg());
    // The run is kept whole so that its error text can be shown if its exit code is not 0.
    const ChildRun damaged = run_convert({"-o", dir.file("damaged.sys"), dir.file("damaged.jpg")});
    // The plain conversion must succeed first, or the byte comparison below would mean nothing.
    ASSERT_EQ(run_convert({"-o", dir.file("plain.sys"), dir.file("plain.jpg")}).exit_code, 0);
    ASSERT_EQ(damaged.exit_code, 0) << damaged.err;
    // A damaged orientation must not be reported at all, not even as ignored.
    EXPECT_EQ(damaged.out.find("orientation"), std::string::npos) << damaged.out;
    // Byte-for-byte equality shows the pixels were laid exactly as stored.
    EXPECT_TRUE(same_bytes(read_file(dir.file("damaged.sys")), read_file(dir.file("plain.sys"))));
}

// The string is taken by value, so the caller's copy is untouched; an at beyond size() makes
// replace throw std::out_of_range.
std::string with_byte(std::string bytes, std::size_t at, char value)
{
    bytes.replace(at, 1, 1, value);
    return bytes;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ConvertDamagedExif,
    testing::Values(
        DamagedExifCase{{"OrientationNine"}, exif_data(9, true)},
        DamagedExifCase{{"OrientationZero"}, exif_data(0, false)},
        DamagedExifCase{{"NotAShort"}, with_byte(exif_data(6, true), 25, 4)},
        DamagedExifCase{{"DirectoryPastTheEnd"}, with_byte(exif_data(6, true), 7, '\x7f')},
        DamagedExifCase{{"DirectoryFarPastTheEnd"}, with_byte(exif_data(6, false), 7, '\xff')},
        DamagedExifCase{{"MoreEntriesThanHeldAndNoOrientation"},
                        with_byte(with_byte(exif_data(5, true), 8, '\xff'), 23, 0x13)},
        DamagedExifCase{{"CutInTheOrientation"}, exif_data(6, true).substr(0, 31)},
        DamagedExifCase{{"NoByteOrder"}, with_byte(exif_data(6, true), 0, 'X')},
        DamagedExifCase{{"NoMagic"}, with_byte(exif_data(6, false), 2, 43)},
        DamagedExifCase{{"Empty"}, ""}),
    row_name);

} // namespace
