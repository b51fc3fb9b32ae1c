// draw_sample: writes the project's sample startup picture to the file
// named; the build runs it to make LOGO.SYS.
#include "output.h"
#include "preview_files.h"
#include "sample_picture.h"

#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char *argv[])
{
    prepare_output();
    if (argc != 2) {
        (void)print_line(stderr, "usage: draw_sample picture");
        return EXIT_FAILURE;
    }
    const std::string error = replace_file(argv[1], sample_picture());
    if (!error.empty()) {
        (void)print_line(stderr, std::string("draw_sample: cannot write ") + argv[1] + ": ", error);
        return EXIT_FAILURE;
    }
    return EXIT_SUCCESS;
}
