// One write on Windows, flushed to the disk, to the file the name means
// on disk: never to a device or pipe. Windows NT and later take the name
// in UTF-16 and the write with its position; Windows 95, 98 and ME take
// the name in the ANSI code page, refuse the share-delete flag and a
// position given with a disk file's write, so there the file pointer is
// set first.
#include "system/in_place_write.h"

#include "system/wide_text.h"
#include "system/windows_flavour.h"
#include "system/windows_path.h"
#include "system/windows_text.h"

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

// Writes value at offset of the open file, flushes it and closes it.
InPlaceWrite write_and_close(HANDLE file, std::size_t offset, std::uint8_t value, bool positioned)
{
    // A pipe or a device named explicitly (\\.\pipe\x, \\.\COM1) would take
    // the byte as data; only a file on disk has a byte at offset to patch.
    const bool on_disk = GetFileType(file) == FILE_TYPE_DISK;
    OVERLAPPED position{};
    position.Offset = static_cast<DWORD>(offset);
    const bool placed =
        on_disk && (positioned || SetFilePointer(file, static_cast<LONG>(offset), nullptr,
                                                 FILE_BEGIN) == static_cast<DWORD>(offset));
    DWORD count = 0;
    const bool written =
        placed && WriteFile(file, &value, 1, &count, positioned ? &position : nullptr) != 0 &&
        count == 1;
    const bool stored = written && FlushFileBuffers(file) != 0;
    const bool closed = CloseHandle(file) != 0;
    return stored && closed ? InPlaceWrite::written : InPlaceWrite::write_failed;
}

// A name with a character that has no place in the ANSI code page names
// no file there.
HANDLE open_on_windows_9x(const char *path)
{
    const auto name = code_page_from_wide(wide_from_utf8(path), CP_ACP);
    if (!name)
        return INVALID_HANDLE_VALUE;
    return CreateFileA(name->c_str(), GENERIC_READ | GENERIC_WRITE,
                       FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
}

// Shared for every kind of access, as the program locks no one out.
HANDLE open_on_windows_nt(const char *path)
{
    return CreateFileW(disk_file_name(wide_from_utf8(path)).c_str(), GENERIC_READ | GENERIC_WRITE,
                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                       OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}

} // namespace

InPlaceWrite write_byte_in_place(const char *path, std::size_t offset, std::uint8_t value)
{
    const bool nine_x = on_windows_9x();
    const HANDLE file = nine_x ? open_on_windows_9x(path) : open_on_windows_nt(path);
    if (file == INVALID_HANDLE_VALUE)
        return InPlaceWrite::open_failed;
    return write_and_close(file, offset, value, !nine_x);
}
