// The entry routine on Windows. It takes the command line in UTF-16,
// rather than through a narrow main, which keeps every name outside the
// ANSI code page intact and stops look-alike digits from being turned
// into ASCII ones.
#include "system/entry.h"
#include "system/output.h"
#include "system/wide_text.h"

int wmain(int argc, wchar_t *argv[])
{
    prepare_output();
    Utf8CommandLine command_line = utf8_command_line(argc, argv);
    return program_main(argc, command_line.argv.data());
}
