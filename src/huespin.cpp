// huespin's entry routine: reads the command line, checks the colour number
// before the picture is touched, and turns each outcome into its one message.
#include "huespin.h"

#include "startup_picture.h"

#include <algorithm>
#include <cstdio>

#ifdef _WIN32
#include "wide_text.h"

#include <windows.h>
#endif

namespace
{

// The example's backslash and quotes are the ones the user types; the
// blank after the closing quote is part of the text.
constexpr std::string_view usage_text = " Huespin v1.0\n"
                                        " !!THIS PRG TAMPERS WITH YOUR LOGO.SYS!!\n"
                                        " Enables color animation on a w95 startup picture "
                                        "(logo.sys).\n"
                                        " Needs to know where logo.sys is located, and (optional)\n"
                                        " first color (of 256 possible) to be animated (236 "
                                        "default)\n"
                                        " ex. \"huespin c:\\logo.sys 123\" \n"
                                        "\n"
                                        "Written by:\n"
                                        " The huespin developers.";

#ifdef _WIN32
// A Windows console shows UTF-8 bytes as its code page reads them, so a
// message bound for one goes out as UTF-16 instead.
bool say_on_console(std::string_view text, std::string_view more)
{
    const HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
    DWORD mode = 0;
    if (GetConsoleMode(out, &mode) == 0)
        return false;
    const std::wstring line = wide_from_utf8(text) + wide_from_utf8(more) + L"\r\n";
    DWORD written = 0;
    (void)WriteConsoleW(out, line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
    return true;
}
#endif

// Every message is one line on standard output, flushed at once; in a file
// or pipe on Windows the C library's text mode ends it with CR LF. Should
// standard output fail there is nowhere left to tell, and the exit status is
// the same for every run, so the results go unchecked.
void say(std::string_view text, std::string_view more = "")
{
#ifdef _WIN32
    if (say_on_console(text, more))
        return;
#endif
    (void)std::fwrite(text.data(), 1, text.size(), stdout);
    (void)std::fwrite(more.data(), 1, more.size(), stdout);
    (void)std::fputc('\n', stdout);
    (void)std::fflush(stdout);
}

bool is_ascii_digit(char c)
{
    return c >= '0' && c <= '9';
}

void report_refusal(ColourRefusal refusal, std::string_view colour_argument)
{
    switch (refusal) {
    case ColourRefusal::not_a_number:
        say(colour_argument, " Was not correct.");
        break;
    case ColourRefusal::too_large:
        say("Number must be less than 256!");
        break;
    }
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

std::variant<std::uint8_t, ColourRefusal> parse_colour_argument(std::string_view text)
{
    if (text.empty() || !std::all_of(text.begin(), text.end(), is_ascii_digit))
        return ColourRefusal::not_a_number;
    // Stop as soon as the value passes 255, so no number of digits can overflow.
    unsigned value = 0;
    for (const char digit : text) {
        value = value * 10 + static_cast<unsigned>(digit - '0');
        if (value > 255)
            return ColourRefusal::too_large;
    }
    return static_cast<std::uint8_t>(value);
}

void run_huespin(int argc, const char *const *argv)
{
    if (argc < 2 || argc > 3) {
        say(usage_text);
        return;
    }
    const char *path = argv[1];
    std::uint8_t colour_index = default_colour_index;
    if (argc == 3) {
        const auto parsed = parse_colour_argument(argv[2]);
        if (const auto *refusal = std::get_if<ColourRefusal>(&parsed)) {
            report_refusal(*refusal, argv[2]);
            return;
        }
        colour_index = *std::get_if<std::uint8_t>(&parsed);
    }
    report_patch(patch_startup_picture(path, colour_index), path);
}
