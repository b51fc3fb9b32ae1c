// libFuzzer target: any bytes at all make a checked picture, never a
// crash; only a picture that holds all its pixels passes as one Windows 95
// will show.
#include "picture/startup_bitmap.h"

#include <cstddef>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    // NOLINTNEXTLINE(cppcoreguidelines-pro-type-reinterpret-cast): libFuzzer hands over raw bytes.
    const std::string_view bytes(reinterpret_cast<const char *>(data), size);
    const StartupBitmap bitmap = read_startup_bitmap(bytes);
    if (!bitmap.problems.empty()) {
        if (!bitmap.pixels.empty())
            std::abort();
        return 0;
    }
    constexpr std::size_t smallest = 54 + 4 * palette_entries + startup_pixel_count;
    if (size < smallest || bitmap.pixels.size() != startup_pixel_count)
        std::abort();
    return 0;
}
