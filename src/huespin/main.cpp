// huespin: sets the first animated palette colour of a Windows 95 startup picture.
#include "huespin/command.h"
#include "system/entry.h"

int program_main(int argc, char **argv)
{
    huespin_command(argc, argv);
    // Every run exits 0: what happened is told on standard output alone.
    return 0;
}
