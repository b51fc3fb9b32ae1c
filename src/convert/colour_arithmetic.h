// Arithmetic of the converter's colours, shared by choosing a palette and
// mapping pixels to it. Kept in a namespace of its own, which a file takes
// in by name, so that no caller's own helpers of the same names collide.
#ifndef HUESPIN_CONVERT_COLOUR_ARITHMETIC_H
#define HUESPIN_CONVERT_COLOUR_ARITHMETIC_H

#include "convert/palette.h"

namespace colour_arithmetic
{

inline double clamped_channel(double value)
{
    // Written so that a NaN becomes 0 rather than passing through.
    return value > 0 ? (value < 255 ? value : 255) : 0;
}

inline Colour clamped(const Colour &colour)
{
    return {clamped_channel(colour.red), clamped_channel(colour.green),
            clamped_channel(colour.blue)};
}

inline Colour colour_of(const Rgb &rgb)
{
    return {static_cast<double>(rgb.red), static_cast<double>(rgb.green),
            static_cast<double>(rgb.blue)};
}

inline Colour sum_of(const Colour &a, const Colour &b)
{
    return {a.red + b.red, a.green + b.green, a.blue + b.blue};
}

inline Colour difference(const Colour &a, const Colour &b)
{
    return {a.red - b.red, a.green - b.green, a.blue - b.blue};
}

inline Colour scaled(const Colour &colour, double factor)
{
    return {colour.red * factor, colour.green * factor, colour.blue * factor};
}

inline double squared_length(const Colour &colour)
{
    return colour.red * colour.red + colour.green * colour.green + colour.blue * colour.blue;
}

inline double distance(const Colour &a, const Colour &b)
{
    return squared_length(difference(a, b));
}

inline double channel(const Colour &colour, int axis)
{
    return axis == 0 ? colour.red : (axis == 1 ? colour.green : colour.blue);
}

} // namespace colour_arithmetic

#endif
