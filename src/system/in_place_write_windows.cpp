// One positioned write on Windows, flushed to the disk, to the file the
// name means on disk: never to a device that Windows would open in its
// place.
#include "system/in_place_write.h"

#include "system/wide_text.h"
#include "system/windows_path.h"

#include <string>

#include <windows.h>

namespace
{

// Windows takes a last component such as aux.sys, nul.txt or com1 as the
// name of a device, in whatever folder it stands. The name of a file
// in that folder is then the folder's full path with the \\?\ prefix,
// which Windows takes literally, followed by the component as given.
std::wstring disk_file_name(const std::wstring &path)
{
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

InPlaceWrite write_byte_in_place(const char *path, std::size_t offset, std::uint8_t value)
{
    // Shared for every kind of access, as the program locks no one out.
    const HANDLE file =
        CreateFileW(disk_file_name(wide_from_utf8(path)).c_str(), GENERIC_READ | GENERIC_WRITE,
                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return InPlaceWrite::open_failed;
    // A pipe or a device named explicitly (\\.\pipe\x, \\.\COM1) would take
    // the byte as data; only a file on disk has a byte at offset to patch.
    const bool on_disk = GetFileType(file) == FILE_TYPE_DISK;
    OVERLAPPED position{};
    position.Offset = static_cast<DWORD>(offset);
    DWORD count = 0;
    const bool written =
        on_disk && WriteFile(file, &value, 1, &count, &position) != 0 && count == 1;
    const bool stored = written && FlushFileBuffers(file) != 0;
    const bool closed = CloseHandle(file) != 0;
    return stored && closed ? InPlaceWrite::written : InPlaceWrite::write_failed;
}
