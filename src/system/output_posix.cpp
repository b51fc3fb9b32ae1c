// Lines on the standard streams of a POSIX system.
#include "system/output.h"

#include <csignal>

#include <fcntl.h>
#include <unistd.h>

const std::string_view line_end = "\n";

void prepare_output()
{
    (void)std::signal(SIGPIPE, SIG_IGN);
    (void)std::signal(SIGXFSZ, SIG_IGN);
    // /dev/null opened for reading: reads see the end, writes fail with EBADF.
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd)
        if (fcntl(fd, F_GETFD) == -1)
            (void)open("/dev/null", O_RDONLY);
}

bool put_line(std::FILE *stream, std::string_view line)
{
    const bool written = std::fwrite(line.data(), 1, line.size(), stream) == line.size();
    return std::fflush(stream) == 0 && written;
}
