// Numbers in words.
#include "picture/wording.h"

std::string counted(std::uint64_t count, const std::string &thing)
{
    // Only a count of exactly 1 drops the plural s; 0 gives "0 frames".
    return std::to_string(count) + " " + thing + (count == 1 ? "" : "s");
}

std::string dimensions(std::int64_t width, std::int64_t height)
{
    return std::to_string(width) + " x " + std::to_string(height);
}
