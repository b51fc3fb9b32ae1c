// How the programs with options speak: each message on standard error
// begins with the program's name; a usage error is followed by the usage
// line; a report that could not be written whole is told; and running out
// of memory ends a run with a message, never an abort.
#ifndef HUESPIN_SYSTEM_MESSAGES_H
#define HUESPIN_SYSTEM_MESSAGES_H

#include <cstdio>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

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

// A report, said line by line on one stream, standard error when the
// output goes to standard output. A line that cannot be written does not
// end the run; the first failure is kept, to be told once at the end.
struct Report {
    std::FILE *stream = stdout;
    std::string error; // empty while every line went out
};

void say(Report &report, std::string_view line);
void say(Report &report, const std::vector<std::string> &lines);

// Whether every line of the report went out; if not, tells why.
bool report_whole(const Speaker &speaker, const Report &report);

// Says line on standard output, alone: report_whole of it.
bool say_whole(const Speaker &speaker, std::string_view line);

// run's exit status, or failed_status, told, when it runs out of memory.
int unless_out_of_memory(const Speaker &speaker, const std::function<int()> &run);

#endif
