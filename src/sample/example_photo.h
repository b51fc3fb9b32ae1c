// The picture of huespin-convert's worked example, drawn in code: a coast
// at dusk as a photograph would show it, with smooth skies, a glowing sun,
// a sea that catches its light, a dark headland and a little grain, so
// that it needs far more colours than a startup picture has.
#ifndef HUESPIN_SAMPLE_EXAMPLE_PHOTO_H
#define HUESPIN_SAMPLE_EXAMPLE_PHOTO_H

#include <string>
#include <string_view>

constexpr int example_photo_width = 640;
constexpr int example_photo_height = 480;

// The name the photograph goes by where it is offered as a file.
constexpr std::string_view example_photo_name = "example.bmp";

// The bytes of the picture as a 24-bit Windows bitmap. The same bytes on
// every system and every run: only integers are used.
std::string example_photo();

#endif
