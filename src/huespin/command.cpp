// huespin's entry routine: reads the command line, checks the colour number
// before the picture is touched, and turns each outcome into its one message.
#include "huespin/command.h"

#include "picture/colour_index.h"
#include "picture/colour_patch.h"
#include "system/output.h"

#include <array>
#include <string>

namespace
{

// The example's backslash and quotes are the ones the user types; the
// blank after the closing quote is part of the text.
constexpr std::array<std::string_view, 9> usage_lines{
    " Huespin v1.0",
    " !!THIS PRG TAMPERS WITH YOUR LOGO.SYS!!",
    " Enables color animation on a w95 startup picture (logo.sys).",
    " Needs to know where logo.sys is located, and (optional)",
    " first color (of 256 possible) to be animated (236 default)",
    R"( ex. "huespin c:\logo.sys 123" )",
    "",
    "Written by:",
    " The huespin developers.",
};

// Every message is one line on standard output, flushed at once. Should
// standard output fail there is nowhere left to tell, and the exit status is
// the same for every run, so the result goes unchecked.
void say(std::string_view text, std::string_view more = "")
{
    (void)print_line(stdout, text, more);
}

void say_usage()
{
    std::string text;
    for (const std::string_view line : usage_lines) {
        if (!text.empty())
            text += line_end;
        text += line;
    }
    say(text);
}

void report_patch(PatchOutcome outcome, std::string_view path)
{
    switch (outcome) {
    case PatchOutcome::opened:
        say("OK!");
        break;
    case PatchOutcome::open_failed:
        say("Failed to open ", path);
        break;
    case PatchOutcome::write_failed:
        say("Failed to write ", path);
        break;
    }
}

} // namespace

void huespin_command(int argc, const char *const *argv)
{
    if (argc < 2 || argc > 3) {
        say_usage();
        return;
    }
    const char *path = argv[1];
    std::uint8_t colour_index = default_colour_index;
    if (argc == 3) {
        const auto parsed = parse_colour_argument(argv[2]);
        if (const auto *refusal = std::get_if<NumberRefusal>(&parsed)) {
            say(colour_refusal_message(*refusal, argv[2]));
            return;
        }
        colour_index = *std::get_if<std::uint8_t>(&parsed);
    }
    report_patch(patch_startup_picture(path, colour_index), path);
}
