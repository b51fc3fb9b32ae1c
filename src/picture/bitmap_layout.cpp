// Little-endian fields of a bitmap's headers.
#include "picture/bitmap_layout.h"

std::uint32_t read_field(std::string_view bytes, BitmapField field)
{
    std::uint32_t value = 0;
    // Reads the last byte first, shifting earlier ones in below it: bytes 0x34, 0x12 give 0x1234.
    for (std::size_t i = field.size; i-- > 0;)
        value = (value << 8) | static_cast<unsigned char>(bytes[field.offset + i]);
    return value;
}

void write_field(std::string &bytes, BitmapField field, std::uint32_t value)
{
    // Byte i takes bits 8i to 8i+7, lowest first.
    for (std::size_t i = 0; i < field.size; ++i)
        bytes[field.offset + i] = static_cast<char>((value >> (8 * i)) & 0xffU);
}
