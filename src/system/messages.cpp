// Messages on standard error.
#include "system/messages.h"

#include "system/output.h"

#include <new>
#include <string>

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

int unless_out_of_memory(const Speaker &speaker, const std::function<int()> &run)
{
    try {
        return run();
    } catch (const std::bad_alloc &) {
        complain(speaker, "out of memory");
        return failed_status;
    }
}
