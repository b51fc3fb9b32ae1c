// UTF-16 and UTF-8 conversion: exact both ways for any UTF-16, unpaired
// surrogates included; bytes that are not UTF-8 become U+FFFD. And the
// Windows command line, split into arguments.
#include "support/test_support.h"
#include "system/wide_text.h"

#include <gtest/gtest.h>

namespace
{

// Each row pairs the UTF-16 code units in wide with the exact UTF-8 bytes expected for them. The
// name inherited from NamedRow becomes the test's label through row_name.
struct RoundTrip : NamedRow {
    std::wstring wide;
    std::string utf8;
};

using WideText = testing::TestWithParam<RoundTrip>;

// One row is checked in both directions, so every row must be an exact inverse pair. A row where
// only one direction held would still fail here.
TEST_P(WideText, ConvertsExactlyBothWays)
{
    EXPECT_EQ(utf8_from_wide(GetParam().wide), GetParam().utf8);
    EXPECT_EQ(wide_from_utf8(GetParam().utf8), GetParam().wide);
}

// Code units are spelled out, since wchar_t is wider than 16 bits off Windows.
INSTANTIATE_TEST_SUITE_P(
    Table, WideText,
    testing::Values(
        RoundTrip{{"Empty"}, L"", ""},
        RoundTrip{{"Ascii"}, L"c:\\logo.sys 123", "c:\\logo.sys 123"},
        RoundTrip{{"Latin"}, L"\x00fc\x006e\x00ef", "\xc3\xbcn\xc3\xaf"},
        RoundTrip{{"Japanese"}, L"\x65e5\x672c\x8a9e", "\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e"},
        RoundTrip{{"SurrogatePair"}, L"\xd83d\xde00", "\xf0\x9f\x98\x80"},
        RoundTrip{{"LoneHighSurrogate"}, L"a\xd800z", "a\xed\xa0\x80z"},
        RoundTrip{{"LoneLowSurrogate"}, L"\xdc00", "\xed\xb0\x80"},
        RoundTrip{{"HighSurrogateAtEnd"}, L"a\xdbff", "a\xed\xaf\xbf"},
        RoundTrip{{"SwappedPair"}, L"\xde00\xd83d", "\xed\xb8\x80\xed\xa0\xbd"},
        RoundTrip{{"TwoLowSurrogates"}, L"\xdc00\xdfff", "\xed\xb0\x80\xed\xbf\xbf"},
        RoundTrip{{"LargestUnit"}, L"\xffff", "\xef\xbf\xbf"}),
    row_name);

// Each byte string must come out non-empty and made only of replacement characters. How many
// replacements each string yields is left open here.
TEST(WideText, BytesThatAreNotUtf8BecomeReplacementCharacters)
{
    // Built with a count of one, so find_first_not_of searches for this single code unit.
    const std::wstring replacement(1, L'\xfffd');
    for (const std::string bytes : {"\x80", "\xc0\x80", "\xe0\x80\x80", "\xe6\x97", "\xff",
                                    "\xf4\x90\x80\x80", "\xf8\x88\x80\x80\x80"}) {
        // Labels any failure with the printed bytes; otherwise the loop would not show which
        // string failed.
        SCOPED_TRACE(testing::PrintToString(bytes));
        const std::wstring wide = wide_from_utf8(bytes);
        // Uses ASSERT rather than EXPECT because on an empty result the find_first_not_of check
        // below returns npos and would pass without proving anything.
        ASSERT_FALSE(wide.empty());
        EXPECT_EQ(wide.find_first_not_of(replacement), std::wstring::npos);
    }
    // Fixes the count for one case: the cut-short sequence between two letters gives two
    // replacements, and the letters on either side survive unchanged.
    EXPECT_EQ(wide_from_utf8("a\xe6\x97z"), L"a\xfffd\xfffdz");
}

// line is the whole command line as one wide string; arguments is the full list split_command_line
// must return, program name first.
struct SplitCase : NamedRow {
    std::wstring line;
    std::vector<std::wstring> arguments;
};

using SplitCommandLine = testing::TestWithParam<SplitCase>;

// The whole vector is compared, so an extra or missing empty argument fails the row.
TEST_P(SplitCommandLine, GivesTheArgumentsAsDocumented)
{
    EXPECT_EQ(split_command_line(GetParam().line), GetParam().arguments);
}

// The program name is split by other rules than later arguments, as the rows show. An empty line
// still yields one empty name, and backslashes inside the name stay literal.
INSTANTIATE_TEST_SUITE_P(
    Table, SplitCommandLine,
    testing::Values(
        SplitCase{{"Plain"}, L"huespin c:\\logo.sys 123", {L"huespin", L"c:\\logo.sys", L"123"}},
        SplitCase{{"BlanksAndTabs"}, L"p \t a  \tb  ", {L"p", L"a", L"b"}},
        SplitCase{{"NothingAtAll"}, L"", {L""}},
        SplitCase{{"QuotedProgramName"},
                  L"\"C:\\Program Files\\huespin.exe\" a",
                  {L"C:\\Program Files\\huespin.exe", L"a"}},
        // The name knows no backslash escapes, only quotes.
        SplitCase{{"ProgramNameWithQuotesInside"}, L"p\"a b\"\\x c", {L"pa b\\x", L"c"}},
        SplitCase{{"QuotedBlanks"}, L"p \"a b\" c", {L"p", L"a b", L"c"}},
        SplitCase{{"QuotesInsideAnArgument"}, L"p a\"b c\"d", {L"p", L"ab cd"}},
        SplitCase{{"EmptyArgument"}, L"p \"\" x", {L"p", L"", L"x"}},
        SplitCase{{"EscapedQuote"}, L"p a\\\"b", {L"p", L"a\"b"}},
        SplitCase{{"TwoBackslashesThenQuote"}, L"p \"a\\\\\" b", {L"p", L"a\\", L"b"}},
        SplitCase{{"ThreeBackslashesThenQuote"}, L"p a\\\\\\\"b", {L"p", L"a\\\"b"}},
        SplitCase{{"BackslashesAlone"}, L"p a\\\\b\\ c\\", {L"p", L"a\\\\b\\", L"c\\"}},
        SplitCase{{"DoubledQuoteInAGroup"}, L"p \"a\"\"b\" c", {L"p", L"a\"b", L"c"}},
        SplitCase{{"UnclosedGroup"}, L"p \"a b", {L"p", L"a b"}},
        SplitCase{
            {"NotAscii"}, L"p \x65e5\x672c.sys \xff11", {L"p", L"\x65e5\x672c.sys", L"\xff11"}}),
    row_name);

} // namespace
