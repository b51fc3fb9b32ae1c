// Lines on the standard streams of Windows: UTF-16 for a console, the
// UTF-8 bytes as they are for a file or pipe.
#include "system/output.h"

#include "system/wide_text.h"

#include <string>

#include <fcntl.h>
#include <io.h>
#include <windows.h>

const std::string_view line_end = "\r\n";

namespace
{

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

} // namespace

void prepare_output()
{
    (void)_setmode(_fileno(stdout), _O_BINARY);
    (void)_setmode(_fileno(stderr), _O_BINARY);
}

bool put_line(std::FILE *stream, std::string_view line)
{
    bool printed = false;
    if (print_on_console(stream, std::string(line), printed))
        return printed;
    const bool written = std::fwrite(line.data(), 1, line.size(), stream) == line.size();
    return std::fflush(stream) == 0 && written;
}
