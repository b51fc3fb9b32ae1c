// draw_sample: writes the project's sample startup picture to the file
// named; the build runs it to make LOGO.SYS.
#include "sample/sample_picture.h"
#include "system/entry.h"
#include "system/files.h"
#include "system/output.h"

#include <cstdlib>
#include <string>

int program_main(int argc, char **argv)
{
    if (argc != 2) {
        (void)print_line(stderr, "usage: draw_sample picture");
        return EXIT_FAILURE;
    }
    std::string error;
    if (write_whole_file(argv[1], sample_picture(), {}, error) != OutputStatus::ok) {
        (void)print_line(stderr, std::string("draw_sample: cannot write ") + argv[1] + ": ", error);
        return EXIT_FAILURE;
    }
    return EXIT_SUCCESS;
}
