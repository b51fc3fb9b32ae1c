// huespin: sets the first animated palette colour of a Windows 95 startup picture.
#include "huespin.h"

#ifdef _WIN32
#include "wide_text.h"

#include <string>
#include <vector>

// Windows passes the command line in UTF-16. Taking it as such, rather than
// through a narrow main, keeps every name outside the ANSI code page intact
// and stops look-alike digits from being turned into ASCII ones.
int wmain(int argc, wchar_t *argv[])
{
    std::vector<std::string> arguments;
    for (int i = 0; i < argc; ++i)
        arguments.push_back(utf8_from_wide(argv[i]));
    std::vector<const char *> utf8_argv;
    for (const auto &argument : arguments)
        utf8_argv.push_back(argument.c_str());
    run_huespin(argc, utf8_argv.data());
    // Every run exits 0: what happened is told on standard output alone.
    return 0;
}
#else
int main(int argc, char *argv[])
{
    run_huespin(argc, argv);
    // Every run exits 0: what happened is told on standard output alone.
    return 0;
}
#endif
