// libFuzzer target: decode_picture takes any bytes at all without a crash,
// and keeps its promises to the RowReader: begin once, before any row; the
// rows top first, all of them when it says decoded; every index within the
// palette, and its pixel that entry's colour.
#include "decode/decode.h"

#include <cstddef>
#include <cstdlib>

namespace
{

struct Seen {
    PictureInfo info;
    bool begun = false;
    int width = 0;
    int height = 0;
    int rows = 0;
};

void check_row(const Seen &seen, int y, const Rgba *pixels, const std::uint8_t *indices)
{
    if (!seen.begun || y != seen.rows)
        std::abort();
    for (std::size_t x = 0; x < static_cast<std::size_t>(seen.width); ++x) {
        // Reads every pixel, so that AddressSanitizer sees a short row.
        const Rgba pixel = pixels[x];
        if (indices == nullptr)
            continue;
        if (indices[x] >= seen.info.palette.size() || !(pixel == seen.info.palette[indices[x]]))
            std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    // NOLINTNEXTLINE(cppcoreguidelines-pro-type-reinterpret-cast): libFuzzer hands over raw bytes.
    const std::string_view bytes(reinterpret_cast<const char *>(data), size);
    // The last byte chooses the reduction asked for, so that JPEGs are shrunk too.
    const int reduction = size == 0 ? 1 : 1 << (data[size - 1] & 3U);
    Seen seen;
    RowReader reader;
    reader.reduction = [&](const PictureInfo &info) {
        seen.info = info;
        return reduction;
    };
    reader.begin = [&](int width, int height) {
        if (seen.begun || width <= 0 || height <= 0 ||
            std::uint64_t{static_cast<unsigned>(width)} * static_cast<unsigned>(height) >
                largest_picture_pixels)
            std::abort();
        seen.begun = true;
        seen.width = width;
        seen.height = height;
    };
    reader.row = [&](int y, const Rgba *pixels, const std::uint8_t *indices) {
        check_row(seen, y, pixels, indices);
        ++seen.rows;
    };
    const DecodeResult result = decode_picture(bytes, reader);
    if (result.status == DecodeStatus::decoded && (!seen.begun || seen.rows != seen.height))
        std::abort();
    return 0;
}
