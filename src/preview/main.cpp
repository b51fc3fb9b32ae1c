// huespin-preview: checks a Windows 95 startup picture and renders its
// colour animation as a GIF.
#include "preview/command.h"
#include "system/entry.h"

int program_main(int argc, char **argv)
{
    return preview_command(argc, argv);
}
