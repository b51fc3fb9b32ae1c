// Command-line options as POSIX has them, read with getopt: single
// letters, all before the operands.
#ifndef HUESPIN_SYSTEM_OPTIONS_H
#define HUESPIN_SYSTEM_OPTIONS_H

#include <string>
#include <vector>

struct CommandOption {
    char letter = 0;      // the option; '?' for an unknown one, ':' for one lacking its argument
    char named = 0;       // the letter the user gave, for the messages
    std::string argument; // the option's argument, if it takes one
};

// Reads the next option of argv, letters being getopt's list of them (a
// letter followed by ':' takes an argument). False once the options end.
bool next_option(int argc, char **argv, const char *letters, CommandOption &option);

// "unknown option -x" or "option -x needs an argument".
std::string option_error(const CommandOption &option);

// The operands after the options.
std::vector<std::string> remaining_operands(int argc, char **argv);

#endif
