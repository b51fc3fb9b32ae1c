// Lines and bytes on the standard streams, on POSIX systems and Windows.
#include "output.h"

#include <string>

#ifdef _WIN32
#include "wide_text.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>
#else
#include <csignal>
#endif

namespace
{

#ifdef _WIN32
// Writes the line through the console's own UTF-16 interface when stream
// is a console; false when it is a file or pipe.
bool print_on_console(std::FILE *stream, const std::string &line, bool &printed)
{
    // NOLINTNEXTLINE(performance-no-int-to-ptr): the C runtime keeps handles as integers.
    const auto console = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream)));
    DWORD mode = 0;
    if (GetConsoleMode(console, &mode) == 0)
        return false;
    const std::wstring wide = wide_from_utf8(line);
    DWORD written = 0;
    printed = WriteConsoleW(console, wide.data(), static_cast<DWORD>(wide.size()), &written,
                            nullptr) != 0 &&
              written == wide.size();
    return true;
}
#endif

} // namespace

void prepare_output()
{
#ifdef _WIN32
    (void)_setmode(_fileno(stdout), _O_BINARY);
    (void)_setmode(_fileno(stderr), _O_BINARY);
#else
    (void)std::signal(SIGPIPE, SIG_IGN);
    (void)std::signal(SIGXFSZ, SIG_IGN);
#endif
}

bool print_line(std::FILE *stream, std::string_view text, std::string_view more)
{
    std::string line;
    line.reserve(text.size() + more.size() + line_end.size());
    line.append(text).append(more).append(line_end);
#ifdef _WIN32
    bool printed = false;
    if (print_on_console(stream, line, printed))
        return printed;
#endif
    return write_bytes(stream, line);
}

bool write_bytes(std::FILE *stream, std::string_view bytes)
{
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), stream) == bytes.size();
    return std::fflush(stream) == 0 && written;
}
