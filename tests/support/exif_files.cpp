// Exif data and the files that carry it, written byte by byte.
#include "support/exif_files.h"

#include <zlib.h>

#include <cstdint>

std::string exif_data(int orientation, bool big_endian)
{
    std::string tiff;
    const auto put = [&](std::uint32_t value, int size) {
        for (int i = 0; i < size; ++i) {
            const int shift = 8 * (big_endian ? size - 1 - i : i);
            tiff += static_cast<char>((value >> shift) & 0xff);
        }
    };
    tiff += big_endian ? "MM" : "II";
    put(42, 2);
    put(8, 4);      // the first directory
    put(2, 2);      // of two entries
    put(0x010f, 2); // the camera's maker, in the 4 bytes of the entry
    put(2, 2);
    put(4, 4);
    tiff += "Abc";
    tiff += '\0';
    put(0x0112, 2); // the orientation, a short
    put(3, 2);
    put(1, 4);
    put(static_cast<std::uint32_t>(orientation), 2);
    put(0, 2);
    put(0, 4); // no next directory
    return tiff;
}

namespace
{

std::string png_chunk(const std::string &type, const std::string &data)
{
    std::string chunk;
    for (const int shift : {24, 16, 8, 0})
        chunk += static_cast<char>((data.size() >> shift) & 0xff);
    chunk += type + data;
    // NOLINTNEXTLINE(cppcoreguidelines-pro-type-reinterpret-cast): zlib takes raw bytes.
    const auto crc = crc32(0, reinterpret_cast<const Bytef *>(chunk.data() + 4),
                           static_cast<uInt>(chunk.size() - 4));
    for (const int shift : {24, 16, 8, 0})
        chunk += static_cast<char>((crc >> shift) & 0xff);
    return chunk;
}

} // namespace

std::string png_with_exif(const std::string &png, const std::string &exif)
{
    constexpr std::size_t after_header = 8 + 25;
    return png.substr(0, after_header) + png_chunk("eXIf", exif) + png.substr(after_header);
}

std::string jpeg_with_exif(const std::string &jpeg, const std::string &exif)
{
    std::string segment = "Exif";
    segment += std::string(2, '\0') + exif;
    const std::size_t length = segment.size() + 2;
    std::string app1 = "\xff\xe1";
    app1 += static_cast<char>(length >> 8);
    app1 += static_cast<char>(length & 0xff);
    return jpeg.substr(0, 2) + app1 + segment + jpeg.substr(2);
}
