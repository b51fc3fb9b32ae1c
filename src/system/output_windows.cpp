// Lines on the standard streams of Windows. On Windows NT and later a
// console gets UTF-16, a file or pipe the UTF-8 bytes as they are. Windows
// 95, 98 and ME have neither UTF-16 consoles nor UTF-8: there every line
// goes to the standard handle in the console's code page.
#include "system/output.h"

#include "system/wide_text.h"
#include "system/windows_flavour.h"
#include "system/windows_text.h"

#include <string>

#include <fcntl.h>
#include <io.h>
#include <windows.h>

const std::string_view line_end = "\r\n";

namespace
{

// Writes the line through the console's own UTF-16 interface when stream
// is a console; false when it is a file or pipe.
bool print_on_console(std::FILE *stream, std::string_view line, bool &printed)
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

// A character the console cannot show becomes a question mark there.
std::string in_console_code_page(std::string_view line)
{
    UINT code_page = GetConsoleOutputCP();
    if (code_page == 0)
        code_page = GetOEMCP();
    const std::wstring wide = wide_from_utf8(line);
    if (const auto exact = code_page_from_wide(wide, code_page))
        return *exact;
    std::string shown;
    for (const wchar_t c : wide)
        shown += code_page_from_wide(std::wstring_view(&c, 1), code_page).value_or("?");
    return shown;
}

bool put_line_on_windows_9x(std::FILE *stream, std::string_view line)
{
    const HANDLE handle = GetStdHandle(stream == stderr ? STD_ERROR_HANDLE : STD_OUTPUT_HANDLE);
    const std::string bytes = in_console_code_page(line);
    DWORD written = 0;
    return WriteFile(handle, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) !=
               0 &&
           written == bytes.size();
}

} // namespace

void prepare_output()
{
    (void)_setmode(_fileno(stdout), _O_BINARY);
    (void)_setmode(_fileno(stderr), _O_BINARY);
}

bool put_line(std::FILE *stream, std::string_view line)
{
    if (on_windows_9x())
        return put_line_on_windows_9x(stream, line);
    bool printed = false;
    if (print_on_console(stream, line, printed))
        return printed;
    const bool written = std::fwrite(line.data(), 1, line.size(), stream) == line.size();
    return std::fflush(stream) == 0 && written;
}
