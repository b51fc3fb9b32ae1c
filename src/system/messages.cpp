// Messages on standard error.
#include "system/messages.h"

#include "system/output.h"

#include <cerrno>
#include <cstring>
#include <new>

// The complaint's own write result is ignored: a message that cannot reach standard error is told
// nowhere else.
void complain(const Speaker &speaker, std::string_view text, std::string_view more)
{
    std::string line(speaker.program);
    line.append(": ").append(text);
    (void)print_line(stderr, line, more);
}

int usage_error(const Speaker &speaker, std::string_view text, std::string_view more)
{
    complain(speaker, text, more);
    (void)print_line(stderr, speaker.usage);
    return failed_status;
}

void say(Report &report, std::string_view line)
{
    // errno is cleared first, so a failed write that leaves errno unset is kept as "write failed"
    // rather than a stale error.
    errno = 0;
    // Only the first failure is kept; later lines are still tried.
    if (!print_line(report.stream, line) && report.error.empty())
        report.error = errno != 0 ? std::strerror(errno) : "write failed";
}

void say(Report &report, const std::vector<std::string> &lines)
{
    for (const std::string &line : lines)
        say(report, line);
}

bool report_whole(const Speaker &speaker, const Report &report)
{
    if (report.error.empty())
        return true;
    const std::string stream = report.stream == stdout ? "standard output" : "standard error";
    // For a report on standard output that failed, this prints "PROGRAM: cannot write the report
    // to standard output: " followed by the kept error.
    complain(speaker, "cannot write the report to " + stream + ": ", report.error);
    return false;
}

bool say_whole(const Speaker &speaker, std::string_view line)
{
    // A fresh Report writes to standard output.
    Report report;
    say(report, line);
    return report_whole(speaker, report);
}

int unless_out_of_memory(const Speaker &speaker, const std::function<int()> &run)
{
    try {
        // Only std::bad_alloc is caught; any other exception passes through.
        return run();
    } catch (const std::bad_alloc &) {
        complain(speaker, "out of memory");
        return failed_status;
    }
}
