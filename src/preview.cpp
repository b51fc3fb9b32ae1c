// huespin-preview: reads the options and the picture, reports what Windows
// 95 will make of the picture, and writes its colour animation as a GIF.
#include "preview.h"

#include "colour_index.h"
#include "gif_writer.h"
#include "output.h"
#include "palette_animation.h"
#include "preview_files.h"
#include "startup_bitmap.h"

#include <cerrno>
#include <cstring>
#include <optional>
#include <string>

#ifdef _WIN32
#include <getopt.h>
#else
#include <unistd.h>
#endif

namespace
{

constexpr std::string_view program = "huespin-preview";
constexpr std::string_view usage =
    "usage: huespin-preview [-h] [-o gif] [-d delay] picture [colour]";
constexpr unsigned default_delay = 10;
// A delay above this is refused by -d rather than cut down to fit the 16-bit field.
constexpr unsigned largest_delay = 65535; // a GIF's delay field has 16 bits

struct Options {
    std::string picture;
    std::optional<std::uint8_t> colour; // absent: the picture's own byte 50
    std::string output;                 // empty: named after the picture; "-": standard output
    unsigned delay = default_delay;
};

// Every message to standard error begins with the program's name, as in "huespin-preview: cannot
// read x: reason"; more follows text on the same line.
void complain(std::string_view text, std::string_view more = "")
{
    std::string line(program);
    line.append(": ").append(text);
    (void)print_line(stderr, line, more);
}

// Returns preview_failed so that a parsing step can hand it straight back as the exit status.
int usage_error(std::string_view text, std::string_view more = "")
{
    complain(text, more);
    (void)print_line(stderr, usage);
    return preview_failed;
}

// The options, which come first, as POSIX has them; empty after printing
// what was wrong with them, and the exit status to end with.
std::optional<int> parse_options(int argc, char **argv, Options &options)
{
    // Clearing opterr stops getopt from printing its own messages, so the wording comes only from
    // complain.
    opterr = 0;
    // In GNU-style getopt the leading + stops option parsing at the first operand, the picture
    // name, and the : after it makes a missing argument return ':' rather than '?'.
    for (int option = 0; (option = getopt(argc, argv, "+:ho:d:")) != -1;) {
        // optopt holds the offending letter both for an unknown option and for one missing its
        // argument, so one string serves both error cases.
        const std::string letter(1, static_cast<char>(optopt));
        switch (option) {
        case 'h':
            (void)print_line(stdout, usage);
            // -h prints the usage to standard output and ends at once with the success status;
            // later options and operands are not looked at.
            return preview_written;
        case 'o':
            options.output = optarg;
            break;
        case 'd': {
            // parse_decimal is given the 65535 limit, so larger or non-decimal text comes back as
            // a NumberRefusal.
            const auto delay = parse_decimal(optarg, largest_delay);
            if (std::holds_alternative<NumberRefusal>(delay))
                return usage_error("-d takes hundredths of a second, 0 to 65535, not ", optarg);
            options.delay = *std::get_if<unsigned>(&delay);
            break;
        }
        case ':':
            return usage_error("option -" + letter + " needs an argument");
        default:
            return usage_error("unknown option -" + letter);
        }
    }
    return std::nullopt;
}

std::optional<int> parse_command_line(int argc, char **argv, Options &options)
{
    if (const auto status = parse_options(argc, argv, options))
        return status;
    // With "pic.sys 40" after the options, optind leaves 2 operands: the picture and the start
    // colour.
    const int operands = argc - optind;
    if (operands < 1 || operands > 2)
        return usage_error(operands < 1 ? "no picture named" : "too many arguments");
    options.picture = argv[optind];
    // The colour is optional; without it, start_colour later takes the picture's own byte 50.
    if (operands == 2) {
        const char *text = argv[optind + 1];
        const auto parsed = parse_colour_argument(text);
        // The message is huespin's own, word for word.
        if (const auto *refusal = std::get_if<NumberRefusal>(&parsed)) {
            (void)print_line(stderr, colour_refusal_message(*refusal, text));
            return preview_failed;
        }
        options.colour = *std::get_if<std::uint8_t>(&parsed);
    }
    return std::nullopt;
}

// The numbers are the BMP compression codes, BI_RGB through BI_PNG; any other value is shown as
// its number.
std::string compression_name(std::uint32_t compression)
{
    switch (compression) {
    case 0:
        return "none";
    case 1:
        return "RLE8";
    case 2:
        return "RLE4";
    case 3:
        return "bit fields";
    case 4:
        return "JPEG";
    case 5:
        return "PNG";
    default:
        return "type " + std::to_string(compression);
    }
}

std::string size_text(const BitmapHeader &header)
{
    std::string text =
        std::to_string(header.width) + " x " + std::to_string(header.height) + " pixels";
    // A negative height such as -400 is also refused as wrong_size by the reader, so the text says
    // how the rows are stored.
    return header.height < 0 ? text + ", rows stored top first" : text;
}

// The lines that say what the picture is.
void report_picture(std::FILE *report, const Options &options, const StartupBitmap &bitmap)
{
    // Past largest_picture_file the size is given only as a lower bound, not as the count of bytes
    // held.
    const std::string size = bitmap.file_size > largest_picture_file
                                 ? "more than " + std::to_string(largest_picture_file)
                                 : std::to_string(bitmap.file_size);
    (void)print_line(report, "picture: " + options.picture, " (" + size + " bytes)");
    // For a missing header, or one shorter than 40 bytes, only the file line is printed, since the
    // other fields were never read and stay zero.
    if (!bitmap.header || bitmap.header->header_size < 40)
        return;
    const BitmapHeader &header = *bitmap.header;
    (void)print_line(report, "size: ", size_text(header));
    (void)print_line(report, "depth: ", std::to_string(header.bits_per_pixel) + " bits per pixel");
    (void)print_line(report, "compression: ", compression_name(header.compression));
    (void)print_line(report, "palette: ", std::to_string(declared_colours(header)) + " colours");
}

// The start colour: the one given, or else the picture's own byte 50.
std::optional<std::uint8_t> start_colour(const Options &options, const StartupBitmap &bitmap)
{
    if (options.colour)
        return options.colour;
    // Byte 50 of the file is the lowest byte of biClrImportant (the 14-byte file header plus
    // offset 36), so masking with 0xff takes it; for example, 0x00000046 gives start 70.
    if (bitmap.header)
        return static_cast<std::uint8_t>(bitmap.header->colours_important & 0xffU);
    // Without a header and without a colour argument there is no start colour, and only the
    // picture line and its problems are reported.
    return std::nullopt;
}

void report_start(std::FILE *report, const Options &options, const StartupBitmap &bitmap,
                  std::uint8_t start)
{
    std::string text = std::to_string(start);
    if (options.colour)
        text += ", from the command line";
    else
        text += ", from the picture's byte 50";
    text += ": colours " + std::to_string(start) + " to 255 cycle";
    (void)print_line(report, "start colour: ", text);
    if (!bitmap.pixels.empty())
        (void)print_line(report, "animated pixels: ",
                         std::to_string(animated_pixel_count(bitmap.pixels, start)) + " of " +
                             std::to_string(startup_pixel_count));
}

std::string problem_text(BitmapProblem problem, const StartupBitmap &bitmap)
{
    // A problem found before the header was read sees zeroed fields, so value_or keeps every case
    // from dereferencing an empty optional.
    const BitmapHeader header = bitmap.header.value_or(BitmapHeader{});
    switch (problem) {
    case BitmapProblem::too_large:
        return "the file is larger than 16 MiB, far larger than a startup picture, so Windows 95 "
               "will not load it";
    case BitmapProblem::not_a_bitmap:
        return "not a bitmap: the file does not begin with BM, so Windows 95 will not show it";
    case BitmapProblem::truncated_headers:
        return "the file ends within the bitmap's headers, at byte " +
               std::to_string(bitmap.file_size) + " of 54, so Windows 95 will not show it";
    case BitmapProblem::unknown_header:
        return "the information header is " + std::to_string(header.header_size) +
               " bytes, not the 40-byte BITMAPINFOHEADER, so Windows 95 will not read it";
    case BitmapProblem::wrong_size:
        return "the picture is " + size_text(header) +
               ", not 320 x 400 stored bottom row first, so Windows 95 will not show it";
    case BitmapProblem::wrong_depth:
        return "the picture has " + std::to_string(header.bits_per_pixel) +
               " bits per pixel, not 8, so Windows 95 will not show it";
    case BitmapProblem::compressed:
        return "the picture is compressed (" + compression_name(header.compression) +
               "), and Windows 95 shows only uncompressed startup pictures";
    case BitmapProblem::short_palette:
        return "the palette has " + std::to_string(declared_colours(header)) +
               " colours, not 256, so Windows 95 will not show the picture as drawn";
    case BitmapProblem::oversized_palette:
        return "the header claims " + std::to_string(header.colours_used) +
               " palette colours, more than the 256 an 8-bit picture can have, so Windows 95 "
               "will not read it";
    case BitmapProblem::truncated_palette:
        return "the file ends within the palette: it is truncated, and Windows 95 will not show "
               "it";
    case BitmapProblem::misplaced_pixels:
        return "the pixels are said to start at byte " + std::to_string(header.pixel_offset) +
               ", within the headers and palette, so Windows 95 will not show the picture as "
               "drawn";
    case BitmapProblem::truncated_pixels:
        return "the pixel data ends before the picture does (it is said to start at byte " +
               std::to_string(header.pixel_offset) + " of " + std::to_string(bitmap.file_size) +
               "): the file is truncated, and Windows 95 will not show it";
    }
    // Reached only for a value outside the enumerators, since each case returns.
    return "unknown problem";
}

// What is worth knowing about a picture Windows 95 will show.
void report_warnings(std::FILE *report, const StartupBitmap &bitmap, std::uint8_t start)
{
    const std::string range = std::to_string(start) + " to 255";
    // The count is taken over the stored 320 x 400 pixels, not over the screen's.
    if (animated_pixel_count(bitmap.pixels, start) == 0)
        (void)print_line(report, "warning: no pixel uses colours " + range,
                         ", so nothing will move");
    if (start == 0)
        (void)print_line(report,
                         "warning: start colour 0: the whole palette cycles, background included");
    const std::uint32_t important = bitmap.header->colours_important;
    // Shifting away the lowest byte leaves a nonzero value only if bits above byte 50 are set; for
    // example, 0x146 gives 1.
    if ((important >> 8) != 0)
        (void)print_line(report,
                         "warning: biClrImportant is " + std::to_string(important) +
                             ": its upper three bytes are not zero; huespin leaves them as they "
                             "are and writes the lowest, byte 50, alone");
}

// Writes the GIF to its file or standard output; returns why it failed,
// or empty.
std::string write_gif(const std::string &output, const std::string &gif)
{
    // For "-" the GIF goes to standard output, and the reason for a failed write is taken from
    // errno; a named file goes through replace_file, which gives its own reason.
    if (output == "-")
        return write_bytes(stdout, gif) ? "" : std::strerror(errno);
    return replace_file(output, gif);
}

int preview(const Options &options, const std::string &output, const StartupBitmap &bitmap)
{
    // When the GIF itself goes to standard output, the report moves to standard error so that it
    // cannot mix into the GIF's bytes.
    std::FILE *report = output == "-" ? stderr : stdout;
    report_picture(report, options, bitmap);
    const std::optional<std::uint8_t> start = start_colour(options, bitmap);
    if (start)
        report_start(report, options, bitmap, *start);
    // Any problem stops the run before encoding, and each is listed in the order
    // read_startup_bitmap found it; preview_problem tells this apart from a failure to read or
    // write.
    if (!bitmap.problems.empty()) {
        (void)print_line(report, "gif: not written");
        for (const BitmapProblem problem : bitmap.problems)
            (void)print_line(report, "problem: ", problem_text(problem, bitmap));
        return preview_problem;
    }
    // start is set here: read_startup_bitmap leaves the header empty only after recording a
    // problem, and once a header is present start_colour always yields a value.
    const GifResult gif =
        encode_gif(prepare_animation(bitmap.palette, bitmap.pixels, *start), options.delay);
    if (!gif.error.empty()) {
        complain("cannot make the GIF: ", gif.error);
        return preview_failed;
    }
    const std::string error = write_gif(output, gif.bytes);
    const std::string written_to = output == "-" ? "standard output" : output;
    if (!error.empty()) {
        complain("cannot write " + written_to + ": ", error);
        return preview_failed;
    }
    (void)print_line(report, "gif: " + written_to,
                     ", " + std::to_string(cycle_frames(*start)) + " frames of 640 x 480, " +
                         std::to_string(gif.bytes.size()) + " bytes");
    // Warnings follow the gif line, and come only for a GIF that was written.
    report_warnings(report, bitmap, *start);
    return preview_written;
}

} // namespace

int run_preview(int argc, char **argv)
{
    Options options;
    if (const auto status = parse_command_line(argc, argv, options))
        return *status;
    // The read stops at largest_picture_file bytes, so a huge file is not held whole in memory.
    const FileRead picture = read_file_up_to(options.picture, largest_picture_file);
    if (!picture.error.empty()) {
        complain("cannot read " + options.picture + ": ", picture.error);
        return preview_failed;
    }
    const std::string output =
        options.output.empty() ? gif_name_for(options.picture) : options.output;
    // Writing the GIF over the picture would destroy it, so a name that resolves to the same file
    // is refused before anything is written; "-" is exempt because it means standard output.
    if (output != "-" && same_file(output, options.picture)) {
        complain(output + " is the picture itself; name another file with -o");
        return preview_failed;
    }
    // read_startup_bitmap checks the bytes, and its verdict, problems included, decides preview's
    // report and exit status.
    return preview(options, output, read_startup_bitmap(picture.bytes));
}
