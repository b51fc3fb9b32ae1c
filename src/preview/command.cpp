// huespin-preview: reads the options and the picture, reports what Windows
// 95 will make of the picture, and writes its colour animation as a GIF.
// The picture is only ever read: no output lands on it, whatever names
// the output or wherever the standard streams lead.
#include "preview/command.h"

#include "picture/colour_index.h"
#include "picture/palette_cycle.h"
#include "picture/startup_bitmap.h"
#include "preview/animation.h"
#include "preview/gif_writer.h"
#include "system/files.h"
#include "system/options.h"
#include "system/output.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <new>
#include <optional>
#include <string>

namespace
{

constexpr std::string_view program = "huespin-preview";
constexpr std::string_view usage =
    "usage: huespin-preview [-h] [-o gif] [-d delay] picture [colour]";
constexpr unsigned default_delay = 10;
constexpr unsigned largest_delay = 65535; // a GIF's delay field has 16 bits

struct Options {
    std::string picture;
    std::optional<std::uint8_t> colour; // absent: the picture's own byte 50
    std::string output;                 // empty: named after the picture; "-": standard output
    unsigned delay = default_delay;
};

void complain(std::string_view text, std::string_view more = "")
{
    std::string line(program);
    line.append(": ").append(text);
    (void)print_line(stderr, line, more);
}

int usage_error(std::string_view text, std::string_view more = "")
{
    complain(text, more);
    (void)print_line(stderr, usage);
    return preview_failed;
}

// Reads the options, which come first, as POSIX has them. Returns the exit
// status when the run ends here (after -h, or a usage error, which is
// told); nothing when the picture is to be previewed.
std::optional<int> parse_options(int argc, char **argv, Options &options)
{
    for (CommandOption option; next_option(argc, argv, "ho:d:", option);) {
        switch (option.letter) {
        case 'h':
            (void)print_line(stdout, usage);
            return preview_written;
        case 'o':
            if (option.argument.empty())
                return usage_error("-o takes a file name, or - for standard output");
            options.output = option.argument;
            break;
        case 'd': {
            const auto delay = parse_decimal(option.argument, largest_delay);
            if (std::holds_alternative<NumberRefusal>(delay))
                return usage_error("-d takes hundredths of a second, 0 to 65535, not ",
                                   option.argument);
            options.delay = *std::get_if<unsigned>(&delay);
            break;
        }
        default:
            return usage_error(option_error(option));
        }
    }
    return std::nullopt;
}

std::optional<int> parse_command_line(int argc, char **argv, Options &options)
{
    if (const auto status = parse_options(argc, argv, options))
        return status;
    const std::vector<std::string> operands = remaining_operands(argc, argv);
    if (operands.empty() || operands.size() > 2)
        return usage_error(operands.empty() ? "no picture named" : "too many arguments");
    options.picture = operands[0];
    if (operands.size() == 2) {
        const auto parsed = parse_colour_argument(operands[1]);
        // The message is huespin's own, word for word.
        if (const auto *refusal = std::get_if<NumberRefusal>(&parsed)) {
            (void)print_line(stderr, colour_refusal_message(*refusal, operands[1]));
            return preview_failed;
        }
        options.colour = *std::get_if<std::uint8_t>(&parsed);
    }
    return std::nullopt;
}

// The name of the picture's file with its extension replaced by .gif, in
// the current folder.
std::string gif_name_for(const std::string &picture)
{
    std::filesystem::path name = std::filesystem::u8path(picture).filename();
    name.replace_extension(".gif");
    return name.u8string();
}

std::string counted(std::uint64_t count, const std::string &thing)
{
    return std::to_string(count) + " " + thing + (count == 1 ? "" : "s");
}

std::string dimensions(std::int64_t width, std::int64_t height)
{
    return std::to_string(width) + " x " + std::to_string(height);
}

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
    const std::string text = dimensions(header.width, header.height) + " pixels";
    return header.height < 0 ? text + ", rows stored top first" : text;
}

// Where the report goes, and whether all of it got there.
struct Report {
    std::FILE *stream;
    std::string error; // why a line could not be written; empty while all could

    void say(std::string_view text, std::string_view more = "")
    {
        errno = 0;
        if (!print_line(stream, text, more) && error.empty())
            error = errno != 0 ? std::strerror(errno) : "write failed";
    }
};

// The lines that say what the picture is.
void report_picture(Report &report, const Options &options, const StartupBitmap &bitmap)
{
    const std::string size = bitmap.file_size > largest_picture_file
                                 ? "more than " + std::to_string(largest_picture_file)
                                 : std::to_string(bitmap.file_size);
    report.say("picture: " + options.picture, " (" + size + " bytes)");
    if (!has_info_header(bitmap))
        return;
    const BitmapHeader &header = *bitmap.header;
    report.say("size: ", size_text(header));
    report.say("depth: ", std::to_string(header.bits_per_pixel) + " bits per pixel");
    report.say("compression: ", compression_name(header.compression));
    report.say("palette: ", counted(declared_colours(header), "colour"));
}

// The start colour: the one given, or else the picture's own byte 50.
std::optional<std::uint8_t> start_colour(const Options &options, const StartupBitmap &bitmap)
{
    if (options.colour)
        return options.colour;
    if (has_info_header(bitmap))
        return static_cast<std::uint8_t>(bitmap.header->colours_important & 0xffU);
    return std::nullopt;
}

std::string what_cycles(std::uint8_t start)
{
    if (!palette_cycles(start))
        return "no colour cycles, and Windows 95 shows the picture still";
    if (animated_entry_count(start) == 1)
        return "colour " + std::to_string(start) + " alone cycles";
    return "colours " + std::to_string(start) + " to 255 cycle";
}

void report_start(Report &report, const Options &options, const StartupBitmap &bitmap,
                  std::uint8_t start)
{
    const std::string from =
        options.colour ? "from the command line" : "from the picture's byte 50";
    report.say("start colour: ", std::to_string(start) + ", " + from + ": " + what_cycles(start));
    if (!bitmap.pixels.empty())
        report.say("animated pixels: ", std::to_string(animated_pixel_count(bitmap.pixels, start)) +
                                            " of " + std::to_string(startup_pixel_count));
}

std::string problem_text(BitmapProblem problem, const StartupBitmap &bitmap)
{
    const BitmapHeader header = bitmap.header.value_or(BitmapHeader{});
    switch (problem) {
    case BitmapProblem::too_large:
        return "the file is larger than " + std::to_string(largest_picture_file >> 20) +
               " MiB, far larger than a startup picture, so Windows 95 will not load it";
    case BitmapProblem::not_a_bitmap:
        return "not a bitmap: the file does not begin with BM, so Windows 95 will not show it";
    case BitmapProblem::truncated_headers:
        return "the file ends within the bitmap's headers, at byte " +
               std::to_string(bitmap.file_size) + " of " + std::to_string(headers_size) +
               ", so Windows 95 will not show it";
    case BitmapProblem::unknown_header:
        return "the information header is " + std::to_string(header.header_size) +
               " bytes, not the " + std::to_string(info_header_size) +
               "-byte BITMAPINFOHEADER, so Windows 95 will not read it";
    case BitmapProblem::wrong_size:
        return "the picture is " + size_text(header) + ", not " +
               dimensions(startup_width, startup_height) +
               " stored bottom row first, so Windows 95 will not show it";
    case BitmapProblem::wrong_depth:
        return "the picture has " + std::to_string(header.bits_per_pixel) +
               " bits per pixel, not 8, so Windows 95 will not show it";
    case BitmapProblem::compressed:
        return "the picture is compressed (" + compression_name(header.compression) +
               "), and Windows 95 shows only uncompressed startup pictures";
    case BitmapProblem::short_palette:
        return "the palette has " + counted(declared_colours(header), "colour") + ", not " +
               std::to_string(palette_entries) +
               ", so Windows 95 will not show the picture as drawn";
    case BitmapProblem::oversized_palette:
        return "the header claims " + std::to_string(header.colours_used) +
               " palette colours, more than the " + std::to_string(palette_entries) +
               " an 8-bit picture can have, so Windows 95 will not read it";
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
    return "unknown problem";
}

// Why nothing will move on the startup screen, if nothing will.
std::optional<std::string> why_nothing_moves(const StartupBitmap &bitmap, std::uint8_t start)
{
    const std::string range = std::to_string(start) + " to 255";
    if (!palette_cycles(start))
        return "start colour 0: Windows 95 shows the picture still; huespin sets a start colour "
               "to animate it";
    if (animated_entry_count(start) == 1)
        return "only colour 255 cycles, into itself, so nothing will move";
    if (animated_pixel_count(bitmap.pixels, start) == 0)
        return "no pixel uses colours " + range + ", so nothing will move";
    const auto *const first = bitmap.palette.begin() + start;
    if (std::all_of(first, bitmap.palette.end(), [first](const Rgb &c) { return c == *first; }))
        return "colours " + range + " are all one colour, so nothing will move";
    return std::nullopt;
}

// What is worth knowing about a picture Windows 95 will show.
void report_warnings(Report &report, const StartupBitmap &bitmap, std::uint8_t start)
{
    if (const auto why = why_nothing_moves(bitmap, start))
        report.say("warning: ", *why);
    const std::uint32_t important = bitmap.header->colours_important;
    if ((important >> 8) != 0)
        report.say("warning: biClrImportant is " + std::to_string(important) +
                   ": its upper three bytes are not zero; huespin leaves them as they are and "
                   "writes the lowest, byte 50, alone");
}

void report_problems(Report &report, const StartupBitmap &bitmap)
{
    report.say("gif: not written");
    for (const BitmapProblem problem : bitmap.problems)
        report.say("problem: ", problem_text(problem, bitmap));
}

std::string output_name(const Options &options)
{
    return options.output == "-" ? "standard output" : options.output;
}

// Opens the GIF's output, refusing any that is the picture. Returns the
// exit status when it cannot be used, which is told.
std::optional<int> open_gif(const Options &options, const FileIdentity &picture, OutputFile &gif)
{
    const OutputRules rules{{picture}, false};
    const OutputStatus status = options.output == "-" ? open_standard_output(rules, gif)
                                                      : open_output(options.output, rules, gif);
    switch (status) {
    case OutputStatus::ok:
        return std::nullopt;
    case OutputStatus::is_kept_file:
        complain(output_name(options), " is the picture itself; name another file with -o");
        break;
    case OutputStatus::exists:
    case OutputStatus::failed:
        complain("cannot write " + output_name(options) + ": ", gif.error);
        break;
    }
    return preview_failed;
}

// Writes the animation into gif and makes it whole; returns why it
// failed, or nothing.
std::optional<std::string> write_animation(const Animation &animation, unsigned delay,
                                           OutputFile &gif)
{
    const GifWritten written = write_gif(
        animation, delay, [&gif](std::string_view bytes) { return write_output(gif, bytes); });
    if (!written.error.empty()) {
        abandon_output(gif);
        return gif.error.empty() ? "cannot make the GIF: " + written.error : gif.error;
    }
    switch (finish_output(gif)) {
    case OutputStatus::ok:
        return std::nullopt;
    case OutputStatus::is_kept_file:
        return std::string("it is the picture itself");
    case OutputStatus::exists:
    case OutputStatus::failed:
        break;
    }
    return gif.error;
}

int preview(Options options)
{
    const FileRead picture = read_file_up_to(options.picture, largest_picture_file);
    if (!picture.error.empty()) {
        complain("cannot read " + options.picture + ": ", picture.error);
        return preview_failed;
    }
    // Nothing may be said on a standard stream that is the picture, not
    // even why the run ends.
    if (same_file(standard_error_identity(), picture.identity))
        return preview_failed;
    if (options.output.empty())
        options.output = gif_name_for(options.picture);
    OutputFile gif;
    if (const auto status = open_gif(options, picture.identity, gif))
        return *status;
    if (!gif.is_standard_output && same_file(standard_output_identity(), picture.identity)) {
        abandon_output(gif);
        complain("standard output is the picture itself; send the report elsewhere");
        return preview_failed;
    }

    const StartupBitmap bitmap = read_startup_bitmap(picture.bytes);
    Report report{gif.is_standard_output ? stderr : stdout, ""};
    report_picture(report, options, bitmap);
    const std::optional<std::uint8_t> start = start_colour(options, bitmap);
    if (start)
        report_start(report, options, bitmap, *start);
    int status = preview_problem;
    if (!bitmap.problems.empty()) {
        abandon_output(gif);
        report_problems(report, bitmap);
    } else if (const auto error = write_animation(
                   prepare_animation(bitmap.palette, bitmap.pixels, *start), options.delay, gif)) {
        complain("cannot write " + output_name(options) + ": ", *error);
        return preview_failed;
    } else {
        report.say("gif: " + output_name(options),
                   ", " + counted(cycle_frames(*start), "frame") + " of " +
                       dimensions(screen_width, screen_height) + ", " +
                       std::to_string(gif.written) + " bytes");
        report_warnings(report, bitmap, *start);
        status = preview_written;
    }
    if (!report.error.empty()) {
        const std::string stream = report.stream == stdout ? "standard output" : "standard error";
        complain("cannot write the report to " + stream + ": ", report.error);
        return preview_failed;
    }
    return status;
}

} // namespace

int preview_command(int argc, char **argv)
{
    Options options;
    if (const auto status = parse_command_line(argc, argv, options))
        return *status;
    try {
        return preview(options);
    } catch (const std::bad_alloc &) {
        complain("out of memory");
        return preview_failed;
    }
}
