// How the programs with options speak on standard error: each message
// begins with the program's name; a usage error is followed by the usage
// line; and running out of memory ends a run with a message, never an
// abort.
#ifndef HUESPIN_SYSTEM_MESSAGES_H
#define HUESPIN_SYSTEM_MESSAGES_H

#include <functional>
#include <string_view>

struct Speaker {
    std::string_view program;
    std::string_view usage;
};

// The exit status of a usage error, of a file that cannot be read or
// written, and of memory run out.
constexpr int failed_status = 2;

// "PROGRAM: " then text then more, as one line.
void complain(const Speaker &speaker, std::string_view text, std::string_view more = "");

// The complaint, then the usage line; returns failed_status.
int usage_error(const Speaker &speaker, std::string_view text, std::string_view more = "");

// run's exit status, or failed_status, told, when it runs out of memory.
int unless_out_of_memory(const Speaker &speaker, const std::function<int()> &run);

#endif
