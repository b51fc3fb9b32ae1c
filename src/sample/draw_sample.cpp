// draw_sample: writes the project's sample startup picture, and the
// photograph of huespin-convert's worked example, to the files named; the
// build runs it to make LOGO.SYS and example.bmp.
#include "sample/example_photo.h"
#include "sample/sample_picture.h"
#include "system/entry.h"
#include "system/files.h"
#include "system/output.h"

#include <cstdlib>
#include <string>

namespace
{

bool write(const char *path, const std::string &bytes)
{
    std::string error;
    if (write_whole_file(path, bytes, {}, error) == OutputStatus::ok)
        return true;
    (void)print_line(stderr, std::string("draw_sample: cannot write ") + path + ": ", error);
    return false;
}

} // namespace

int program_main(int argc, char **argv)
{
    if (argc != 3) {
        (void)print_line(stderr, "usage: draw_sample logo photo");
        return EXIT_FAILURE;
    }
    return write(argv[1], sample_picture()) && write(argv[2], example_photo()) ? EXIT_SUCCESS
                                                                               : EXIT_FAILURE;
}
