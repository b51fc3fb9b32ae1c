// sRGB and linear light. Pictures are stored in sRGB, whose values follow
// how bright a colour looks, not how much light it is; averaging pixels,
// as scaling does, is only right in linear light, or thin bright lines and
// fine gradients come out too dark.
//
// Computed with additions, multiplications and divisions of doubles alone,
// so that every system gives the same bits.
#ifndef HUESPIN_CONVERT_LIGHT_H
#define HUESPIN_CONVERT_LIGHT_H

#include <array>
#include <cstdint>

// The linear light, 0 to 1, of each 8-bit sRGB value, for loops that take
// many.
const std::array<double, 256> &linear_from_srgb_table();

// The linear light, 0 to 1, of an 8-bit sRGB value.
double linear_from_srgb(std::uint8_t value);

// The sRGB value, 0 to 255 and not rounded, of linear light from 0 to 1
// (clamped outside it).
double srgb_from_linear(double linear);

#endif
