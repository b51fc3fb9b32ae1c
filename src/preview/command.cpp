// huespin-preview: reads the options and the picture, reports what Windows
// 95 will make of the picture, and writes its colour animation as a GIF.
// The picture is only ever read: no output lands on it, whatever names
// the output or wherever the standard streams lead.
#include "preview/command.h"

#include "picture/colour_index.h"
#include "picture/palette_cycle.h"
#include "picture/startup_bitmap.h"
#include "picture/wording.h"
#include "preview/animation.h"
#include "preview/gif_writer.h"
#include "preview/report.h"
#include "system/files.h"
#include "system/messages.h"
#include "system/options.h"
#include "system/output.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>

namespace
{

constexpr std::string_view usage =
    "usage: huespin-preview [-h] [-o gif] [-d delay] picture [colour]";
constexpr Speaker speaker{"huespin-preview", usage};
constexpr unsigned default_delay = 10;
constexpr unsigned largest_delay = 65535; // a GIF's delay field has 16 bits

struct Options {
    std::string picture;
    std::optional<std::uint8_t> colour; // absent: the picture's own byte 50
    std::string output;                 // empty: named after the picture; "-": standard output
    unsigned delay = default_delay;
};

// Reads the options, which come first, as POSIX has them. Returns the exit
// status when the run ends here (after -h, or a usage error, which is
// told); nothing when the picture is to be previewed.
std::optional<int> parse_options(int argc, char **argv, Options &options)
{
    for (CommandOption option; next_option(argc, argv, "ho:d:", option);) {
        switch (option.letter) {
        case 'h':
            return say_whole(speaker, usage) ? preview_written : preview_failed;
        case 'o':
            if (option.argument.empty())
                return usage_error(speaker, "-o takes a file name, or - for standard output");
            options.output = option.argument;
            break;
        case 'd': {
            const auto delay = parse_decimal(option.argument, largest_delay);
            if (std::holds_alternative<NumberRefusal>(delay))
                return usage_error(speaker, "-d takes hundredths of a second, 0 to 65535, not ",
                                   option.argument);
            options.delay = *std::get_if<unsigned>(&delay);
            break;
        }
        default:
            return usage_error(speaker, option_error(option));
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
        return usage_error(speaker, operands.empty() ? "no picture named" : "too many arguments");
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

std::string output_name(const Options &options)
{
    return options.output == "-" ? "standard output" : shown_name(options.output);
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
        complain(speaker, output_name(options),
                 " is the picture itself; name another file with -o");
        break;
    case OutputStatus::exists:
    case OutputStatus::failed:
        complain(speaker, "cannot write " + output_name(options) + ": ", gif.error);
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
    const FileRead picture = read_file_up_to(options.picture, {largest_picture_file});
    if (!picture.error.empty()) {
        complain(speaker, "cannot read " + shown_name(options.picture) + ": ", picture.error);
        return preview_failed;
    }
    // Nothing may be said on a standard stream that is the picture, not
    // even why the run ends.
    if (same_file(standard_error_identity(), picture.identity))
        return preview_failed;
    if (options.output.empty())
        options.output = gif_name_for(options.picture);
    OutputFile gif;
    const AbandonedUnlessFinished gif_guard(gif);
    if (const auto status = open_gif(options, picture.identity, gif))
        return *status;
    if (!gif.is_standard_output && same_file(standard_output_identity(), picture.identity)) {
        abandon_output(gif);
        complain(speaker, "standard output is the picture itself; send the report elsewhere");
        return preview_failed;
    }

    const StartupBitmap bitmap = read_startup_bitmap(picture.bytes);
    Report report;
    if (gif.is_standard_output)
        report.stream = stderr;
    say(report, picture_lines(options.picture, bitmap));
    const std::optional<std::uint8_t> start = start_colour(options.colour, bitmap);
    if (start)
        say(report, start_lines(bitmap, *start, options.colour.has_value()));
    int status = preview_problem;
    if (!bitmap.problems.empty()) {
        abandon_output(gif);
        say(report, "gif: not written");
        say(report, problem_lines(bitmap));
    } else if (const auto error = write_animation(
                   prepare_animation(bitmap.palette, bitmap.pixels, *start), options.delay, gif)) {
        complain(speaker, "cannot write " + output_name(options) + ": ", *error);
        return preview_failed;
    } else {
        say(report, gif_line(output_name(options), *start, gif.written));
        say(report, warning_lines(bitmap, *start));
        status = preview_written;
    }
    return report_whole(speaker, report) ? status : preview_failed;
}

} // namespace

int preview_command(int argc, char **argv)
{
    Options options;
    if (const auto status = parse_command_line(argc, argv, options))
        return *status;
    return unless_out_of_memory(speaker, [&options] { return preview(options); });
}
