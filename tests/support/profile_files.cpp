// Test colour profiles and the pictures that carry them, made with lcms2
// and zlib.
#include "support/profile_files.h"

#include <lcms2.h>
#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <memory>

// The description that wide_rgb_profile writes into its profile.
const std::string wide_rgb_name = "huespin wide RGB test profile";

namespace
{

// The deleter behind Profile, so each lcms2 profile is closed when it leaves scope, on every
// return.
struct ProfileCloser {
    void operator()(void *profile) const
    {
        cmsCloseProfile(profile);
    }
};
using Profile = std::unique_ptr<void, ProfileCloser>;

[[noreturn]] void fail(const std::string &what)
{
    std::cerr << "profile_files: " << what << '\n';
    std::abort();
}

void describe(cmsHPROFILE profile, const std::string &description)
{
    // A one-entry multilingual text in en-US becomes the profile's description tag, and is freed
    // once written.
    cmsMLU *text = cmsMLUalloc(nullptr, 1);
    if (text == nullptr || cmsMLUsetASCII(text, "en", "US", description.c_str()) == 0 ||
        cmsWriteTag(profile, cmsSigProfileDescriptionTag, text) == 0)
        fail("cannot describe a profile");
    cmsMLUfree(text);
}

std::string saved(cmsHPROFILE profile)
{
    // The first call, with a null buffer, only reports the size. The second fills a string of
    // exactly that size.
    cmsUInt32Number size = 0;
    if (profile == nullptr || cmsSaveProfileToMem(profile, nullptr, &size) == 0)
        fail("cannot save a profile");
    std::string bytes(size, '\0');
    if (cmsSaveProfileToMem(profile, bytes.data(), &size) == 0)
        fail("cannot save a profile");
    return bytes;
}

Profile opened(const std::string &bytes)
{
    Profile profile(
        cmsOpenProfileFromMem(bytes.data(), static_cast<cmsUInt32Number>(bytes.size())));
    if (!profile)
        fail("cannot open a profile");
    return profile;
}

// Treats pixels as 8-bit sRGB with alpha and converts them into the given profile with perceptual
// intent, into the layout output_format names.
std::vector<Rgba> from_srgb(const std::string &bytes, const std::vector<Rgba> &pixels,
                            cmsUInt32Number output_format)
{
    const Profile profile = opened(bytes);
    const Profile srgb(cmsCreate_sRGBProfile());
    cmsHTRANSFORM transform = cmsCreateTransform(srgb.get(), TYPE_RGBA_8, profile.get(),
                                                 output_format, INTENT_PERCEPTUAL, 0);
    if (transform == nullptr)
        fail("cannot make a transform");
    // Starting from a copy means that any byte the output format does not write keeps the input
    // pixel's value.
    std::vector<Rgba> converted = pixels;
    cmsDoTransform(transform, pixels.data(), converted.data(),
                   static_cast<cmsUInt32Number>(pixels.size()));
    cmsDeleteTransform(transform);
    return converted;
}

// The light through plain inks: 16-bit CMYK (ink) to 16-bit XYZ, which
// follows the light more closely than Lab between the table's points.
// NOLINTBEGIN(cppcoreguidelines-pro-bounds-pointer-arithmetic): lcms2 passes arrays.
// The black ink lets through light_through_black of the light at full.
struct Inks {
    cmsHTRANSFORM to_xyz = nullptr;
    double light_through_black = 0;
};

// A CLUT sampler that maps ink amounts (0 to 65535) to light. The black lets through
// light_through_black + (1 - light_through_black) × (1 - K), and each colour lets through (1 -
// ink) times that. For example, with 0.1 and full K, a colour with no ink gives 0.1. The result
// then goes through to_xyz. Returning 1 lets the sampling go on.
int plain_inks(const cmsUInt16Number *in, cmsUInt16Number *out, void *cargo)
{
    const Inks &inks = *static_cast<const Inks *>(cargo);
    std::array<cmsFloat64Number, 3> rgb{};
    const double black =
        inks.light_through_black + (1 - inks.light_through_black) * (1 - in[3] / 65535.0);
    for (std::size_t i = 0; i < 3; ++i)
        rgb[i] = (1 - in[i] / 65535.0) * black;
    cmsDoTransform(inks.to_xyz, rgb.data(), out, 1);
    return 1;
}
// NOLINTEND(cppcoreguidelines-pro-bounds-pointer-arithmetic)

std::uint32_t crc_of(const std::string &type_and_data)
{
    // NOLINTNEXTLINE(cppcoreguidelines-pro-type-reinterpret-cast): zlib reads raw bytes.
    const auto *bytes = reinterpret_cast<const Bytef *>(type_and_data.data());
    // The PNG CRC is zlib's CRC-32 over the chunk's type and data.
    return static_cast<std::uint32_t>(crc32(0, bytes, static_cast<uInt>(type_and_data.size())));
}

} // namespace

std::string rgb_profile(const std::string &description, const std::array<double, 8> &points,
                        double gamma)
{
    // points holds the white point's x,y, then red's, green's and blue's, each with Y set to 1.
    const cmsCIExyY white = {points[0], points[1], 1};
    const cmsCIExyYTRIPLE primaries = {
        {points[2], points[3], 1}, {points[4], points[5], 1}, {points[6], points[7], 1}};
    cmsToneCurve *curve = cmsBuildGamma(nullptr, gamma);
    // The same curve serves all three channels.
    std::array<cmsToneCurve *, 3> curves = {curve, curve, curve};
    const Profile profile(cmsCreateRGBProfile(&white, &primaries, curves.data()));
    cmsFreeToneCurve(curve);
    describe(profile.get(), description);
    return saved(profile.get());
}

std::string wide_rgb_profile()
{
    // A D65 white point and a gamma of 2.2, with the green primary at (0.21,0.71), outside sRGB's
    // triangle.
    return rgb_profile(wide_rgb_name, {0.3127, 0.3290, 0.64, 0.33, 0.21, 0.71, 0.15, 0.06}, 2.2);
}

std::string grey_profile(const std::string &description, double gamma)
{
    cmsToneCurve *curve = cmsBuildGamma(nullptr, gamma);
    // A grey profile whose white point is D50.
    const Profile profile(cmsCreateGrayProfile(cmsD50_xyY(), curve));
    cmsFreeToneCurve(curve);
    describe(profile.get(), description);
    return saved(profile.get());
}

std::string cmyk_profile(const std::string &description)
{
    // 0 means the black ink lets no light through.
    return cmyk_profile_with_black(description, 0);
}

std::string cmyk_profile_with_black(const std::string &description, double light_through_black)
{
    // 17 points on each of four inks makes 17^4 = 83521 table entries.
    constexpr int grid_points = 17;
    const Profile srgb(cmsCreate_sRGBProfile());
    const Profile xyz(cmsCreateXYZProfile());
    // The sampler works in sRGB doubles, and this transform turns them into 16-bit XYZ for the
    // table.
    cmsHTRANSFORM to_xyz = cmsCreateTransform(srgb.get(), TYPE_RGB_DBL, xyz.get(), TYPE_XYZ_16,
                                              INTENT_RELATIVE_COLORIMETRIC, 0);
    Inks inks{to_xyz, light_through_black};
    const Profile profile(cmsCreateProfilePlaceholder(nullptr));
    cmsPipeline *pipeline = cmsPipelineAlloc(nullptr, 4, 3);
    cmsStage *table = cmsStageAllocCLut16bit(nullptr, grid_points, 4, 3, nullptr);
    // The table is filled through plain_inks before it joins the pipeline. The input curves are
    // inserted at the start after it, so the order is 4 curves, table, 3 curves; a null curve list
    // gives identity curves.
    if (to_xyz == nullptr || !profile || pipeline == nullptr || table == nullptr ||
        cmsStageSampleCLut16bit(table, plain_inks, &inks, 0) == 0 ||
        cmsPipelineInsertStage(pipeline, cmsAT_BEGIN, table) == 0 ||
        // The tag's type has curves around its table.
        cmsPipelineInsertStage(pipeline, cmsAT_BEGIN,
                               cmsStageAllocToneCurves(nullptr, 4, nullptr)) == 0 ||
        cmsPipelineInsertStage(pipeline, cmsAT_END, cmsStageAllocToneCurves(nullptr, 3, nullptr)) ==
            0)
        fail("cannot make a CMYK profile");
    // Version 2, as most CMYK profiles are: lcms2 takes the black of a version
    // 4 profile's perceptual table to be a grey, and would darken it.
    cmsSetProfileVersion(profile.get(), 2.1);
    // An output profile from CMYK to an XYZ connection space.
    cmsSetDeviceClass(profile.get(), cmsSigOutputClass);
    cmsSetColorSpace(profile.get(), cmsSigCmykData);
    cmsSetPCS(profile.get(), cmsSigXYZData);
    // The table goes in as AToB0, the perceptual direction from device to PCS, with D50 as the
    // media white.
    if (cmsWriteTag(profile.get(), cmsSigAToB0Tag, pipeline) == 0 ||
        cmsWriteTag(profile.get(), cmsSigMediaWhitePointTag, cmsD50_XYZ()) == 0)
        fail("cannot make a CMYK profile");
    describe(profile.get(), description);
    // The pipeline and the transform are needed only until the tag is written and the table is
    // sampled.
    cmsPipelineFree(pipeline);
    cmsDeleteTransform(to_xyz);
    return saved(profile.get());
}

std::string srgb_profile()
{
    const Profile profile(cmsCreate_sRGBProfile());
    return saved(profile.get());
}

std::vector<Rgba> into_rgb_profile(const std::string &profile, const std::vector<Rgba> &pixels)
{
    // Output keeps the RGBA byte layout.
    return from_srgb(profile, pixels, TYPE_RGBA_8);
}

std::vector<Rgba> into_grey_profile(const std::string &profile, const std::vector<Rgba> &pixels)
{
    // Each 4-byte Rgba takes one grey byte followed by three extra bytes. The grey lands in red,
    // and the rest keep the copied input.
    std::vector<Rgba> greys = from_srgb(
        profile, pixels, COLORSPACE_SH(PT_GRAY) | EXTRA_SH(3) | CHANNELS_SH(1) | BYTES_SH(1));
    for (Rgba &grey : greys)
        grey = {grey.red, grey.red, grey.red, 255};
    return greys;
}

std::string png_number(std::uint32_t value)
{
    std::string bytes(4, '\0');
    for (std::size_t i = 0; i < 4; ++i)
        bytes[i] = static_cast<char>(value >> (24 - 8 * i));
    return bytes;
}

std::string png_with_chunks(const std::string &png, const std::vector<PngChunk> &chunks)
{
    // The signature (8) plus the whole IHDR chunk (4 length, 4 type, 13 data, 4 CRC) is 33 bytes.
    // The chunks go right after IHDR, in the given order.
    constexpr std::size_t after_header = 8 + 25;
    std::string added;
    for (const PngChunk &chunk : chunks) {
        // A type such as "iCCP!" is written as "iCCP" with the CRC's low bit flipped, so its CRC
        // fails to match.
        const bool broken = chunk.type.back() == '!';
        const std::string type_and_data = chunk.type.substr(0, 4) + chunk.data;
        added += png_number(static_cast<std::uint32_t>(chunk.data.size())) + type_and_data +
                 png_number(crc_of(type_and_data) ^ (broken ? 1U : 0U));
    }
    return png.substr(0, after_header) + added + png.substr(after_header);
}

std::string iccp_data(const std::string &profile)
{
    // compressBound gives room for the worst case; the string is trimmed to the real size
    // afterwards.
    uLongf size = compressBound(static_cast<uLong>(profile.size()));
    std::string compressed(size, '\0');
    // NOLINTBEGIN(cppcoreguidelines-pro-type-reinterpret-cast): zlib takes raw bytes.
    if (compress(reinterpret_cast<Bytef *>(compressed.data()), &size,
                 reinterpret_cast<const Bytef *>(profile.data()),
                 static_cast<uLong>(profile.size())) != Z_OK)
        fail("cannot compress a profile");
    // NOLINTEND(cppcoreguidelines-pro-type-reinterpret-cast)
    compressed.resize(size);
    // The keyword "ICC profile", its null terminator, and compression method 0 (13 bytes),
    // followed by the zlib stream.
    return std::string("ICC profile\0\0", 13) + compressed;
}

std::string jpeg_with_app2(const std::string &jpeg, const std::vector<std::string> &markers)
{
    std::string added;
    for (const std::string &data : markers) {
        // The length counts its own 2 bytes. For example, 100 data bytes give 102, stored as 0x00
        // 0x66.
        const std::size_t length = data.size() + 2;
        added += std::string("\xff\xe2") + static_cast<char>(length >> 8) +
                 static_cast<char>(length & 0xff) + data;
    }
    // The markers go right after SOI, the first 2 bytes.
    return jpeg.substr(0, 2) + added + jpeg.substr(2);
}

std::vector<std::string> icc_markers(const std::string &profile, std::size_t piece_size)
{
    // The piece count is rounded up. For example, a 1000-byte profile in pieces of 400 gives 3
    // pieces: 400, 400 and 200.
    const std::size_t count = (profile.size() + piece_size - 1) / piece_size;
    std::vector<std::string> markers;
    for (std::size_t i = 0; i < count; ++i)
        markers.push_back(std::string("ICC_PROFILE\0", 12) + static_cast<char>(i + 1) +
                          static_cast<char>(count) + profile.substr(i * piece_size, piece_size));
    return markers;
}

// Gathers every row into one vector in delivery order, width pixels each, ignoring y. The width is
// learned from begin before any row arrives.
Decoded decode_whole(const std::string &bytes)
{
    Decoded decoded;
    std::size_t width = 0;
    RowReader reader;
    reader.begin = [&width](int delivered_width, int /*height*/) {
        width = static_cast<std::size_t>(delivered_width);
    };
    reader.row = [&decoded, &width](int /*y*/, const Rgba *pixels,
                                    const std::uint8_t * /*indices*/) {
        decoded.pixels.insert(decoded.pixels.end(), pixels, pixels + width);
    };
    decoded.result = decode_picture(bytes, reader);
    return decoded;
}

int largest_difference(const std::vector<Rgba> &a, const std::vector<Rgba> &b)
{
    // Vectors of different lengths give 256, which is more than byte channels of equal-length
    // vectors can differ by.
    if (a.size() != b.size())
        return 256;
    int largest = 0;
    for (std::size_t i = 0; i < a.size(); ++i)
        largest =
            std::max({largest, std::abs(a[i].red - b[i].red), std::abs(a[i].green - b[i].green),
                      std::abs(a[i].blue - b[i].blue), std::abs(a[i].alpha - b[i].alpha)});
    return largest;
}
