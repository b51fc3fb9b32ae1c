// huespin-disk: puts, gets and patches the startup and shutdown pictures
// inside a virtual machine's disk image.
#include "disk/command.h"
#include "system/entry.h"

int program_main(int argc, char **argv)
{
    return disk_command(argc, argv);
}
