// Lines on the standard streams, the same on every system.
#include "system/output.h"

#include <string>

bool print_line(std::FILE *stream, std::string_view text, std::string_view more)
{
    std::string line;
    line.reserve(text.size() + more.size() + line_end.size());
    line.append(text).append(more).append(line_end);
    return put_line(stream, line);
}
