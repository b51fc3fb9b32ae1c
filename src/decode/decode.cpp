// Telling a picture's format by its signature, and the steps all four
// decoders take to hand rows to their caller.
#include "decode/decoders.h"

#include <utility>

namespace
{

bool starts_with(std::string_view bytes, std::string_view signature)
{
    return bytes.substr(0, signature.size()) == signature;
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
    using namespace std::string_view_literals;
    if (starts_with(bytes, "\x89PNG\r\n\x1a\n"sv))
        return decode_png(bytes, reader);
    if (starts_with(bytes, "\xff\xd8\xff"sv))
        return decode_jpeg(bytes, reader);
    if (starts_with(bytes, "GIF87a"sv) || starts_with(bytes, "GIF89a"sv))
        return decode_gif(bytes, reader);
    if (starts_with(bytes, "BM"sv))
        return decode_bmp(bytes, reader);
    DecodeResult result;
    result.status = DecodeStatus::unknown_format;
    return result;
}

bool too_many_pixels(std::uint64_t width, std::uint64_t height)
{
    // Neither size reaches 2^32 in any of the four formats, so the product
    // fits; dividing keeps that true whatever a caller passes.
    return height != 0 && width > largest_picture_pixels / height;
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
    const int asked = reader.reduction(info);
    for (const int reduction : {8, 4, 2})
        if (asked >= reduction)
            return reduction;
    return 1;
}

void begin_rows(const RowReader &reader, int width, int height)
{
    if (reader.begin)
        reader.begin(width, height);
}

void hand_row(const RowReader &reader, int y, const Rgba *pixels, const std::uint8_t *indices)
{
    if (reader.row)
        reader.row(y, pixels, indices);
}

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
