// Telling a picture's format by its signature, and the steps all four
// decoders take to hand rows to their caller.
#include "decode/decoders.h"

#include <algorithm>
#include <array>
#include <utility>

namespace
{

using namespace std::string_view_literals;

constexpr std::string_view png_signature = "\x89PNG\r\n\x1a\n"sv;
constexpr std::string_view jpeg_signature = "\xff\xd8\xff"sv;
constexpr std::string_view gif87_signature = "GIF87a"sv;
constexpr std::string_view gif89_signature = "GIF89a"sv;
constexpr std::string_view bmp_signature = "BM"sv;
// The prefixes may_be_picture matches against; both GIF versions are listed separately.
constexpr std::array<std::string_view, 5> signatures{png_signature, jpeg_signature, gif87_signature,
                                                     gif89_signature, bmp_signature};

bool starts_with(std::string_view bytes, std::string_view signature)
{
    // substr clamps to the bytes' length, so a file shorter than the signature compares unequal
    // rather than throwing.
    return bytes.substr(0, signature.size()) == signature;
}

bool over_a_side(std::uint64_t width, std::uint64_t height)
{
    return width > largest_picture_side || height > largest_picture_side;
}

} // namespace

std::string format_name(PictureFormat format)
{
    switch (format) {
    case PictureFormat::png:
        return "PNG";
    case PictureFormat::jpeg:
        return "JPEG";
    case PictureFormat::gif:
        return "GIF";
    case PictureFormat::bmp:
        return "BMP";
    }
    return "";
}

DecodeResult decode_picture(std::string_view bytes, const RowReader &reader)
{
    // The four formats begin with different first bytes, so the order of these checks decides
    // nothing.
    if (starts_with(bytes, png_signature))
        return decode_png(bytes, reader);
    if (starts_with(bytes, jpeg_signature))
        return decode_jpeg(bytes, reader);
    if (starts_with(bytes, gif87_signature) || starts_with(bytes, gif89_signature))
        return decode_gif(bytes, reader);
    if (starts_with(bytes, bmp_signature))
        return decode_bmp(bytes, reader);
    DecodeResult result;
    result.status = DecodeStatus::unknown_format;
    return result;
}

bool may_be_picture(std::string_view first_bytes)
{
    // Compares only as many bytes as both have: "GI" still matches the GIF signatures, "GIF88"
    // matches none, and empty input matches all of them.
    return std::any_of(signatures.begin(), signatures.end(), [first_bytes](std::string_view sign) {
        const std::size_t known = std::min(first_bytes.size(), sign.size());
        return first_bytes.substr(0, known) == sign.substr(0, known);
    });
}

bool too_large_to_decode(std::uint64_t width, std::uint64_t height)
{
    // Dividing, the product cannot overflow whatever a caller passes.
    return over_a_side(width, height) || (height != 0 && width > largest_picture_pixels / height);
}

bool over_limits(const PictureInfo &info)
{
    return too_large_to_decode(static_cast<std::uint64_t>(info.width),
                               static_cast<std::uint64_t>(info.height));
}

DecodeResult too_large_result(const PictureInfo &info)
{
    const bool side = over_a_side(static_cast<std::uint64_t>(info.width),
                                  static_cast<std::uint64_t>(info.height));
    // Names the side limit when a side is over it, otherwise the pixel limit in megapixels ("over
    // 100 megapixels").
    return decode_result(DecodeStatus::too_large, info,
                         side ? "over " + std::to_string(largest_picture_side) + " pixels a side"
                              : "over " + std::to_string(largest_picture_pixels / 1'000'000) +
                                    " megapixels");
}

DecodeResult decode_result(DecodeStatus status, const PictureInfo &info, std::string detail)
{
    DecodeResult result;
    result.status = status;
    result.info = info;
    result.detail = std::move(detail);
    return result;
}

int ask_reduction(const RowReader &reader, const PictureInfo &info)
{
    if (!reader.reduction)
        return 1;
    // A request is rounded down to a supported factor: 5 gives 4, 3 gives 2, and 0, negatives or
    // no callback give 1; 100 gives 8.
    const int asked = reader.reduction(info);
    for (const int reduction : {8, 4, 2})
        if (asked >= reduction)
            return reduction;
    return 1;
}

void begin_rows(const RowReader &reader, int width, int height)
{
    // Every callback is optional; an empty one is skipped.
    if (reader.begin)
        reader.begin(width, height);
}

void hand_row(const RowReader &reader, int y, const Rgba *pixels, const std::uint8_t *indices)
{
    if (reader.row)
        reader.row(y, pixels, indices);
}

// colour_indices indexes the palette without a bounds check, so rows should pass this check first.
// An empty palette fails any non-empty row, and a count of 0 always passes.
bool within_palette(const std::uint8_t *indices, std::size_t count, std::size_t palette_size)
{
    for (std::size_t i = 0; i < count; ++i)
        if (indices[i] >= palette_size)
            return false;
    return true;
}

void colour_indices(const std::uint8_t *indices, std::size_t count,
                    const std::vector<Rgba> &palette, Rgba *pixels)
{
    for (std::size_t i = 0; i < count; ++i)
        pixels[i] = palette[indices[i]];
}
