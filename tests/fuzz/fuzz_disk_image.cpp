// libFuzzer target: any bytes at all as a disk image are listed, read
// and written to, never followed outside themselves: every problem comes
// back as a message, a write to a raw image never grows it nor touches a
// byte outside the volume it chose, and a refused write changes nothing.
#include "disk/open_volume.h"
#include "disk/tasks.h"

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include <unistd.h>

namespace
{

// The image, a file removed as soon as it is made, so that no run leaves
// it behind (libFuzzer ends without exit handlers); it is named through
// its open descriptor.
std::string image_path()
{
    std::string name = "/tmp/fuzz-disk-XXXXXX";
    const int fd = mkstemp(name.data());
    if (fd == -1 || unlink(name.c_str()) == -1)
        std::abort();
    return "/proc/self/fd/" + std::to_string(fd);
}

const std::string &path()
{
    static const std::string made = image_path();
    return made;
}

std::string image_bytes()
{
    std::ifstream in(path(), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The bytes of the image outside the volume a run would choose; all of
// them when there is none. None for a VHD or VDI that maps the disk in
// blocks: its file offsets are not the disk's, and it grows as it
// allocates them.
std::optional<std::string> outside_volume(const std::string &bytes)
{
    OpenVolume open;
    if (open_volume({path(), 0}, ImageAccess::read, open).status != DiskStatus::done)
        return bytes;
    if (!open.disk.map.entries.empty())
        return std::nullopt;
    std::string outside = bytes;
    return outside.erase(static_cast<std::size_t>(open.choice.first),
                         static_cast<std::size_t>(open.choice.size));
}

// A write either changed nothing, when refused, or only the volume.
void check_write(const DiskResult &result, const std::string &before,
                 const std::optional<std::string> &outside)
{
    const std::string after = image_bytes();
    if (result.status == DiskStatus::refused && after != before)
        std::abort();
    if (!outside)
        return;
    if (after.size() != before.size())
        std::abort();
    if (result.status == DiskStatus::done && outside_volume(after) != outside)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    std::FILE *file = std::fopen(path().c_str(), "wb");
    if (file == nullptr || std::fwrite(data, 1, size, file) != size || std::fclose(file) != 0)
        std::abort();
    const DiskRequest request{path(), 0};
    (void)list_disk(request);
    std::string bytes;
    (void)get_from_disk(request, "LOGO.SYS", bytes);
    std::string before = image_bytes();
    check_write(put_on_disk(request, "\\WINDOWS\\LOGOW.SYS", std::string(1500, 'w')), before,
                outside_volume(before));
    before = image_bytes();
    check_write(colour_on_disk(request, 1), before, outside_volume(before));
    return 0;
}
