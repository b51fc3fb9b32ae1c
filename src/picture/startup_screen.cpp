// The picture's pixels laid out on the screen.
#include "picture/startup_screen.h"

#include "picture/bitmap_layout.h"

std::vector<std::uint8_t> screen_pixels(const std::vector<std::uint8_t> &pixels)
{
    std::vector<std::uint8_t> screen;
    screen.reserve(std::size_t{screen_width} * screen_height);
    for (int y = 0; y < screen_height; ++y) {
        // The picture row whose span holds the middle of this screen row.
        const auto row =
            static_cast<std::size_t>((2 * y + 1) * startup_height / (2 * screen_height));
        for (std::size_t x = 0; x < screen_width; ++x)
            screen.push_back(pixels[row * startup_width + x * startup_width / screen_width]);
    }
    return screen;
}
