// Patches the startup picture with one positioned write: the rest of the
// file is never read, so nothing in it can be misread or rewritten. huespin
// keeps no backup, so the write is made durable before "OK!" can be said.
#include "startup_picture.h"

#include "colour_index.h"

#ifdef _WIN32
#include "wide_text.h"

#include <windows.h>

namespace
{

// Windows takes a last component such as aux.sys, nul.txt or com1 as the
// name of a device, in whatever folder it stands. The name of a file
// in that folder is then the folder's full path with the \\?\ prefix,
// which Windows takes literally, followed by the component as given.
std::wstring disk_file_name(const std::wstring &path)
{
    const auto full_path = [](const std::wstring &name) {
        std::wstring full(MAX_PATH, L'\0');
        for (;;) {
            const DWORD length = GetFullPathNameW(name.c_str(), static_cast<DWORD>(full.size()),
                                                  full.data(), nullptr);
            if (length < full.size()) {
                full.resize(length);
                return full;
            }
            full.resize(length);
        }
    };
    const std::wstring device_prefix = L"\\\\.\\";
    if (path.rfind(L"\\\\", 0) == 0 || full_path(path).rfind(device_prefix, 0) != 0)
        return path;
    const std::size_t name_start = path.find_last_of(L"\\/:") + 1;
    const std::wstring folder = path.substr(0, name_start);
    std::wstring name = full_path(folder.empty() ? L"." : folder);
    if (name.empty() || name.rfind(device_prefix, 0) == 0)
        return path;
    if (name.back() != L'\\')
        name += L'\\';
    name += path.substr(name_start);
    if (name.rfind(L"\\\\", 0) == 0)
        return L"\\\\?\\UNC\\" + name.substr(2);
    return L"\\\\?\\" + name;
}

} // namespace

PatchOutcome patch_startup_picture(const char *path, std::uint8_t colour_index)
{
    // Shared for every kind of access, as huespin locks no one out.
    const HANDLE file =
        CreateFileW(disk_file_name(wide_from_utf8(path)).c_str(), GENERIC_READ | GENERIC_WRITE,
                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return PatchOutcome::open_failed;
    // A pipe or a device named explicitly (\\.\pipe\x, \\.\COM1) would take
    // the byte as data; only a file on disk has a byte 50 to patch.
    const bool on_disk = GetFileType(file) == FILE_TYPE_DISK;
    OVERLAPPED position{};
    position.Offset = colour_index_offset;
    DWORD count = 0;
    const bool written =
        on_disk && WriteFile(file, &colour_index, 1, &count, &position) != 0 && count == 1;
    const bool stored = written && FlushFileBuffers(file) != 0;
    const bool closed = CloseHandle(file) != 0;
    return stored && closed ? PatchOutcome::opened : PatchOutcome::write_failed;
}
#else
#include <fcntl.h>
#include <unistd.h>

PatchOutcome patch_startup_picture(const char *path, std::uint8_t colour_index)
{
    // O_NOCTTY: a terminal named as the picture must not become the
    // controlling terminal, to be hung up for others when huespin exits.
    const int fd = open(path, O_RDWR | O_NOCTTY);
    if (fd == -1)
        return PatchOutcome::open_failed;
    const bool written = pwrite(fd, &colour_index, 1, colour_index_offset) == 1;
    // Storage that fails at write-back (a full thin-provisioned volume, a
    // disk error) accepts the write into the page cache, then loses it.
    const bool stored = written && fdatasync(fd) == 0;
    // A close can report a write that failed late (on NFS, say), so it counts too.
    const bool closed = close(fd) == 0;
    return stored && closed ? PatchOutcome::opened : PatchOutcome::write_failed;
}
#endif
