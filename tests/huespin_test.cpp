// huespin's command line and messages: the colour argument's rules, and the
// built binary's output and effect on the picture for every kind of run.
#include "huespin.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <filesystem>

#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace
{

// The exact text huespin prints when it gets the wrong number of arguments. The comparison is
// character for character, including the blank after the example line, so any change to the
// binary's wording must be mirrored here.
const std::string usage = " Huespin v1.0\n"
                          " !!THIS PRG TAMPERS WITH YOUR LOGO.SYS!!\n"
                          " Enables color animation on a w95 startup picture (logo.sys).\n"
                          " Needs to know where logo.sys is located, and (optional)\n"
                          " first color (of 256 possible) to be animated (236 default)\n"
                          " ex. \"huespin c:\\logo.sys 123\" \n"
                          "\n"
                          "Written by:\n"
                          " The huespin developers.\n";

// Every run checked through here must print only on standard output, leave standard error empty
// and exit with 0. Refusals and failures are therefore expected to be reported by their message
// alone, never by exit status.
void expect_printed(const ChildRun &run, const std::string &out)
{
    EXPECT_EQ(run.out, native_lines(out));
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.exit_code, 0);
}

// parse_colour_argument -----------------------------------------------------

struct ColourCase {
    std::string text;
    // Holds either the colour index the text should give or the kind of refusal. The variant
    // compares equal only when both the alternative and its value match, so a refusal never equals
    // an index.
    std::variant<std::uint8_t, ColourRefusal> expected;
};

// Short, readable names for the rows in test listings.
void PrintTo(const ColourCase &row, std::ostream *out)
{
    *out << testing::PrintToString(row.text);
}

// Empty fixture that only carries each ColourCase row to the test body.
class ParseColourArgument : public testing::TestWithParam<ColourCase>
{
};

TEST_P(ParseColourArgument, GivesIndexOrRefusal)
{
    EXPECT_EQ(parse_colour_argument(GetParam().text), GetParam().expected);
}

// Short aliases so the refusal rows of the table below stay short.
constexpr auto not_a_number = ColourRefusal::not_a_number;
constexpr auto too_large = ColourRefusal::too_large;

// Leading zeros are accepted at any length, as "0000000000236" gives 236, while anything above 255
// is too large whatever its zeros. "999a" is not_a_number although 999 already exceeds 255, so a
// non-digit outweighs size. The three-character string with an embedded NUL must be refused rather
// than read as "1".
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
                    ColourCase{"\xef\xbc\x91\xef\xbc\x92", not_a_number}, // full-width 12
                    ColourCase{"\xd9\xa1", not_a_number},                 // Arabic-Indic 1
                    ColourCase{"\xc2\xb2", not_a_number},                 // superscript 2
                    ColourCase{std::string("1\0002", 3), not_a_number}));

// The binary --------------------------------------------------------------

TEST(Usage, WrongArgumentCountPrintsUsageAndTouchesNothing)
{
    TempDir dir;
    const std::string picture = dir.file("logo.sys");
    const std::string original = bitmap(8, 2, 0);
    write_file(picture, original);
    // Zero, three and four arguments all print the usage, since a run takes the picture and at
    // most one colour. The row whose third argument is the picture's own path shows that extra
    // arguments are refused even when they are valid.
    const std::vector<std::vector<std::string>> calls{
        {}, {picture, "1", "2"}, {picture, "123", picture}, {picture, "1", "2", "3"}};
    for (const auto &args : calls) {
        // Two rows have three arguments, so the trace tells counts apart but not those two rows
        // from each other.
        SCOPED_TRACE(testing::Message() << args.size() << " arguments");
        expect_printed(run_huespin(args), usage);
        EXPECT_EQ(read_file(picture), original);
    }
}

// The colour list is appended after the picture path, so an empty list runs huespin with the path
// alone. The written field is the byte the patched picture must then hold.
struct AcceptedCase {
    std::vector<std::string> colour; // empty: the default
    std::uint8_t written;
};

void PrintTo(const AcceptedCase &row, std::ostream *out)
{
    *out << testing::PrintToString(row.colour);
}

class AcceptedColour : public testing::TestWithParam<AcceptedCase>
{
};

TEST_P(AcceptedColour, WritesTheByteAndSaysOk)
{
    TempDir dir;
    const std::string picture = dir.file("LOGO.SYS");
    const std::string original = bitmap(320, 400, 0);
    write_file(picture, original);
    std::vector<std::string> args{picture};
    args.insert(args.end(), GetParam().colour.begin(), GetParam().colour.end());

    expect_printed(run_huespin(args), "OK!\n");
    // The only difference allowed from the original is the one patched produces with the expected
    // byte; the rest of the file must survive unchanged.
    EXPECT_EQ(read_file(picture), patched(original, GetParam().written));
}

// Without a colour argument the byte is 236, as the usage text says. The leading-zero row shows
// the binary accepts what the parser accepts.
INSTANTIATE_TEST_SUITE_P(Table, AcceptedColour,
                         testing::Values(AcceptedCase{{}, 236}, AcceptedCase{{"0"}, 0},
                                         AcceptedCase{{"255"}, 255}, AcceptedCase{{"123"}, 123},
                                         AcceptedCase{{"0000000000236"}, 236}));

// The printed field is the whole expected standard output, trailing newline included, checked
// under the same exit-status rule as successes.
struct RefusedCase {
    std::string colour;
    std::string printed;
};

void PrintTo(const RefusedCase &row, std::ostream *out)
{
    *out << testing::PrintToString(row.colour);
}

class RefusedColour : public testing::TestWithParam<RefusedCase>
{
};

TEST_P(RefusedColour, PrintsItsMessageAndNeverOpensThePicture)
{
    TempDir dir;
    const std::string picture = dir.file("logo.sys");
    const std::string original = bitmap(8, 2, 0);
    write_file(picture, original);
    // Never created by the test, so its absence afterwards shows that huespin did not create it
    // either.
    const std::string missing = dir.file("missing.sys");

    expect_printed(run_huespin({picture, GetParam().colour}), GetParam().printed);
    EXPECT_EQ(read_file(picture), original);
    // Against a missing picture only the colour is complained about, and
    // no file appears.
    expect_printed(run_huespin({missing, GetParam().colour}), GetParam().printed);
    // A refused colour must stop huespin before it opens the picture at all. So a path that does
    // not exist still yields the colour message rather than "Failed to open", and no empty file is
    // left behind.
    EXPECT_FALSE(path_exists(missing));
}

// Unlike the not-correct message, this one does not echo the argument.
const std::string too_large_message = "Number must be less than 256!\n";

RefusedCase not_correct(const std::string &colour)
{
    // Echoes the argument exactly before the fixed text, so for "" the printed line is " Was not
    // correct." with a leading blank.
    return {colour, colour + " Was not correct.\n"};
}

// "18446744073709551852" is 2^64 + 236, and the twenty nines exceed any 64-bit value. The binary
// must refuse both as too large, not wrap them into range.
INSTANTIATE_TEST_SUITE_P(Table, RefusedColour,
                         testing::Values(RefusedCase{"256", too_large_message},
                                         RefusedCase{"99999999999999999999", too_large_message},
                                         RefusedCase{"18446744073709551852", too_large_message},
                                         not_correct("12a"), not_correct("-1"), not_correct("+5"),
                                         not_correct("1.5"), not_correct(" 7"), not_correct(""),
                                         // Digits of other scripts are not ASCII digits, whatever a
                                         // code page would make of them: full-width 12, superscript
                                         // 2, Arabic-Indic 12.
                                         not_correct("\xef\xbc\x91\xef\xbc\x92"),
                                         not_correct("\xc2\xb2"), not_correct("\xd9\xa1\xd9\xa2")));

#ifndef _WIN32
// Arguments on POSIX systems are bytes and come back as such; Windows passes
// only UTF-16, which cannot carry these.
INSTANTIATE_TEST_SUITE_P(NotUtf8, RefusedColour, testing::Values(not_correct("\xff\xfe")));
#endif

// Names with blanks, outside any one code page, and, on POSIX systems, not
// even UTF-8.
std::vector<std::string> unusual_names()
{
    std::vector<std::string> names{"logo with blanks.sys", "ünïcödé.sys", "日本語.sys"};
#ifndef _WIN32
    // Added only on POSIX systems, where a file name may be any bytes other than slash and NUL.
    names.emplace_back("not utf-8 \xe9.sys");
#endif
    return names;
}

TEST(UnusualName, IsOpenedAndEchoedExactly)
{
    TempDir dir;
    const std::string original = bitmap(8, 2, 0);
    for (const auto &name : unusual_names()) {
        SCOPED_TRACE(testing::PrintToString(name));
        const std::string picture = dir.file(name);
        write_file(picture, original);
        // Each name must be opened and patched exactly as with an ordinary name.
        expect_printed(run_huespin({picture, "7"}), "OK!\n");
        EXPECT_EQ(read_file(picture), patched(original, 7));

        const std::string missing = dir.file("missing " + name);
        // The failure message repeats the given path unchanged, with no quoting or conversion, so
        // the expected line is built from the very same string.
        expect_printed(run_huespin({missing, "7"}), "Failed to open " + missing + "\n");
        EXPECT_FALSE(path_exists(missing));
    }
}

TEST(OpenFailure, DirectoryAndEmptyPathAreRefused)
{
    TempDir dir;
    // With one argument the default colour passes, so the failure comes from opening the
    // directory. The empty path gives "Failed to open " followed directly by the newline.
    expect_printed(run_huespin({dir.path}), "Failed to open " + dir.path + "\n");
    expect_printed(run_huespin({"", "7"}), "Failed to open \n");
}

TEST(OpenFailure, ReadOnlyPictureIsLeftAlone)
{
    TempDir dir;
    const std::string original = bitmap(8, 2, 0);
    const std::string writable = dir.file("writable.sys");
    const std::string read_only = dir.file("read-only.sys");
    write_file(writable, original);
    write_file(read_only, original);
    // Sets every permission bit so the unprivileged user of the control run can write the file,
    // whoever created it.
    std::filesystem::permissions(std::filesystem::u8path(writable), std::filesystem::perms::all);
    make_read_only(read_only);

    // An empty result means huespin could not be run without the power to override file
    // permissions. A read-only file would then prove nothing, so the test is skipped.
    const auto control = run_huespin_unprivileged(dir, {writable, "7"});
    if (!control)
        GTEST_SKIP() << "no way here to keep huespin from writing a read-only file: "
                        "running as root without setpriv, or Wine run as root";
    // The same user can patch a writable file in the same folder, so the
    // failure below comes from the file's own permissions.
    expect_printed(*control, "OK!\n");
    // Dereferenced unchecked, since the control run has already shown that an unprivileged run
    // works here.
    expect_printed(*run_huespin_unprivileged(dir, {read_only, "7"}),
                   "Failed to open " + read_only + "\n");
    // The content check comes after the failed open, so even a partial write would show.
    EXPECT_EQ(read_file(read_only), original);
}

TEST(OpenFailure, WriteOnlyPictureIsLeftAlone)
{
#ifdef _WIN32
    GTEST_SKIP() << "Windows has no write-only permission bits to set";
#else
    TempDir dir;
    const std::string original = bitmap(8, 2, 0);
    const std::string write_only = dir.file("write-only.sys");
    write_file(write_only, original);
    // Owner, group and others may write, but nobody may read.
    chmod(write_only.c_str(), 0222);
    const auto run = run_huespin_unprivileged(dir, {write_only, "7"});
    if (!run)
        GTEST_SKIP() << "running as root without setpriv: no way to make a file unreadable";
    // The open asks for reading as well as writing.
    expect_printed(*run, "Failed to open " + write_only + "\n");
    // Restores reading so the test's own read_file can check the content. This happens after the
    // huespin run, so the failed open still saw a write-only file.
    chmod(write_only.c_str(), 0644);
    EXPECT_EQ(read_file(write_only), original);
#endif
}

TEST(WriteFailure, FullDeviceIsReported)
{
    // /dev/full can be opened, but every write to it fails with ENOSPC, so huespin gets past the
    // open and must report the write.
    if (!path_exists("/dev/full"))
        GTEST_SKIP() << "this system has no /dev/full";
    // With one argument, the byte written is the default colour.
    expect_printed(run_huespin({"/dev/full"}), "Failed to write /dev/full\n");
}

TEST(WriteFailure, FifoIsReportedWithoutWaitingForAReader)
{
#ifdef _WIN32
    GTEST_SKIP() << "Windows has no FIFOs in its file system";
#else
    TempDir dir;
    const std::string fifo = dir.file("logo.sys");
    // ASSERT stops the test here if the FIFO cannot be made, since the run below would then meet a
    // missing file instead.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const ChildRun run = run_huespin({fifo, "7"});
    // A nonzero signal means huespin was ended by a signal rather than finishing, which the
    // message takes as a hang on the FIFO.
    EXPECT_EQ(run.signal, 0) << "huespin hung on the FIFO and was killed";
    // The expected line is a write failure, not an open failure: the open must succeed without a
    // reader, and only the write is refused.
    expect_printed(run, "Failed to write " + fifo + "\n");
#endif
}

// The syscall field names the call strace makes fail. The byte_written field says whether the file
// must end patched, which is true when only a call after the write fails.
struct InjectedCase {
    std::string syscall;
    bool byte_written; // whether the write itself went through
};

void PrintTo(const InjectedCase &row, std::ostream *out)
{
    *out << row.syscall;
}

class InjectedError : public testing::TestWithParam<InjectedCase>
{
};

TEST_P(InjectedError, IsReportedAsFailedWrite)
{
    // find_strace gives an empty path when strace is not found, and the test is then skipped
    // rather than failed.
    if (find_strace().empty())
        GTEST_SKIP() << "needs strace, which traces Linux system calls and is not installed here";
    TempDir dir;
    const std::string picture = dir.file("logo.sys");
    const std::string original = bitmap(8, 2, 0);
    write_file(picture, original);
    // -P limits the failure to calls on the picture, whatever else the
    // process does at start-up.
    const ChildRun run = run_huespin_under_strace(
        {"-P", picture, "-e", "inject=" + GetParam().syscall + ":error=EIO"}, {picture, "7"},
        dir.file("trace"));
    // The inject rule makes each matching call on the picture return EIO. Huespin must report that
    // as a write failure and still exit with 0.
    expect_printed(run, "Failed to write " + picture + "\n");
    // When close fails, the byte is already in the file although the run reports failure; when
    // pwrite64 fails, nothing has changed.
    EXPECT_EQ(read_file(picture), GetParam().byte_written ? patched(original, 7) : original);
}

// The last argument names each instance after its syscall. A new row's syscall must therefore
// consist only of letters, digits and underscores to be a valid test name.
INSTANTIATE_TEST_SUITE_P(Table, InjectedError,
                         testing::Values(InjectedCase{"pwrite64", false},
                                         InjectedCase{"close", true}),
                         [](const auto &row) { return row.param.syscall; });

} // namespace
