// Small pieces of the programs' reports, worded alike everywhere.
#ifndef HUESPIN_PICTURE_WORDING_H
#define HUESPIN_PICTURE_WORDING_H

#include <cstdint>
#include <string>

// "1 frame", "20 frames".
std::string counted(std::uint64_t count, const std::string &thing);

// "320 x 400".
std::string dimensions(std::int64_t width, std::int64_t height);

#endif
