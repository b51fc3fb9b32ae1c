// huespin-preview: checks a Windows 95 startup picture and renders its
// colour animation as a GIF.
#include "output.h"
#include "preview.h"

#ifdef _WIN32
#include "wide_text.h"

// The command line in UTF-16, as huespin takes it, so that every name opens.
int wmain(int argc, wchar_t *argv[])
{
    prepare_output();
    Utf8CommandLine command_line = utf8_command_line(argc, argv);
    return run_preview(argc, command_line.argv.data());
}
#else
int main(int argc, char *argv[])
{
    prepare_output();
    return run_preview(argc, argv);
}
#endif
