// huespin-convert: makes a Windows 95 startup picture from a PNG, JPEG, GIF
// or BMP picture, with an animated band or layer.
#include "convert/command.h"
#include "system/entry.h"

int program_main(int argc, char **argv)
{
    return convert_command(argc, argv);
}
