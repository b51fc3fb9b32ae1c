// huespin-convert: reads the options and the picture, makes the startup
// picture, writes it (and, if asked, its preview GIF), and reports what it
// made. No output ever lands on the picture or the layer it reads.
#include "convert/command.h"

#include "convert/command_files.h"
#include "convert/convert.h"
#include "convert/file_rules.h"
#include "convert/report.h"
#include "picture/colour_index.h"
#include "preview/check.h"
#include "preview/gif_output.h"
#include "preview/report.h"
#include "system/options.h"
#include "system/output.h"

#include <optional>
#include <string>

namespace
{

// Lists every option letter that the option string in parse_command_line accepts, so the two must
// be changed together.
constexpr std::string_view usage = "usage: huespin-convert [-h] [-o logo] [-c colour] "
                                   "[-m fill|fit|stretch] [-b rows|none] [-a layer] [-r] [-n] "
                                   "[-g gif] picture";
constexpr Speaker speaker{"huespin-convert", usage};

// Everything the command line asked for, filled in by take_option and checked by
// parse_command_line before convert reads any of it.
struct Options {
    InputNames inputs;
    std::string logo{default_logo_name};
    // Set only by -o. It reaches read_inputs as replace_existing, so an existing file under the
    // default name is refused, while one named with -o may be replaced.
    bool logo_named = false;
    std::optional<std::string> gif;
    // Records that -b was given at all, even as -b none, so that any -b can be refused alongside
    // -a.
    bool band_given = false;
    std::optional<std::string> colour; // as given
    ConvertSettings settings;
};

// Reads one option into options; returns the exit status when the run
// ends here, which is told.
std::optional<int> take_option(const CommandOption &option, Options &options)
{
    switch (option.letter) {
    case 'h':
        // -h ends the run at once, and the run succeeds only if the usage could be written whole.
        return say_whole(speaker, usage) ? convert_written : failed_status;
    case 'o':
    case 'g':
        // -o and -g share one check; the conditional below picks the field, and emplace replaces
        // an earlier -g, so the last one given wins.
        if (option.argument.empty())
            return usage_error(speaker, std::string("-") + option.letter + " takes a file name");
        (option.letter == 'o' ? options.logo : options.gif.emplace()) = option.argument;
        // The |= keeps logo_named set once any -o has been seen, even if a -g follows it.
        options.logo_named |= option.letter == 'o';
        return std::nullopt;
    case 'c': {
        const auto parsed = parse_colour_argument(option.argument);
        // The message is huespin's own, word for word.
        if (const auto *refusal = std::get_if<NumberRefusal>(&parsed)) {
            (void)print_line(stderr, colour_refusal_message(*refusal, option.argument));
            // The run fails whether or not the message could be written, which is why the result
            // of print_line is cast away.
            return failed_status;
        }
        // This is reached only when the variant holds no refusal, so it holds the byte and get_if
        // cannot be null here.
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
        // Set before the argument is parsed, so even a refused -b counts as given.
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
        options.inputs.layer = option.argument;
        return std::nullopt;
    case 'r':
        options.settings.reversed = true;
        return std::nullopt;
    case 'n':
        options.settings.dither = false;
        return std::nullopt;
    // Any letter not handled above, as next_option reports it, is a usage error worded by
    // option_error.
    default:
        return usage_error(speaker, option_error(option));
    }
}

std::optional<int> parse_command_line(int argc, char **argv, Options &options)
{
    // Options are taken in command-line order, so a later option of the same letter overrides an
    // earlier one. The first option that ends the run stops the loop.
    for (CommandOption option; next_option(argc, argv, "ho:c:m:b:a:rng:", option);)
        if (const auto status = take_option(option, options))
            return status;
    const std::vector<std::string> operands = remaining_operands(argc, argv);
    // Exactly one picture must remain after the options.
    if (operands.size() != 1)
        return usage_error(speaker, operands.empty() ? "no picture named" : "too many arguments");
    options.inputs.picture = operands[0];
    // -b none goes with -a no more than rows do.
    if (options.inputs.layer && options.band_given)
        return usage_error(speaker, layer_with_band_problem);
    // With a layer, any default band in the settings is dropped, because the layer is the animated
    // part instead.
    if (options.inputs.layer)
        options.settings.band.reset();
    // This checks the settings whole, once every option is known, because a problem may lie
    // between options rather than in any one of them.
    const std::string problem =
        settings_problem(options.settings, options.inputs.layer.has_value());
    if (!problem.empty())
        return usage_error(speaker, problem);
    return std::nullopt;
}

// Writes the startup picture and makes it whole.
std::optional<int> write_logo(const Options &options, const Conversion &conversion,
                              const Inputs &inputs, OutputFile &logo)
{
    const Named named{options.logo, 'o'};
    // A failed write is told as failed. Otherwise the status from finish_output decides, so a
    // failure while finishing is told the same way.
    if (!write_output(logo, conversion.bytes))
        return told(speaker, OutputStatus::failed, named, output_error(logo), logo, inputs);
    const OutputStatus status = finish_output(logo);
    return told(speaker, status, named, output_error(logo), logo, inputs);
}

// Writes the preview GIF of logo, as huespin-preview makes it; it must not
// land on the startup picture just written either.
std::optional<int> write_preview(const std::string &name, const Outputs &written,
                                 const std::string &logo, const Inputs &inputs, OutputFile &gif,
                                 Report &report)
{
    keep_off(gif, output_identity(written.logo));
    // The GIF is made from the bytes held in memory, not by reading back the file just written.
    const StartupCheck check = check_startup_picture(name, logo, std::nullopt);
    const GifOutput gif_written = write_gif_output(check, default_gif_delay, gif);
    if (const auto status =
            told(speaker, gif_written.status, {name, 'g'}, gif_written.error, gif, inputs))
        return status;
    // Reached only when told found the GIF written.
    say(report, gif_line(name, *check.start, output_size(gif)));
    return std::nullopt;
}

int convert(const Options &options)
{
    Inputs inputs;
    if (const auto status = read_inputs(speaker, options.inputs, options.logo_named, inputs))
        return *status;
    Outputs outputs;
    // Outputs are opened before the conversion runs, so an output that cannot be used is refused
    // before any work is done.
    if (const auto status = open_outputs(speaker, options.logo, options.gif, inputs, outputs))
        return *status;

    const ConvertResult result = convert_picture(
        inputs.picture.bytes,
        inputs.layer ? std::optional<std::string_view>(inputs.layer->bytes) : std::nullopt,
        options.settings);
    if (result.status == ConvertStatus::settings_refused)
        return usage_error(speaker, result.problem);
    if (result.status != ConvertStatus::converted) {
        // Any other status here names the picture or the layer as unreadable.
        const bool picture = result.status == ConvertStatus::picture_unreadable;
        complain(speaker,
                 unreadable_message(picture ? options.inputs.picture : *options.inputs.layer,
                                    result.decoded));
        return convert_unreadable;
    }
    const Conversion &conversion = result.conversion;
    if (const auto status = write_logo(options, conversion, inputs, outputs.logo))
        return *status;

    Report report;
    // When either output goes to standard output, the report moves to standard error so that it
    // stays out of the file's bytes.
    if (is_standard_output(outputs.logo) || is_standard_output(outputs.gif))
        report.stream = stderr;
    const ConversionReport lines =
        conversion_report({options.inputs.picture, options.inputs.layer.value_or("")}, options.logo,
                          conversion, options.colour);
    // The head comes first, then the GIF line if a GIF was made, then the tail.
    say(report, lines.head);
    if (options.gif) {
        if (const auto status =
                write_preview(*options.gif, outputs, conversion.bytes, inputs, outputs.gif, report))
            return *status;
    }
    say(report, lines.tail);
    return report_whole(speaker, report) ? convert_written : failed_status;
}

} // namespace

int convert_command(int argc, char **argv)
{
    Options options;
    if (const auto status = parse_command_line(argc, argv, options))
        return *status;
    // Only the conversion is guarded against running out of memory; parsing has already finished.
    return unless_out_of_memory(speaker, [&options] { return convert(options); });
}
