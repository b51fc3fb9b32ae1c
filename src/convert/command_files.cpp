// huespin-convert's files, read and opened, and what it says of each
// that cannot be.
#include "convert/command_files.h"

#include "convert/command.h"
#include "convert/file_rules.h"
#include "decode/decode.h"
#include "text/wording.h"

namespace
{

// A picture file, read as far as it may be one.
constexpr ReadLimit input_limit{largest_input_file, true, may_be_picture};

// Nothing may be said on a standard stream that is an input, not even why
// the run ends.
std::optional<int> check_streams(const Speaker &speaker, const Inputs &inputs)
{
    // If standard error is itself an input, the run ends without a word, since any complaint would
    // be written onto that file.
    if (is_kept(inputs.rules, standard_error_identity()))
        return failed_status;
    const FileIdentity standard_output = standard_output_identity();
    if (is_kept(inputs.rules, standard_output)) {
        // Names whichever input standard output turned out to be.
        const bool layer = inputs.layer && same_file(standard_output, inputs.layer->identity);
        complain(speaker, std::string("standard output is the ") + (layer ? "layer" : "picture") +
                              " itself; send the report elsewhere");
        return failed_status;
    }
    return std::nullopt;
}

// Says which file the output would have landed on.
void refuse_kept(const Speaker &speaker, const Named &output, const OutputFile &file,
                 const Inputs &inputs)
{
    const FileIdentity landed = output_identity(file);
    // This is the default when the output lands on neither input, as when the GIF would land on
    // the startup picture.
    std::string what = "the startup picture just written";
    if (same_file(landed, inputs.picture.identity))
        what = "the picture itself";
    else if (inputs.layer && same_file(landed, inputs.layer->identity))
        what = "the layer itself";
    complain(speaker, shown_name(output.name),
             " is " + what + "; name another file with -" + output.option);
}

} // namespace

std::optional<int> read_inputs(const Speaker &speaker, const InputNames &names,
                               bool replace_existing, Inputs &inputs)
{
    // The picture is read first, then the layer if one is named; the null that stands for no layer
    // is skipped.
    for (const std::string *name : {&names.picture, names.layer ? &*names.layer : nullptr}) {
        if (name == nullptr)
            continue;
        FileRead read = read_file_up_to(*name, input_limit);
        if (!read.error.empty()) {
            complain(speaker, "cannot read " + shown_name(*name) + ": ", read.error);
            return failed_status;
        }
        // A file too large to read counts as unreadable (status 1), unlike a read error, which
        // ends in failed_status.
        if (read.over_limit) {
            complain(speaker, too_large_to_read(shown_name(*name)));
            return convert_unreadable;
        }
        // Each input's identity joins the kept list, so no output can later be opened onto it.
        inputs.rules.kept.push_back(read.identity);
        (name == &names.picture ? inputs.picture : inputs.layer.emplace()) = std::move(read);
    }
    inputs.rules.keep_existing = !replace_existing;
    // The standard streams are checked only after every input has been read, because either input
    // may be one of them.
    return check_streams(speaker, inputs);
}

std::optional<int> told(const Speaker &speaker, OutputStatus status, const Named &output,
                        const std::string &error, const OutputFile &file, const Inputs &inputs)
{
    // Only ok goes on; every other status is told exactly once and ends the run with
    // failed_status.
    switch (status) {
    case OutputStatus::ok:
        return std::nullopt;
    case OutputStatus::is_kept_file:
        refuse_kept(speaker, output, file, inputs);
        break;
    case OutputStatus::exists:
        complain(speaker, shown_name(output.name), " exists; name it with -o to replace it");
        break;
    case OutputStatus::failed:
        complain(speaker, "cannot write " + shown_name(output.name) + ": ", error);
        break;
    }
    return failed_status;
}

std::optional<int> open_outputs(const Speaker &speaker, const std::string &logo,
                                const std::optional<std::string> &gif, const Inputs &inputs,
                                Outputs &outputs)
{
    OutputFile &logo_file = outputs.logo;
    const OutputStatus logo_status = open_output(logo, inputs.rules, logo_file);
    if (const auto status =
            told(speaker, logo_status, {logo, 'o'}, output_error(logo_file), logo_file, inputs))
        return status;
    if (!gif)
        return std::nullopt;
    // The GIF may replace an existing file even when the startup picture may not, but it still
    // must not land on an input.
    OutputRules gif_rules = inputs.rules;
    gif_rules.keep_existing = false;
    OutputFile &gif_file = outputs.gif;
    const OutputStatus gif_status = open_output(*gif, gif_rules, gif_file);
    if (const auto status =
            told(speaker, gif_status, {*gif, 'g'}, output_error(gif_file), gif_file, inputs))
        return status;
    // The two outputs are compared only after both have opened, so a GIF aimed at the startup
    // picture is caught here.
    if (same_target(logo_file, gif_file)) {
        complain(speaker, shown_name(*gif),
                 " is the startup picture being written; name another file with -g");
        return failed_status;
    }
    return std::nullopt;
}
