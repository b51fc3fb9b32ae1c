// The entry routine on Windows. It takes the command line from the system
// rather than from the C runtime: in UTF-16 on Windows NT and later, which
// keeps every name outside the ANSI code page intact and stops look-alike
// digits from being turned into ASCII ones; in the ANSI code page on
// Windows 95, 98 and ME, which have no other. Either is split by the same
// rules.
#include "system/entry.h"
#include "system/output.h"
#include "system/wide_text.h"
#include "system/windows_flavour.h"
#include "system/windows_text.h"

#include <windows.h>

int main()
{
    prepare_output();
    const std::wstring line =
        on_windows_9x() ? wide_from_code_page(GetCommandLineA(), CP_ACP) : GetCommandLineW();
    Utf8CommandLine command_line = utf8_command_line(split_command_line(line));
    return program_main(static_cast<int>(command_line.arguments.size()), command_line.argv.data());
}
