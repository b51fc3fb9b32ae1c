// The colour argument's rules, and the decimal numbers beneath them.
#include "picture/colour_index.h"

#include <gtest/gtest.h>

namespace
{

// Same shape as the binary test's row, but the refusal kind here is NumberRefusal, which the
// decimal parser below shares.
struct ColourCase {
    std::string text;
    std::variant<std::uint8_t, NumberRefusal> expected;
};

// Short, readable names for the rows in test listings.
void PrintTo(const ColourCase &row, std::ostream *out)
{
    *out << testing::PrintToString(row.text);
}

using ParseColourArgument = testing::TestWithParam<ColourCase>;

// The variant must match in alternative and value, so an index never equals a refusal.
TEST_P(ParseColourArgument, GivesIndexOrRefusal)
{
    EXPECT_EQ(parse_colour_argument(GetParam().text), GetParam().expected);
}

// Aliases used by both tables in this file.
constexpr auto not_a_number = NumberRefusal::not_a_number;
constexpr auto too_large = NumberRefusal::too_large;

// The rows from the binary's table, plus the characters just below and just above '0' to '9' in
// ASCII, which catch a range check that is off by one at either end. "1/" and "9:" put them after
// a valid digit, so checking only the first character is not enough.
INSTANTIATE_TEST_SUITE_P(
    Table, ParseColourArgument,
    testing::Values(ColourCase{"0", std::uint8_t{0}}, ColourCase{"255", std::uint8_t{255}},
                    ColourCase{"236", std::uint8_t{236}}, ColourCase{"7", std::uint8_t{7}},
                    ColourCase{"0000000000236", std::uint8_t{236}},
                    ColourCase{"000", std::uint8_t{0}}, ColourCase{"256", too_large},
                    ColourCase{"1000", too_large}, ColourCase{"0000000000256", too_large},
                    // 2^32 + 236 and 2^64 + 236: wrap-around must not sneak 236 through.
                    ColourCase{"4294967532", too_large},
                    ColourCase{"18446744073709551852", too_large},
                    ColourCase{"99999999999999999999", too_large}, ColourCase{"", not_a_number},
                    ColourCase{"12a", not_a_number}, ColourCase{"999a", not_a_number},
                    ColourCase{"-1", not_a_number}, ColourCase{"+5", not_a_number},
                    ColourCase{"1.5", not_a_number}, ColourCase{" 7", not_a_number},
                    ColourCase{"7 ", not_a_number}, ColourCase{"0x10", not_a_number},
                    // The neighbours of the ASCII digits.
                    ColourCase{"/", not_a_number}, ColourCase{":", not_a_number},
                    ColourCase{"1/", not_a_number}, ColourCase{"9:", not_a_number},
                    ColourCase{"\xef\xbc\x91\xef\xbc\x92", not_a_number}, // full-width 12
                    ColourCase{"\xd9\xa1", not_a_number},                 // Arabic-Indic 1
                    ColourCase{"\xc2\xb2", not_a_number},                 // superscript 2
                    ColourCase{std::string("1\0002", 3), not_a_number}));

// The largest field is an inclusive upper bound: "65535" with 65535 gives 65535, and "65536" is
// too large.
struct DecimalCase {
    std::string text;
    unsigned largest;
    std::variant<unsigned, NumberRefusal> expected;
};

void PrintTo(const DecimalCase &row, std::ostream *out)
{
    *out << testing::PrintToString(row.text) << " up to " << row.largest;
}

using ParseDecimal = testing::TestWithParam<DecimalCase>;

// With the bound at 4294967295, both "4294967296" and "42949672950" (ten times the bound) must be
// too large. Accumulating digits must therefore catch overflow instead of wrapping.
TEST_P(ParseDecimal, GivesValueOrRefusal)
{
    // Non-digits such as the exponent in "1e3" give not_a_number whatever the bound.
    EXPECT_EQ(parse_decimal(GetParam().text, GetParam().largest), GetParam().expected);
}

// The limits the programs use, and the widest an unsigned can hold.
INSTANTIATE_TEST_SUITE_P(Table, ParseDecimal,
                         testing::Values(DecimalCase{"65535", 65535, 65535U},
                                         DecimalCase{"65536", 65535, too_large},
                                         DecimalCase{"0", 65535, 0U},
                                         DecimalCase{"4294967295", 4294967295U, 4294967295U},
                                         DecimalCase{"4294967296", 4294967295U, too_large},
                                         DecimalCase{"42949672950", 4294967295U, too_large},
                                         DecimalCase{"1e3", 65535, not_a_number}));

// The messages carry no newline of their own; the binary's printed lines end in one. For an empty
// argument the echo leaves a leading blank, and the too-large text ignores the argument given.
TEST(ColourRefusalMessage, IsHuespinsOwn)
{
    EXPECT_EQ(colour_refusal_message(not_a_number, "12a"), "12a Was not correct.");
    EXPECT_EQ(colour_refusal_message(not_a_number, ""), " Was not correct.");
    EXPECT_EQ(colour_refusal_message(too_large, "256"), "Number must be less than 256!");
}

} // namespace
