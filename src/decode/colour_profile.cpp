// Profiles opened or built with Little CMS 2, checked, described and made
// into one conversion to sRGB; a profile that is sRGB already is left out.
#include "decode/colour_profile.h"

#include <lcms2.h>

#include <algorithm>
#include <utility>

struct ColourConversion {
    cmsHTRANSFORM transform = nullptr;
    std::vector<std::uint16_t> converted; // 3 a pixel

    ColourConversion() = default;
    ColourConversion(const ColourConversion &) = delete;
    ColourConversion &operator=(const ColourConversion &) = delete;
    ColourConversion(ColourConversion &&) = delete;
    ColourConversion &operator=(ColourConversion &&) = delete;
    ~ColourConversion()
    {
        if (transform != nullptr)
            cmsDeleteTransform(transform);
    }
};

namespace
{

static_assert(sizeof(Rgba) == 4, "lcms2 reads Rgba pixels as 4 bytes");

constexpr std::size_t longest_name = 64;

// A profile's problems come back as values; lcms2 prints nothing.
void stay_quiet(cmsContext /*context*/, cmsUInt32Number /*code*/, const char * /*text*/) {}

void silence_lcms2()
{
    static const bool silenced = [] {
        cmsSetLogErrorHandler(stay_quiet);
        return true;
    }();
    (void)silenced;
}

struct ProfileCloser {
    void operator()(void *profile) const
    {
        cmsCloseProfile(profile);
    }
};
using Profile = std::unique_ptr<void, ProfileCloser>;

struct CurveFreer {
    void operator()(cmsToneCurve *curve) const
    {
        cmsFreeToneCurve(curve);
    }
};
using Curve = std::unique_ptr<cmsToneCurve, CurveFreer>;

// Control characters escaped, and cut at longest_name.
std::string printable(std::string_view text)
{
    constexpr std::string_view digits = "0123456789abcdef";
    std::string shown;
    for (const char c : text) {
        if (shown.size() >= longest_name)
            return shown + "...";
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte >= 0x7f)
            shown += std::string("\\x") + digits[byte >> 4] + digits[byte & 15];
        else
            shown += c;
    }
    return shown;
}

std::string description_of(cmsHPROFILE profile)
{
    std::array<char, 256> text{};
    if (cmsGetProfileInfoASCII(profile, cmsInfoDescription, "en", "US", text.data(),
                               static_cast<cmsUInt32Number>(text.size())) == 0)
        return "";
    return printable(std::string_view(text.data()));
}

cmsColorSpaceSignature space_of(ProfileInput input)
{
    switch (input) {
    case ProfileInput::grey:
        return cmsSigGrayData;
    case ProfileInput::cmyk:
        return cmsSigCmykData;
    case ProfileInput::rgb:
        break;
    }
    return cmsSigRgbData;
}

std::string space_name(cmsColorSpaceSignature space)
{
    switch (space) {
    case cmsSigRgbData:
        return "RGB";
    case cmsSigGrayData:
        return "grey";
    case cmsSigCmykData:
        return "CMYK";
    default:
        return "other";
    }
}

cmsUInt32Number format_of(ProfileInput input)
{
    switch (input) {
    case ProfileInput::grey:
        return COLORSPACE_SH(PT_GRAY) | EXTRA_SH(3) | CHANNELS_SH(1) | BYTES_SH(1);
    case ProfileInput::cmyk:
        return TYPE_CMYK_8_REV;
    case ProfileInput::rgb:
        break;
    }
    return TYPE_RGBA_8;
}

std::uint8_t to_8_bits(std::uint16_t value)
{
    return static_cast<std::uint8_t>((std::uint32_t{value} * 255 + 32767) / 65535);
}

// Whether the conversion changes no colour by more than a level: tried on
// each channel's ramp, the grey ramp, and a grid of colours.
bool is_identity(ColourConversion &conversion, ProfileInput input)
{
    std::vector<Rgba> samples;
    for (int level = 0; level < 256; ++level) {
        const auto v = static_cast<std::uint8_t>(level);
        samples.push_back({v, v, v, 255});
        if (input == ProfileInput::rgb)
            samples.insert(samples.end(), {{v, 0, 0, 255}, {0, v, 0, 255}, {0, 0, v, 255}});
    }
    for (int step = 0; input == ProfileInput::rgb && step < 6 * 6 * 6; ++step)
        samples.push_back({static_cast<std::uint8_t>(step / 36 * 51),
                           static_cast<std::uint8_t>(step / 6 % 6 * 51),
                           static_cast<std::uint8_t>(step % 6 * 51), 255});
    std::vector<Rgba> converted = samples;
    convert_pixels(conversion, converted.data(), converted.size());
    const auto near = [](std::uint8_t a, std::uint8_t b) { return a - b <= 1 && b - a <= 1; };
    for (std::size_t i = 0; i < samples.size(); ++i)
        if (!near(samples[i].red, converted[i].red) ||
            !near(samples[i].green, converted[i].green) ||
            !near(samples[i].blue, converted[i].blue))
            return false;
    return true;
}

ProfileChoice choice_for(const Profile &profile, ProfileInput input, std::string name)
{
    const cmsColorSpaceSignature space = cmsGetColorSpace(profile.get());
    const cmsProfileClassSignature kind = cmsGetDeviceClass(profile.get());
    ProfileChoice choice = unusable_profile("");
    choice.note.name = std::move(name);
    if (space != space_of(input)) {
        choice.note.problem = "is for " + space_name(space) + " pictures, not " +
                              space_name(space_of(input)) + " ones";
        return choice;
    }
    if (kind == cmsSigLinkClass || kind == cmsSigAbstractClass || kind == cmsSigNamedColorClass) {
        choice.note.problem = "does not describe a picture's colours";
        return choice;
    }
    const Profile srgb(cmsCreate_sRGBProfile());
    auto conversion = std::make_shared<ColourConversion>();
    if (srgb)
        conversion->transform = cmsCreateTransform(profile.get(), format_of(input), srgb.get(),
                                                   TYPE_RGB_16, INTENT_PERCEPTUAL, 0);
    if (conversion->transform == nullptr) {
        choice.note.problem = "cannot be converted to sRGB";
        return choice;
    }
    choice.note.problem.clear();
    if (input != ProfileInput::cmyk && is_identity(*conversion, input)) {
        choice.note.outcome = ProfileOutcome::already_srgb;
        return choice;
    }
    choice.note.outcome = ProfileOutcome::converted;
    choice.conversion = std::move(conversion);
    return choice;
}

// The gAMA value as a decimal number, 45455 as 0.45455.
std::string gamma_text(std::uint32_t gamma)
{
    std::string fraction = std::to_string(100000 + gamma % 100000).substr(1);
    while (!fraction.empty() && fraction.back() == '0')
        fraction.pop_back();
    return std::to_string(gamma / 100000) + (fraction.empty() ? "" : "." + fraction);
}

std::string chunks_name(const PngColourChunks &chunks)
{
    if (!chunks.gamma)
        return "PNG chromaticities";
    const std::string gamma = "PNG gamma " + gamma_text(*chunks.gamma);
    return chunks.chromaticities ? gamma + " and chromaticities" : gamma;
}

constexpr std::array<std::uint32_t, 8> srgb_chromaticities = {31270, 32900, 64000, 33000,
                                                              30000, 60000, 15000, 6000};

// gAMA 0.45455 is what a writer of sRGB writes beside it, and what one
// that means sRGB writes alone.
bool says_srgb(const PngColourChunks &chunks)
{
    constexpr std::uint32_t srgb_gamma = 45455;
    constexpr std::uint32_t gamma_leeway = 5;
    constexpr std::uint32_t chromaticity_leeway = 1000;
    const auto near = [](std::uint32_t a, std::uint32_t b, std::uint32_t leeway) {
        return a - b <= leeway || b - a <= leeway;
    };
    if (chunks.gamma && !near(*chunks.gamma, srgb_gamma, gamma_leeway))
        return false;
    if (!chunks.chromaticities)
        return true;
    for (std::size_t i = 0; i < srgb_chromaticities.size(); ++i)
        if (!near((*chunks.chromaticities)[i], srgb_chromaticities[i], chromaticity_leeway))
            return false;
    return true;
}

// Each point's x and y above 0 and at most 1 together.
bool valid_chromaticities(const std::array<std::uint32_t, 8> &values)
{
    for (std::size_t i = 0; i < values.size(); i += 2)
        if (values[i] == 0 || values[i + 1] == 0 || values[i] > 100000 ||
            values[i + 1] > 100000 - values[i])
            return false;
    return true;
}

cmsCIExyY point(const std::array<std::uint32_t, 8> &values, std::size_t at)
{
    return {values[at] / 100000.0, values[at + 1] / 100000.0, 1.0};
}

Curve tone_curve(const PngColourChunks &chunks)
{
    if (chunks.gamma)
        return Curve(cmsBuildGamma(nullptr, 100000.0 / *chunks.gamma));
    const std::array<cmsFloat64Number, 5> srgb = {2.4, 1 / 1.055, 0.055 / 1.055, 1 / 12.92,
                                                  0.04045};
    return Curve(cmsBuildParametricToneCurve(nullptr, 4, srgb.data()));
}

Profile built_profile(const PngColourChunks &chunks, ProfileInput input)
{
    const Curve curve = tone_curve(chunks);
    if (!curve)
        return nullptr;
    if (input == ProfileInput::grey)
        return Profile(cmsCreateGrayProfile(cmsD50_xyY(), curve.get()));
    const std::array<std::uint32_t, 8> &values =
        chunks.chromaticities.value_or(srgb_chromaticities);
    const cmsCIExyY white = point(values, 0);
    const cmsCIExyYTRIPLE primaries = {point(values, 2), point(values, 4), point(values, 6)};
    std::array<cmsToneCurve *, 3> curves = {curve.get(), curve.get(), curve.get()};
    return Profile(cmsCreateRGBProfile(&white, &primaries, curves.data()));
}

// Whether the size in the profile's header, which lcms2 does not check
// against the bytes, is within them: a profile cut short may open, then
// fail at its first missing tag.
bool whole_profile(std::string_view icc)
{
    constexpr std::size_t header_size = 128;
    if (icc.size() < header_size)
        return false;
    std::uint32_t declared = 0;
    for (std::size_t i = 0; i < 4; ++i)
        declared = (declared << 8) | static_cast<unsigned char>(icc[i]);
    return declared >= header_size && declared <= icc.size();
}

} // namespace

ProfileChoice unusable_profile(std::string problem)
{
    ProfileChoice choice;
    choice.note.outcome = ProfileOutcome::unusable;
    choice.note.problem = std::move(problem);
    return choice;
}

ProfileChoice icc_profile_choice(std::string_view icc, ProfileInput input)
{
    silence_lcms2();
    if (icc.size() > largest_profile_bytes)
        return unusable_profile(too_large_profile);
    if (!whole_profile(icc))
        return unusable_profile(damaged_profile);
    const Profile profile(
        cmsOpenProfileFromMem(icc.data(), static_cast<cmsUInt32Number>(icc.size())));
    if (!profile)
        return unusable_profile(damaged_profile);
    std::string name = description_of(profile.get());
    return choice_for(profile, input, name.empty() ? "an unnamed profile" : std::move(name));
}

ProfileChoice png_chunks_choice(const PngColourChunks &chunks, ProfileInput input)
{
    silence_lcms2();
    if ((chunks.gamma && *chunks.gamma == 0) ||
        (chunks.chromaticities && !valid_chromaticities(*chunks.chromaticities)))
        return unusable_profile(damaged_profile);
    ProfileChoice choice;
    choice.note.name = chunks_name(chunks);
    if (says_srgb(chunks)) {
        choice.note.outcome = ProfileOutcome::already_srgb;
        return choice;
    }
    const Profile profile = built_profile(chunks, input);
    if (!profile)
        return unusable_profile("cannot be converted to sRGB");
    return choice_for(profile, input, choice.note.name);
}

void convert_pixels(ColourConversion &conversion, Rgba *pixels, std::size_t count)
{
    conversion.converted.resize(3 * count);
    cmsDoTransform(conversion.transform, pixels, conversion.converted.data(),
                   static_cast<cmsUInt32Number>(count));
    const std::uint16_t *rgb = conversion.converted.data();
    for (std::size_t i = 0; i < count; ++i, rgb += 3)
        pixels[i] = {to_8_bits(rgb[0]), to_8_bits(rgb[1]), to_8_bits(rgb[2]), pixels[i].alpha};
}

void convert_cmyk(ColourConversion &conversion, const std::uint8_t *cmyk, std::size_t count,
                  Rgba *pixels)
{
    conversion.converted.resize(3 * count);
    cmsDoTransform(conversion.transform, cmyk, conversion.converted.data(),
                   static_cast<cmsUInt32Number>(count));
    const std::uint16_t *rgb = conversion.converted.data();
    for (std::size_t i = 0; i < count; ++i, rgb += 3)
        pixels[i] = {to_8_bits(rgb[0]), to_8_bits(rgb[1]), to_8_bits(rgb[2]), 255};
}

void convert_palette(ColourConversion &conversion, std::vector<Rgba> &palette)
{
    convert_pixels(conversion, palette.data(), palette.size());
}
