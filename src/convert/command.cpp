// huespin-convert: reads the options and the picture, makes the startup
// picture, writes it (and, if asked, its preview GIF), and reports what it
// made. No output ever lands on the picture or the layer it reads.
#include "convert/command.h"

#include "convert/convert.h"
#include "convert/report.h"
#include "decode/decode.h"
#include "picture/colour_index.h"
#include "picture/palette_cycle.h"
#include "picture/startup_bitmap.h"
#include "picture/wording.h"
#include "preview/animation.h"
#include "preview/gif_writer.h"
#include "system/files.h"
#include "system/messages.h"
#include "system/options.h"
#include "system/output.h"

#include <cerrno>
#include <cmath>
#include <cstring>
#include <optional>
#include <string>

namespace
{

constexpr std::string_view usage = "usage: huespin-convert [-h] [-o logo] [-c colour] "
                                   "[-m fill|fit|stretch] [-b rows|none] [-a layer] [-r] [-n] "
                                   "[-g gif] picture";
constexpr Speaker speaker{"huespin-convert", usage};
constexpr std::string_view default_logo = "LOGO.SYS";
// No picture file worth converting comes near this; a larger one is not
// read, nor a file whose first bytes begin no picture.
constexpr ReadLimit input_limit{std::size_t{1} << 30, true, may_be_picture};
// The GIF as huespin-preview makes it by default.
constexpr unsigned preview_delay = 10;

struct Options {
    std::string picture;
    std::string logo{default_logo};
    bool logo_named = false;
    std::optional<std::string> layer;
    std::optional<std::string> gif;
    bool band_given = false;
    std::optional<std::string> colour; // as given
    ConvertSettings settings;
};

// The files read, as the outputs must leave them.
struct Inputs {
    FileRead picture;
    std::optional<FileRead> layer;
    OutputRules rules;
};

// Reads one option into options; returns the exit status when the run
// ends here, which is told.
std::optional<int> take_option(const CommandOption &option, Options &options)
{
    switch (option.letter) {
    case 'h':
        return say_whole(speaker, usage) ? convert_written : convert_failed;
    case 'o':
    case 'g':
        if (option.argument.empty())
            return usage_error(speaker, std::string("-") + option.letter + " takes a file name");
        (option.letter == 'o' ? options.logo : options.gif.emplace()) = option.argument;
        options.logo_named |= option.letter == 'o';
        return std::nullopt;
    case 'c': {
        const auto parsed = parse_colour_argument(option.argument);
        // The message is huespin's own, word for word.
        if (const auto *refusal = std::get_if<NumberRefusal>(&parsed)) {
            (void)print_line(stderr, colour_refusal_message(*refusal, option.argument));
            return convert_failed;
        }
        options.settings.start = *std::get_if<std::uint8_t>(&parsed);
        options.colour = option.argument;
        return std::nullopt;
    }
    case 'm':
        if (const auto mode = fill_mode_named(option.argument)) {
            options.settings.mode = *mode;
            return std::nullopt;
        }
        return usage_error(speaker, fill_mode_problem(option.argument));
    case 'b': {
        options.band_given = true;
        const BandOption band = parse_band_option(option.argument);
        if (!band.problem.empty())
            return usage_error(speaker, band.problem);
        options.settings.band = band.rows;
        return std::nullopt;
    }
    case 'a':
        if (option.argument.empty())
            return usage_error(speaker, "-a takes a picture");
        options.layer = option.argument;
        return std::nullopt;
    case 'r':
        options.settings.reversed = true;
        return std::nullopt;
    case 'n':
        options.settings.dither = false;
        return std::nullopt;
    default:
        return usage_error(speaker, option_error(option));
    }
}

std::optional<int> parse_command_line(int argc, char **argv, Options &options)
{
    for (CommandOption option; next_option(argc, argv, "ho:c:m:b:a:rng:", option);)
        if (const auto status = take_option(option, options))
            return status;
    const std::vector<std::string> operands = remaining_operands(argc, argv);
    if (operands.size() != 1)
        return usage_error(speaker, operands.empty() ? "no picture named" : "too many arguments");
    options.picture = operands[0];
    // -b none goes with -a no more than rows do.
    if (options.layer && options.band_given)
        return usage_error(speaker, layer_with_band_problem);
    if (options.layer)
        options.settings.band.reset();
    const std::string problem = settings_problem(options.settings, options.layer.has_value());
    if (!problem.empty())
        return usage_error(speaker, problem);
    return std::nullopt;
}

// Reads the picture and the layer; returns the exit status when one cannot
// be read, which is told.
std::optional<int> read_inputs(const Options &options, Inputs &inputs)
{
    for (const std::string *name : {&options.picture, options.layer ? &*options.layer : nullptr}) {
        if (name == nullptr)
            continue;
        FileRead read = read_file_up_to(*name, input_limit);
        if (!read.error.empty()) {
            complain(speaker, "cannot read " + shown_name(*name) + ": ", read.error);
            return convert_failed;
        }
        if (read.over_limit) {
            complain(speaker,
                     shown_name(*name) + " is larger than 1 GiB, more than is read of a picture");
            return convert_unreadable;
        }
        inputs.rules.kept.push_back(read.identity);
        (name == &options.picture ? inputs.picture : inputs.layer.emplace()) = std::move(read);
    }
    inputs.rules.keep_existing = !options.logo_named;
    return std::nullopt;
}

// Nothing may be said on a standard stream that is an input, not even why
// the run ends.
std::optional<int> check_streams(const Inputs &inputs)
{
    if (is_kept(inputs.rules, standard_error_identity()))
        return convert_failed;
    const FileIdentity standard_output = standard_output_identity();
    if (is_kept(inputs.rules, standard_output)) {
        const bool layer = inputs.layer && same_file(standard_output, inputs.layer->identity);
        complain(speaker, std::string("standard output is the ") + (layer ? "layer" : "picture") +
                              " itself; send the report elsewhere");
        return convert_failed;
    }
    return std::nullopt;
}

// An output, named with the option letter.
struct Named {
    const std::string &name;
    char option;
};

// Says which file the output would have landed on.
void refuse_kept(const Named &output, const OutputFile &file, const Inputs &inputs)
{
    std::string what = "the startup picture just written";
    if (same_file(file.identity, inputs.picture.identity))
        what = "the picture itself";
    else if (inputs.layer && same_file(file.identity, inputs.layer->identity))
        what = "the layer itself";
    complain(speaker, shown_name(output.name),
             " is " + what + "; name another file with -" + output.option);
}

// The exit status of an output's step that did not go as it should, which
// is told; nothing when it did.
std::optional<int> told(OutputStatus status, const Named &output, const OutputFile &file,
                        const Inputs &inputs)
{
    switch (status) {
    case OutputStatus::ok:
        return std::nullopt;
    case OutputStatus::is_kept_file:
        refuse_kept(output, file, inputs);
        break;
    case OutputStatus::exists:
        complain(speaker, shown_name(output.name), " exists; name it with -o to replace it");
        break;
    case OutputStatus::failed:
        complain(speaker, "cannot write " + shown_name(output.name) + ": ", file.error);
        break;
    }
    return convert_failed;
}

// Writes the preview GIF of logo, as huespin-preview makes it.
std::optional<int> write_preview(const std::string &name, const std::string &logo, OutputFile &gif,
                                 const Inputs &inputs, Report &report)
{
    const StartupBitmap bitmap = read_startup_bitmap(logo);
    const auto start = static_cast<std::uint8_t>(bitmap.header->colours_important & 0xffU);
    const GifWritten written =
        write_gif(prepare_animation(bitmap.palette, bitmap.pixels, start), preview_delay,
                  [&gif](std::string_view bytes) { return write_output(gif, bytes); });
    if (!written.error.empty()) {
        complain(speaker, "cannot write " + shown_name(name) + ": ",
                 gif.error.empty() ? written.error : gif.error);
        abandon_output(gif);
        return convert_failed;
    }
    if (const auto status = told(finish_output(gif), {name, 'g'}, gif, inputs))
        return status;
    say(report, gif_line(name, start, gif.written));
    return std::nullopt;
}

// Opens the startup picture's output and the GIF's, if one is asked for;
// returns the exit status when either cannot be used, which is told.
std::optional<int> open_outputs(const Options &options, const Inputs &inputs, OutputFile &logo,
                                OutputFile &gif)
{
    if (const auto status =
            told(open_output(options.logo, inputs.rules, logo), {options.logo, 'o'}, logo, inputs))
        return status;
    if (!options.gif)
        return std::nullopt;
    OutputRules gif_rules = inputs.rules;
    gif_rules.keep_existing = false;
    auto status = told(open_output(*options.gif, gif_rules, gif), {*options.gif, 'g'}, gif, inputs);
    if (!status && same_target(logo, gif)) {
        complain(speaker, shown_name(*options.gif),
                 " is the startup picture being written; name another file with -g");
        status = convert_failed;
    }
    if (status) {
        abandon_output(gif);
        abandon_output(logo);
    }
    return status;
}

// The report goes to standard error when an output takes standard output.
Report report_for(const OutputFile &logo, const OutputFile &gif)
{
    Report report;
    if (logo.is_standard_output || gif.is_standard_output)
        report.stream = stderr;
    return report;
}

int convert(const Options &options)
{
    Inputs inputs;
    if (const auto status = read_inputs(options, inputs))
        return *status;
    if (const auto status = check_streams(inputs))
        return *status;
    OutputFile logo;
    OutputFile gif;
    const AbandonedUnlessFinished logo_guard(logo);
    const AbandonedUnlessFinished gif_guard(gif);
    if (const auto status = open_outputs(options, inputs, logo, gif))
        return *status;

    const ConvertResult result = convert_picture(
        inputs.picture.bytes,
        inputs.layer ? std::optional<std::string_view>(inputs.layer->bytes) : std::nullopt,
        options.settings);
    if (result.status != ConvertStatus::converted) {
        abandon_output(logo);
        abandon_output(gif);
        const bool picture = result.status == ConvertStatus::picture_unreadable;
        complain(speaker,
                 unreadable_message(picture ? options.picture : *options.layer, result.decoded));
        return convert_unreadable;
    }

    const Conversion &conversion = result.conversion;
    if (!write_output(logo, conversion.bytes)) {
        complain(speaker, "cannot write " + shown_name(options.logo) + ": ", logo.error);
        abandon_output(logo);
        abandon_output(gif);
        return convert_failed;
    }
    if (const auto status = told(finish_output(logo), {options.logo, 'o'}, logo, inputs)) {
        abandon_output(gif);
        return *status;
    }
    Report report = report_for(logo, gif);
    say(report, conversion_lines({options.picture, options.layer.value_or("")}, conversion));
    say(report, logo_line(options.logo, conversion));
    if (options.gif) {
        // The GIF must not land on the startup picture just written either.
        gif.rules.kept.push_back(logo.identity);
        if (const auto status = write_preview(*options.gif, conversion.bytes, gif, inputs, report))
            return *status;
    }
    say(report, conversion_warnings(conversion, options.colour));
    return report_whole(speaker, report) ? convert_written : convert_failed;
}

} // namespace

int convert_command(int argc, char **argv)
{
    Options options;
    if (const auto status = parse_command_line(argc, argv, options))
        return *status;
    return unless_out_of_memory(speaker, [&options] { return convert(options); });
}
