// huespin-disk's shell: reads the options and the command, hands them to
// the core's calls, and prints the report or the problem. The image is
// never an output: get refuses to land on it.
#include "disk/command.h"
#include "disk/fat_names.h"

#include "disk/tasks.h"
#include "picture/colour_index.h"
#include "system/files.h"
#include "system/messages.h"
#include "system/options.h"
#include "system/output.h"
#include "text/wording.h"

#include <optional>
#include <string>
#include <vector>

namespace
{

// Printed whole by -h, and carried by speaker with the program's name for every complaint and
// usage error below.
constexpr std::string_view usage =
    "usage: huespin-disk [-h] [-p partition] image [get name [file] | put file [name] | "
    "colour [colour]]";
constexpr Speaker speaker{"huespin-disk", usage};
// Partitions 1 to 4, then the logical ones, far fewer than this.
constexpr unsigned largest_partition = 255;

using Operands = std::vector<std::string>;

// The report's lines, then the problem of a run that did not end done.
int told(const DiskResult &result)
{
    // The report's lines print even when the run failed, so whatever was listed before the problem
    // still shows.
    Report report;
    say(report, result.lines);
    const bool whole = report_whole(speaker, report);
    if (result.status != DiskStatus::done) {
        complain(speaker, result.problem);
        // A failed run's exit status is its DiskStatus as a number. A run that ended done gives 0
        // only if the report printed whole, else failed_status.
        return static_cast<int>(result.status);
    }
    return whole ? 0 : failed_status;
}

// Writes the file got to output ("-": standard output); the exit status
// when that fails, told.
std::optional<int> write_got(const DiskRequest &request, const std::string &output,
                             const std::string &bytes, bool keep_existing, OutputFile &file)
{
    // The image is read only for its identity, up to 0 bytes. The output rules carry that
    // identity, so opening the image itself as the output comes back as is_kept_file.
    const FileRead image = read_file_up_to(request.image, {0, true});
    const OutputRules rules{{image.identity}, keep_existing};
    OutputStatus status =
        output == "-" ? open_standard_output(rules, file) : open_output(output, rules, file);
    // A failed write skips finish_output and becomes failed, which reaches the one message after
    // the switch along with output_error's text.
    if (status == OutputStatus::ok)
        status = write_output(file, bytes) ? finish_output(file) : OutputStatus::failed;
    const std::string shown = output == "-" ? "standard output" : shown_name(output);
    switch (status) {
    case OutputStatus::ok:
        return std::nullopt;
    case OutputStatus::is_kept_file:
        complain(speaker, shown, " is the image itself");
        return failed_status;
    case OutputStatus::exists:
        complain(speaker, shown, " exists; name the file to write");
        return failed_status;
    case OutputStatus::failed:
        break;
    }
    complain(speaker, "cannot write " + shown + ": ", output_error(file));
    return failed_status;
}

// A name that is no DOS path is the command line's fault, not the image's.
std::optional<int> refused_name(std::string_view name)
{
    // A parse problem becomes a usage error, so its exit status is a usage error's and not
    // failed_status.
    if (const DosPath path = parse_dos_path(name); !path.problem.empty())
        return usage_error(speaker, path.problem);
    return std::nullopt;
}

int get(const DiskRequest &request, const Operands &operands)
{
    // The operands are image, "get", the name on the image, and an optional output file.
    if (const auto status = refused_name(operands[2]))
        return *status;
    std::string bytes;
    // Nothing is written unless the get ended done; otherwise its lines and problem are told.
    const DiskResult got = get_from_disk(request, operands[2], bytes);
    if (got.status != DiskStatus::done)
        return told(got);
    // Without a file, the name in the current folder, never replacing one.
    const bool named = operands.size() == 4;
    // With no file named, the output takes dos_file_name's name for the image's name, and
    // keep_existing is set, so an existing file gives "exists".
    const std::string output = named ? operands[3] : dos_file_name(operands[2]);
    OutputFile file;
    if (const auto status = write_got(request, output, bytes, !named, file))
        return *status;
    // The report never mixes into the file's bytes on standard output.
    Report report;
    if (is_standard_output(file))
        report.stream = stderr;
    say(report, got.lines);
    say(report, "wrote " + (output == "-" ? std::string("standard output") : shown_name(output)) +
                    ", " + std::to_string(bytes.size()) + " bytes");
    return report_whole(speaker, report) ? 0 : failed_status;
}

// The operands are image, "put", the local file, and an optional name on the image.
int put(const DiskRequest &request, const Operands &operands)
{
    const std::string &file = operands[2];
    std::string name;
    if (operands.size() == 4) {
        name = operands[3];
    } else if (const auto picture = picture_name_of(file)) {
        name = *picture;
    } else {
        return usage_error(speaker, "name the file on the image: " + shown_name(file) +
                                        " is not LOGO.SYS, LOGOW.SYS or LOGOS.SYS");
    }
    if (const auto status = refused_name(name))
        return *status;
    // The read is capped at largest_copied_file. A read error is reported before the cap is
    // checked.
    const FileRead read = read_file_up_to(file, {largest_copied_file, true});
    if (!read.error.empty()) {
        complain(speaker, "cannot read " + shown_name(file) + ": ", read.error);
        return failed_status;
    }
    if (read.over_limit) {
        complain(speaker, shown_name(file), " is larger than huespin-disk copies");
        return failed_status;
    }
    return told(put_on_disk(request, name, read.bytes));
}

int colour(const DiskRequest &request, const Operands &operands)
{
    // "colour" with no argument writes default_colour_index.
    std::uint8_t index = default_colour_index;
    if (operands.size() == 3) {
        const auto parsed = parse_colour_argument(operands[2]);
        // The message is huespin's own, word for word.
        if (const auto *refusal = std::get_if<NumberRefusal>(&parsed)) {
            (void)print_line(stderr, colour_refusal_message(*refusal, operands[2]));
            return failed_status;
        }
        // Not a refusal, so the variant holds the index.
        index = *std::get_if<std::uint8_t>(&parsed);
    }
    return told(colour_on_disk(request, index));
}

int run(const DiskRequest &request, const Operands &operands)
{
    // The image alone, with no command, lists the disk.
    if (operands.size() == 1)
        return told(list_disk(request));
    const std::string &command = operands[1];
    if (command == "get" && (operands.size() == 3 || operands.size() == 4))
        return get(request, operands);
    if (command == "put" && (operands.size() == 3 || operands.size() == 4))
        return put(request, operands);
    if (command == "colour" && operands.size() <= 3)
        return colour(request, operands);
    // A known command reaching here had the wrong operand count; "image get", with 2 operands,
    // gives "wrong number of arguments for get".
    if (command != "get" && command != "put" && command != "colour")
        return usage_error(speaker, "unknown command ", command);
    return usage_error(speaker, "wrong number of arguments for ", command);
}

} // namespace

int disk_command(int argc, char **argv)
{
    DiskRequest request;
    // Options come before operands. -h prints the usage and ends the run before any image is read.
    for (CommandOption option; next_option(argc, argv, "hp:", option);) {
        switch (option.letter) {
        case 'h':
            return say_whole(speaker, usage) ? 0 : failed_status;
        case 'p': {
            // parse_decimal is bounded by 255. 0 is refused separately, since partitions count
            // from 1.
            const auto number = parse_decimal(option.argument, largest_partition);
            if (std::holds_alternative<NumberRefusal>(number) ||
                *std::get_if<unsigned>(&number) == 0)
                return usage_error(speaker, "-p takes a partition number, 1 to 4 or 5 and up, not ",
                                   option.argument);
            request.partition = *std::get_if<unsigned>(&number);
            break;
        }
        default:
            return usage_error(speaker, option_error(option));
        }
    }
    // operands[0] is always the image; run reads the command from operands[1].
    const Operands operands = remaining_operands(argc, argv);
    if (operands.empty())
        return usage_error(speaker, "no image named");
    request.image = operands[0];
    return unless_out_of_memory(speaker, [&] { return run(request, operands); });
}
