// The sRGB curve and its inverse, by table. The curve is the standard one:
// linear = c / 12.92 up to c = 0.04045, else ((c + 0.055) / 1.055)^2.4,
// with x^2.4 taken as x^2 times the fifth root of x^2 by Newton's method,
// so that no pow of a C library, which differ in their last bits, is used.
#include "convert/light.h"

#include <algorithm>
#include <array>
#include <cstddef>

namespace
{

// Table steps per sRGB unit: the inverse is exact to about 1/256 of a unit.
constexpr int steps = 16;
constexpr std::size_t table_size = 255 * steps + 1;

double fifth_root(double value)
{
    // From 1 down to any root of a value from 0.0016 on, Newton's method
    // settles well within this many steps.
    double root = 1;
    for (int step = 0; step < 40; ++step) {
        const double square = root * root;
        root = (4 * root + value / (square * square)) / 5;
    }
    return root;
}

double curve(double srgb)
{
    const double c = srgb / 255;
    if (c <= 0.04045)
        return c / 12.92;
    const double base = (c + 0.055) / 1.055;
    const double square = base * base;
    return square * fifth_root(square);
}

// linear light at sRGB values 0, 1/steps, 2/steps, ..., 255.
const std::array<double, table_size> &curve_table()
{
    static const std::array<double, table_size> table = [] {
        std::array<double, table_size> values{};
        for (std::size_t i = 0; i < table_size; ++i)
            values[i] = curve(static_cast<double>(i) / steps);
        return values;
    }();
    return table;
}

} // namespace

const std::array<double, 256> &linear_from_srgb_table()
{
    static const std::array<double, 256> table = [] {
        std::array<double, 256> values{};
        for (std::size_t value = 0; value < values.size(); ++value)
            values[value] = curve_table()[value * steps];
        return values;
    }();
    return table;
}

double linear_from_srgb(std::uint8_t value)
{
    return linear_from_srgb_table()[value];
}

double srgb_from_linear(double linear)
{
    const auto &table = curve_table();
    if (linear <= 0)
        return 0;
    if (linear >= 1)
        return 255;
    // The step whose span holds linear, then a straight line across it.
    const auto *const above = std::upper_bound(table.begin(), table.end(), linear);
    const auto *const below = above - 1;
    const double within = (linear - *below) / (*above - *below);
    return (static_cast<double>(below - table.begin()) + within) / steps;
}
