// libFuzzer target: any bytes at all as a disk image are listed, read
// and written to, never followed outside themselves: every problem comes
// back as a message, and a write never grows the image.
#include "disk/tasks.h"

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>

namespace
{

std::string image_path()
{
    std::string name = "/tmp/fuzz-disk-XXXXXX";
    const int fd = mkstemp(name.data());
    if (fd == -1)
        std::abort();
    close(fd);
    return name;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    static const std::string path = image_path();
    std::FILE *file = std::fopen(path.c_str(), "wb");
    if (file == nullptr || std::fwrite(data, 1, size, file) != size || std::fclose(file) != 0)
        std::abort();
    const DiskRequest request{path, 0};
    (void)list_disk(request);
    std::string bytes;
    (void)get_from_disk(request, "LOGO.SYS", bytes);
    (void)put_on_disk(request, "\\WINDOWS\\LOGOW.SYS", std::string(1500, 'w'));
    (void)colour_on_disk(request, 1);
    std::error_code error;
    if (std::filesystem::file_size(path, error) != size && !error)
        std::abort();
    return 0;
}
