// How a file's name is shown in the reports and messages: characters
// that would break a line or reach the terminal as a command, and bytes
// that are no UTF-8, escaped; every other name shown as it is, by both
// programs wherever they show one.
#include "text/wording.h"

#include "support/converter_runs.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

namespace
{

// file_name is the raw name as given; shown is exactly what shown_name must return for it.
struct ShownNameCase : NamedRow {
    std::string file_name;
    std::string shown;
};

using ShownName = testing::TestWithParam<ShownNameCase>;

TEST_P(ShownName, EscapesWhatIsNotPrintableText)
{
    EXPECT_EQ(shown_name(GetParam().file_name), GetParam().shown);
}

// Valid multi-byte letters pass through raw, while controls and invalid bytes become backslash
// escapes byte by byte. CutShortBeforeACharacter shows that an incomplete sequence is escaped
// without swallowing the valid character after it.
INSTANTIATE_TEST_SUITE_P(
    Table, ShownName,
    testing::Values(
        ShownNameCase{{"Plain"}, "photos/LOGO 1.png", "photos/LOGO 1.png"},
        ShownNameCase{{"WindowsPath"}, "C:\\Pictures\\x.png", "C:\\Pictures\\x.png"},
        ShownNameCase{{"Letters"},
                      "\xc3\xa9t\xc3\xa9 \xe6\x97\xa5 \xf0\x9f\x8c\x85",
                      "\xc3\xa9t\xc3\xa9 \xe6\x97\xa5 \xf0\x9f\x8c\x85"},
        ShownNameCase{{"NoBreakSpaceAfterTheControls"},
                      "a\xc2\xa0"
                      "b",
                      "a\xc2\xa0"
                      "b"},
        ShownNameCase{{"LineBreaks"}, "a\nwarning: b\r\tc", "a\\nwarning: b\\r\\tc"},
        ShownNameCase{{"EscapeSequence"}, "\x1b[31mred\x1b[0m", "\\x1b[31mred\\x1b[0m"},
        ShownNameCase{{"NulAndDelete"}, std::string("a\0b\x7f", 4), "a\\x00b\\x7f"},
        ShownNameCase{{"C1Controls"},
                      "\xc2\x80\xc2\x9b"
                      "2J\xc2\x9f",
                      "\\xc2\\x80\\xc2\\x9b2J\\xc2\\x9f"},
        ShownNameCase{{"Latin1Bytes"}, "caf\xe9\x9b", "caf\\xe9\\x9b"},
        ShownNameCase{{"Overlong"}, "\xc0\xaf\xe0\x80\xaf", "\\xc0\\xaf\\xe0\\x80\\xaf"},
        ShownNameCase{{"Surrogate"}, "\xed\xa0\x80", "\\xed\\xa0\\x80"},
        ShownNameCase{{"PastTheLastCharacter"}, "\xf4\x90\x80\x80", "\\xf4\\x90\\x80\\x80"},
        ShownNameCase{{"CutShort"}, "a\xe6\x97", "a\\xe6\\x97"},
        ShownNameCase{{"CutShortBeforeACharacter"},
                      "\xe6\x97"
                      "b\xc3\xa9",
                      "\\xe6\\x97b\xc3\xa9"}),
    row_name);

#ifndef _WIN32
// Windows takes no such names for files.
// A name with a line break, an escape sequence, DEL, a C1 control and a
// byte that is no UTF-8, beside a letter that is.
const std::string odd_name = "a\nwarning: fake\x1b[31m\x7f\xc2\x9b\xff\xc3\xa9";
// odd_name as shown_name must render it: every part is escaped except the final valid two-byte
// letter, which stays raw.
const std::string odd_shown = "a\\nwarning: fake\\x1b[31m\\x7f\\xc2\\x9b\\xff\xc3\xa9";

// Whether text holds nothing but printable text and line feeds.
testing::AssertionResult only_printable(const std::string &text)
{
    // Fails on any byte below 0x20 other than line feed, and on DEL.
    for (const char c : text)
        if ((static_cast<unsigned char>(c) < 0x20 && c != '\n') || c == '\x7f')
            return testing::AssertionFailure() << "holds byte " << int(c) << ": " << text;
    // Rejects any 0xC2 byte, the lead byte of C1 controls, and any 0xFF, which never occurs in
    // UTF-8. This works because no expected output here contains other 0xC2 letters.
    if (text.find('\xc2') != std::string::npos || text.find('\xff') != std::string::npos)
        return testing::AssertionFailure() << "holds a C1 control or no UTF-8: " << text;
    return testing::AssertionSuccess();
}

// An empty out means the run must print nothing on standard output; an empty err means nothing on
// standard error.
struct OddNameCase : NamedRow {
    std::string program;           // the built program's file name
    std::vector<std::string> args; // NAME replaced by the odd name
    std::string out;               // how a line of the report begins, NAME replaced by the
                                   // name as shown
    std::string err;               // the message, likewise
};

using OddName = testing::TestWithParam<OddNameCase>;

// Replaces every NAME in turn. at moves past the inserted text, so a name that itself held NAME
// would not be rescanned. Example: NAME.png becomes odd_name followed by .png.
std::string with_name(std::string text, const std::string &name)
{
    for (std::size_t at = 0; (at = text.find("NAME", at)) != std::string::npos; at += name.size())
        text.replace(at, 4, name);
    return text;
}

// The name shows escaped wherever it is shown; nothing else changes.
TEST_P(OddName, IsShownEscaped)
{
    const OddNameCase &row = GetParam();
    TempDir dir;
    // Plain and odd-named files are both made, so each row finds its inputs. The .bin file holds
    // text rather than a picture.
    write_file(dir.file("photo.png"), small_png());
    write_file(dir.file("LOGO.SYS"), startup_picture(236));
    write_file(dir.file(odd_name + ".png"), small_png());
    write_file(dir.file(odd_name + ".sys"), startup_picture(236));
    write_file(dir.file(odd_name + ".bin"), "not a picture");
    std::vector<std::string> argv{built_file(row.program)};
    for (const std::string &arg : row.args)
        argv.push_back(with_name(arg, odd_name));
    RunOptions in_dir;
    in_dir.working_dir = dir.path;
    const ChildRun run = run_program(argv, in_dir);
    EXPECT_TRUE(only_printable(run.out));
    EXPECT_TRUE(only_printable(run.err));
    // When a report line is expected, the run must succeed and some line must begin with it.
    // Prefixing a line feed lets the first line match as a line start.
    if (row.out.empty()) {
        EXPECT_EQ(run.out, "");
    } else {
        EXPECT_EQ(run.exit_code, 0) << run.err;
        EXPECT_NE(("\n" + run.out).find("\n" + with_name(row.out, odd_shown)), std::string::npos)
            << run.out;
    }
    // Standard error must be exactly the one expected message line, or empty.
    EXPECT_EQ(run.err, row.err.empty() ? "" : line(with_name(row.err, odd_shown)));
}

// The built programs' file names, which built_file turns into paths to run.
const std::string convert_name = HUESPIN_CONVERT_BINARY_NAME;
const std::string preview_name = HUESPIN_PREVIEW_BINARY_NAME;

// Each row covers one place where a program shows a file's name, in a report line or in an error
// message.
INSTANTIATE_TEST_SUITE_P(
    Table, OddName,
    testing::Values(
        OddNameCase{{"ConvertedPicture"},
                    convert_name,
                    {"-o", "out.sys", "NAME.png"},
                    "picture: NAME.png (PNG, 8 x 6 pixels)",
                    ""},
        OddNameCase{{"Layer"},
                    convert_name,
                    {"-o", "out.sys", "-a", "NAME.png", "photo.png"},
                    "animated: layer NAME.png (PNG, 8 x 6 pixels), ",
                    ""},
        OddNameCase{{"StartupPicture"},
                    convert_name,
                    {"-o", "NAME.sys", "photo.png"},
                    "logo: NAME.sys (129078 bytes), start colour 236",
                    ""},
        OddNameCase{{"ConvertersGif"},
                    convert_name,
                    {"-o", "out.sys", "-g", "NAME.gif", "photo.png"},
                    "gif: NAME.gif, 20 frames of 640 x 480, ",
                    ""},
        OddNameCase{{"PictureNotRead"},
                    convert_name,
                    {"-o", "out.sys", "NAME.missing"},
                    "",
                    "huespin-convert: cannot read NAME.missing: No such file or directory"},
        OddNameCase{{"NotAPicture"},
                    convert_name,
                    {"-o", "out.sys", "NAME.bin"},
                    "",
                    "huespin-convert: NAME.bin is not a PNG, JPEG, GIF or BMP picture"},
        OddNameCase{{"ExistingStartupPicture"},
                    convert_name,
                    {"-o", "NAME.png", "NAME.png"},
                    "",
                    "huespin-convert: NAME.png is the picture itself; name another file with -o"},
        OddNameCase{{"Preview"},
                    preview_name,
                    {"-o", "out.gif", "NAME.sys"},
                    "picture: NAME.sys (129078 bytes)",
                    ""},
        OddNameCase{{"PreviewsGif"},
                    preview_name,
                    {"-o", "NAME.gif", "LOGO.SYS"},
                    "gif: NAME.gif, 20 frames of 640 x 480, ",
                    ""},
        OddNameCase{{"PreviewsGifNotWritten"},
                    preview_name,
                    {"-o", "NAME/x.gif", "LOGO.SYS"},
                    "",
                    "huespin-preview: cannot write NAME/x.gif: No such file or directory"}),
    row_name);
#endif

} // namespace
