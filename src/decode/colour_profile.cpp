// Profiles opened or built with Little CMS 2, checked, described and made
// into one conversion to sRGB; a profile that is sRGB already is left out.
#include "decode/lcms_profile.h"

#include <algorithm>
#include <array>
#include <utility>

// Owns one lcms2 transform and deletes it when destroyed; copying and moving are deleted so that
// only one object ever frees it, and it is shared through ProfileChoice's shared_ptr instead. The
// converted buffer is reused as scratch space by every conversion call, so calls on one conversion
// must not overlap.
struct ColourConversion {
    cmsHTRANSFORM transform = nullptr;
    // Resized to three 16-bit values per pixel on each call, holding the transform's RGB output
    // before it is rounded to 8 bits.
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

// The input formats step four bytes per pixel (RGBA, or grey plus three skipped bytes), so Rgba
// must have no padding.
static_assert(sizeof(Rgba) == 4, "lcms2 reads Rgba pixels as 4 bytes");

constexpr std::size_t longest_name = 64;

// Installed as lcms2's error handler so that failures print nothing; they still show up as null
// profiles or transforms.
void stay_quiet(cmsContext /*context*/, cmsUInt32Number /*code*/, const char * /*text*/) {}

// Control characters escaped, and cut at longest_name.
std::string printable(std::string_view text)
{
    // Escapes each byte outside 0x20 to 0x7e, so byte 0x1b becomes the four characters \x1b. The
    // length is checked before each character is added, so an escape can push the text up to 67
    // characters before "..." is appended, and text of exactly 64 printable characters gets no
    // "...".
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
    // The description is read into a zeroed buffer and then cut at the first NUL. A profile
    // without a description gives "", which icc_profile_choice turns into "an unnamed profile".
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
        // Grey reads one byte and skips three, so an Rgba's red is taken as the grey and the rest
        // is ignored. CMYK is read with its bytes inverted. The output, TYPE_RGB_16, has no alpha.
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
    // Rounds to the nearest value, so 65535 gives 255 and 257 gives (65535 + 32767) / 65535 = 1.
    return static_cast<std::uint8_t>((std::uint32_t{value} * 255 + 32767) / 65535);
}

// Whether the conversion changes no colour by more than a level: tried on
// each channel's ramp, the grey ramp, and a grid of colours.
bool is_identity(ColourConversion &conversion, ProfileInput input)
{
    // Grey gets 256 grey levels. RGB also gets the three channel ramps and a 6×6×6 grid in steps
    // of 51, 1240 samples in all. For example, step 43 gives (51, 51, 51).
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
    // The bytes are promoted to int, so the subtractions can be negative; a difference of at most
    // one level passes. Alpha is not compared.
    const auto near = [](std::uint8_t a, std::uint8_t b) { return a - b <= 1 && b - a <= 1; };
    for (std::size_t i = 0; i < samples.size(); ++i)
        if (!near(samples[i].red, converted[i].red) ||
            !near(samples[i].green, converted[i].green) ||
            !near(samples[i].blue, converted[i].blue))
            return false;
    return true;
}

// The colour black becomes: for CMYK, as stored inverted, the black ink
// alone at full and no other.
Rgba black_of(ColourConversion &conversion, ProfileInput input)
{
    Rgba black{0, 0, 0, 255};
    if (input != ProfileInput::cmyk) {
        convert_pixels(conversion, &black, 1);
        return black;
    }
    // CMYK is stored inverted, so 255 means no ink and 0 means full ink: this is black ink alone
    // at full.
    const std::array<std::uint8_t, 4> black_ink{255, 255, 255, 0};
    convert_cmyk(conversion, black_ink.data(), 1, &black);
    return black;
}

} // namespace

ProfileChoice lcms_profile_choice(const Profile &profile, ProfileInput input, std::string name)
{
    const cmsColorSpaceSignature space = cmsGetColorSpace(profile.get());
    const cmsProfileClassSignature kind = cmsGetDeviceClass(profile.get());
    // The choice starts out unusable with the name set, so every early return reports which
    // profile failed.
    ProfileChoice choice = unusable_profile("");
    choice.note.name = std::move(name);
    if (space != space_of(input)) {
        choice.note.problem = "is for " + space_name(space) + " pictures, not " +
                              space_name(space_of(input)) + " ones";
        return choice;
    }
    // Device link, abstract and named-colour profiles cannot serve as a source profile for a
    // picture.
    if (kind == cmsSigLinkClass || kind == cmsSigAbstractClass || kind == cmsSigNamedColorClass) {
        choice.note.problem = "does not describe a picture's colours";
        return choice;
    }
    // If building sRGB fails, no transform is made and the profile is reported as not convertible.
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
    // CMYK is always converted. For an identity profile the conversion is dropped on return, so an
    // already_srgb choice carries none.
    if (input != ProfileInput::cmyk && is_identity(*conversion, input)) {
        choice.note.outcome = ProfileOutcome::already_srgb;
        return choice;
    }
    choice.note.outcome = ProfileOutcome::converted;
    choice.note.black = black_of(*conversion, input);
    choice.conversion = std::move(conversion);
    return choice;
}

namespace
{

// Whether the size in the profile's header, which lcms2 does not check
// against the bytes, is within them: a profile cut short may open, then
// fail at its first missing tag.
bool whole_profile(std::string_view icc)
{
    // The first four bytes hold the declared size, big-endian. For example, 00 00 02 00 is 512,
    // which is accepted only if the data holds at least 512 bytes.
    constexpr std::size_t header_size = 128;
    if (icc.size() < header_size)
        return false;
    std::uint32_t declared = 0;
    for (std::size_t i = 0; i < 4; ++i)
        declared = (declared << 8) | static_cast<unsigned char>(icc[i]);
    return declared >= header_size && declared <= icc.size();
}

} // namespace

void silence_lcms2()
{
    // The static initialiser runs the lambda exactly once, even with concurrent first calls.
    static const bool silenced = [] {
        cmsSetLogErrorHandler(stay_quiet);
        return true;
    }();
    (void)silenced;
}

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
    // The size limit is checked before anything is parsed, which also keeps the cast to
    // cmsUInt32Number from truncating.
    if (icc.size() > largest_profile_bytes)
        return unusable_profile(too_large_profile);
    if (!whole_profile(icc))
        return unusable_profile(damaged_profile);
    const Profile profile(
        cmsOpenProfileFromMem(icc.data(), static_cast<cmsUInt32Number>(icc.size())));
    if (!profile)
        return unusable_profile(damaged_profile);
    std::string name = description_of(profile.get());
    return lcms_profile_choice(profile, input,
                               name.empty() ? "an unnamed profile" : std::move(name));
}

void convert_pixels(ColourConversion &conversion, Rgba *pixels, std::size_t count)
{
    // The transform reads the pixels in the format fixed when it was built and writes 16-bit RGB
    // into the scratch buffer. Each result is then rounded back, with the pixel's own alpha copied
    // over, since the output has none.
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
    // Same steps as convert_pixels, but CMYK carries no alpha, so every result is opaque.
    conversion.converted.resize(3 * count);
    cmsDoTransform(conversion.transform, cmyk, conversion.converted.data(),
                   static_cast<cmsUInt32Number>(count));
    const std::uint16_t *rgb = conversion.converted.data();
    for (std::size_t i = 0; i < count; ++i, rgb += 3)
        pixels[i] = {to_8_bits(rgb[0]), to_8_bits(rgb[1]), to_8_bits(rgb[2]), 255};
}

void convert_palette(ColourConversion &conversion, std::vector<Rgba> &palette)
{
    // Palette entries are Rgba, so they go through the same path as rows, using the input format
    // the conversion was built with.
    convert_pixels(conversion, palette.data(), palette.size());
}
