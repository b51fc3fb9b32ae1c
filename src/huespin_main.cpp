// huespin: sets the first animated palette colour of a Windows 95 startup picture.
#include "huespin.h"
#include "output.h"

#ifdef _WIN32
#include "wide_text.h"

// Windows passes the command line in UTF-16. Taking it as such, rather than
// through a narrow main, keeps every name outside the ANSI code page intact
// and stops look-alike digits from being turned into ASCII ones.
int wmain(int argc, wchar_t *argv[])
{
    prepare_output();
    const Utf8CommandLine command_line = utf8_command_line(argc, argv);
    run_huespin(argc, command_line.argv.data());
    // Every run exits 0: what happened is told on standard output alone.
    return 0;
}
#else
int main(int argc, char *argv[])
{
    prepare_output();
    run_huespin(argc, argv);
    // Every run exits 0: what happened is told on standard output alone.
    return 0;
}
#endif
