// A profile built with Little CMS 2 from a PNG's gAMA and cHRM chunks.
#include "decode/lcms_profile.h"

namespace
{

// The gAMA value as a decimal number, 45455 as 0.45455.
std::string gamma_text(std::uint32_t gamma)
{
    // The remainder is padded to five digits by adding 100000 and dropping the leading 1: 2200
    // gives "102200", then "02200", then "022", so the result is "0.022". 100000 gives "00000",
    // which is emptied, so the result is "1".
    std::string fraction = std::to_string(100000 + gamma % 100000).substr(1);
    while (!fraction.empty() && fraction.back() == '0')
        fraction.pop_back();
    return std::to_string(gamma / 100000) + (fraction.empty() ? "" : "." + fraction);
}

std::string chunks_name(const PngColourChunks &chunks)
{
    // Only reached for chunks that hold at least one value, so no gamma here means chromaticities
    // alone.
    if (!chunks.gamma)
        return "PNG chromaticities";
    const std::string gamma = "PNG gamma " + gamma_text(*chunks.gamma);
    return chunks.chromaticities ? gamma + " and chromaticities" : gamma;
}

// The white point comes first, then red, green and blue, each as x then y in units of 1/100000;
// built_profile reads them in that order.
constexpr std::array<std::uint32_t, 8> srgb_chromaticities = {31270, 32900, 64000, 33000,
                                                              30000, 60000, 15000, 6000};

// gAMA 0.45455 is what a writer of sRGB writes beside it, and what one
// that means sRGB writes alone.
bool says_srgb(const PngColourChunks &chunks)
{
    constexpr std::uint32_t srgb_gamma = 45455;
    constexpr std::uint32_t gamma_leeway = 5;
    constexpr std::uint32_t chromaticity_leeway = 1000;
    // Unsigned subtraction wraps, so one of the two differences is the true distance and the other
    // is huge. For a = 45450 and b = 45455, a - b wraps, but b - a = 5 is within the gamma leeway.
    const auto near = [](std::uint32_t a, std::uint32_t b, std::uint32_t leeway) {
        return a - b <= leeway || b - a <= leeway;
    };
    // A missing gamma counts as sRGB, and so does missing chromaticities; with neither chunk
    // present the result would be true, but callers only come here with at least one.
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
    // Values are checked in (x, y) pairs. Testing x > 100000 first keeps 100000 - x from wrapping,
    // and y <= 100000 - x gives x + y <= 1.
    for (std::size_t i = 0; i < values.size(); i += 2)
        if (values[i] == 0 || values[i + 1] == 0 || values[i] > 100000 ||
            values[i + 1] > 100000 - values[i])
            return false;
    return true;
}

cmsCIExyY point(const std::array<std::uint32_t, 8> &values, std::size_t at)
{
    // Each point is given with luminance 1.
    return {values[at] / 100000.0, values[at + 1] / 100000.0, 1.0};
}

Curve tone_curve(const PngColourChunks &chunks)
{
    // gAMA stores the encoding exponent times 100000, so the decoding exponent is its reciprocal,
    // and 45455 gives about 2.2. A gamma of 0 is refused before this point, so the division is
    // never by zero.
    if (chunks.gamma)
        return Curve(cmsBuildGamma(nullptr, 100000.0 / *chunks.gamma));
    // These are Little CMS's parametric type 4 parameters {g, a, b, c, d}: (aX+b)^g from X = d
    // upward and cX below it, which is the sRGB curve.
    const std::array<cmsFloat64Number, 5> srgb = {2.4, 1 / 1.055, 0.055 / 1.055, 1 / 12.92,
                                                  0.04045};
    return Curve(cmsBuildParametricToneCurve(nullptr, 4, srgb.data()));
}

Profile built_profile(const PngColourChunks &chunks, ProfileInput input)
{
    const Curve curve = tone_curve(chunks);
    // Little CMS returns null when it cannot build the curve; the caller then reports the chunks
    // as unusable.
    if (!curve)
        return nullptr;
    // A grey profile uses the D50 white and ignores any cHRM values.
    if (input == ProfileInput::grey)
        return Profile(cmsCreateGrayProfile(cmsD50_xyY(), curve.get()));
    // A gAMA without cHRM takes the sRGB primaries and white point.
    const std::array<std::uint32_t, 8> &values =
        chunks.chromaticities.value_or(srgb_chromaticities);
    const cmsCIExyY white = point(values, 0);
    const cmsCIExyYTRIPLE primaries = {point(values, 2), point(values, 4), point(values, 6)};
    std::array<cmsToneCurve *, 3> curves = {curve.get(), curve.get(), curve.get()};
    return Profile(cmsCreateRGBProfile(&white, &primaries, curves.data()));
}

} // namespace

ProfileChoice png_chunks_choice(const PngColourChunks &chunks, ProfileInput input)
{
    // Silenced before the first Little CMS call, so that no failure below is printed.
    silence_lcms2();
    // A refusal names the chunks, as the report's line would have.
    const auto unusable = [&chunks](std::string problem) {
        ProfileChoice refused = unusable_profile(std::move(problem));
        refused.note.name = chunks_name(chunks);
        return refused;
    };
    // A zero gamma would be a division by zero in tone_curve, and invalid chromaticities would
    // give points Little CMS cannot use; both are refused as damaged.
    if ((chunks.gamma && *chunks.gamma == 0) ||
        (chunks.chromaticities && !valid_chromaticities(*chunks.chromaticities)))
        return unusable(damaged_profile);
    ProfileChoice choice;
    choice.note.name = chunks_name(chunks);
    // Values within the leeway of sRGB need no conversion, so no profile is built at all.
    if (says_srgb(chunks)) {
        choice.note.outcome = ProfileOutcome::already_srgb;
        return choice;
    }
    const Profile profile = built_profile(chunks, input);
    if (!profile)
        return unusable("cannot be converted to sRGB");
    // Little CMS's own checks of the built profile, and the conversion it makes, are shared with
    // embedded profiles here.
    return lcms_profile_choice(profile, input, choice.note.name);
}
