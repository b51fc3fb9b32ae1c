// huespin-preview: reads the options and the picture, reports what Windows
// 95 will make of the picture, and writes its colour animation as a GIF.
// The picture is only ever read: no output lands on it, whatever names
// the output or wherever the standard streams lead.
#include "preview/command.h"

#include "picture/colour_index.h"
#include "preview/check.h"
#include "preview/gif_output.h"
#include "preview/report.h"
#include "system/files.h"
#include "system/messages.h"
#include "system/options.h"
#include "system/output.h"
#include "text/wording.h"

#include <filesystem>
#include <optional>
#include <string>

namespace
{

constexpr std::string_view usage =
    "usage: huespin-preview [-h] [-o gif] [-d delay] picture [colour]";
constexpr Speaker speaker{"huespin-preview", usage};

struct Options {
    std::string picture;
    std::optional<std::uint8_t> colour; // absent: the picture's own byte 50
    std::string output;                 // empty: named after the picture; "-": standard output
    unsigned delay = default_gif_delay;
};

// Reads the options, which come first, as POSIX has them. Returns the exit
// status when the run ends here (after -h, or a usage error, which is
// told); nothing when the picture is to be previewed.
std::optional<int> parse_options(int argc, char **argv, Options &options)
{
    for (CommandOption option; next_option(argc, argv, "ho:d:", option);) {
        switch (option.letter) {
        case 'h':
            return say_whole(speaker, usage) ? preview_written : failed_status;
        case 'o':
            if (option.argument.empty())
                return usage_error(speaker, "-o takes a file name, or - for standard output");
            options.output = option.argument;
            break;
        case 'd': {
            const auto delay = parse_decimal(option.argument, largest_gif_delay);
            if (std::holds_alternative<NumberRefusal>(delay))
                return usage_error(speaker,
                                   "-d takes hundredths of a second, 0 to " +
                                       std::to_string(largest_gif_delay) + ", not ",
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
    if (operands.size() == 2 && is_still_screen(picture_screen(options.picture)))
        return usage_error(speaker, shown_name(options.picture) + ": ", still_takes_no_colour);
    if (operands.size() == 2) {
        const auto parsed = parse_colour_argument(operands[1]);
        // The message is huespin's own, word for word.
        if (const auto *refusal = std::get_if<NumberRefusal>(&parsed)) {
            (void)print_line(stderr, colour_refusal_message(*refusal, operands[1]));
            return failed_status;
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

// Opens the GIF's output, refusing any that is the picture, or standard
// output that is. Returns the exit status when it cannot be used, which
// is told.
std::optional<int> open_gif(const Options &options, const FileIdentity &picture, OutputFile &gif)
{
    const OutputRules rules{{picture}, false};
    const OutputStatus status = options.output == "-" ? open_standard_output(rules, gif)
                                                      : open_output(options.output, rules, gif);
    switch (status) {
    case OutputStatus::ok:
        break;
    case OutputStatus::is_kept_file:
        complain(speaker, output_name(options),
                 " is the picture itself; name another file with -o");
        return failed_status;
    case OutputStatus::exists:
    case OutputStatus::failed:
        complain(speaker, "cannot write " + output_name(options) + ": ", output_error(gif));
        return failed_status;
    }
    if (!is_standard_output(gif) && same_file(standard_output_identity(), picture)) {
        complain(speaker, "standard output is the picture itself; send the report elsewhere");
        return failed_status;
    }
    return std::nullopt;
}

// Writes the GIF of check; returns why it failed, or nothing.
std::optional<std::string> write_animation(const StartupCheck &check, unsigned delay,
                                           OutputFile &gif)
{
    const GifOutput written = write_gif_output(check, delay, gif);
    switch (written.status) {
    case OutputStatus::ok:
        return std::nullopt;
    case OutputStatus::is_kept_file:
        return std::string("it is the picture itself");
    case OutputStatus::exists:
    case OutputStatus::failed:
        break;
    }
    return written.error;
}

int preview(Options options)
{
    const FileRead picture = read_file_up_to(options.picture, {largest_picture_file});
    if (!picture.error.empty()) {
        complain(speaker, "cannot read " + shown_name(options.picture) + ": ", picture.error);
        return failed_status;
    }
    // Nothing may be said on a standard stream that is the picture, not
    // even why the run ends.
    if (same_file(standard_error_identity(), picture.identity))
        return failed_status;
    if (options.output.empty())
        options.output = gif_name_for(options.picture);
    OutputFile gif;
    if (const auto status = open_gif(options, picture.identity, gif))
        return *status;

    const StartupCheck check = check_picture(options.picture, picture.bytes, options.colour);
    Report report;
    if (is_standard_output(gif))
        report.stream = stderr;
    say(report, check.head);
    int status = preview_problem;
    if (!check.shown) {
        gif = OutputFile{}; // dropped, so that no temporary outlives the line
        say(report, "gif: not written");
    } else if (const auto error = write_animation(check, options.delay, gif)) {
        complain(speaker, "cannot write " + output_name(options) + ": ", *error);
        return failed_status;
    } else {
        say(report, gif_line(output_name(options), *check.start, output_size(gif)));
        status = preview_written;
    }
    say(report, check.tail);
    return report_whole(speaker, report) ? status : failed_status;
}

} // namespace

int preview_command(int argc, char **argv)
{
    Options options;
    if (const auto status = parse_command_line(argc, argv, options))
        return *status;
    return unless_out_of_memory(speaker, [&options] { return preview(options); });
}
