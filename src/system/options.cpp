// getopt, in POSIX order: the first operand ends the options.
#include "system/options.h"

#include <unistd.h>

bool next_option(int argc, char **argv, const char *letters, CommandOption &option)
{
    opterr = 0;
    // '+' stops at the first operand, as POSIX has it, even where the
    // library would permute; ':' tells a missing argument from an
    // unknown option.
    const std::string list = std::string("+:") + letters;
    const int letter = getopt(argc, argv, list.c_str());
    if (letter == -1)
        return false;
    option.letter = static_cast<char>(letter);
    option.named = static_cast<char>(letter == '?' || letter == ':' ? optopt : letter);
    option.argument = optarg != nullptr && letter != '?' && letter != ':' ? optarg : "";
    return true;
}

std::string option_error(const CommandOption &option)
{
    const std::string name = std::string("-") + option.named;
    if (option.letter == ':')
        return "option " + name + " needs an argument";
    return "unknown option " + name;
}

std::vector<std::string> remaining_operands(int argc, char **argv)
{
    return {argv + optind, argv + argc};
}
