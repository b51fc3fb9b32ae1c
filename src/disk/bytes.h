// Little-endian numbers in on-disk structures, read and written at an
// offset the caller has checked.
#ifndef HUESPIN_DISK_BYTES_H
#define HUESPIN_DISK_BYTES_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

inline std::uint32_t little_endian(std::string_view bytes, std::size_t offset, std::size_t size)
{
    std::uint32_t value = 0;
    for (std::size_t i = size; i > 0; --i)
        value = (value << 8U) | static_cast<unsigned char>(bytes[offset + i - 1]);
    return value;
}

inline void put_little_endian(std::string &bytes, std::size_t offset, std::size_t size,
                              std::uint32_t value)
{
    for (std::size_t i = 0; i < size; ++i) {
        bytes[offset + i] = static_cast<char>(value & 0xffU);
        value >>= 8U;
    }
}

#endif
