// huespin-disk's core calls, one per command: each opens the image, does
// its work, and returns the report lines or the one problem, as the
// command line prints them.
#ifndef HUESPIN_DISK_TASKS_H
#define HUESPIN_DISK_TASKS_H

#include "disk/open_volume.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The largest file get and put copy; far above any startup picture.
constexpr std::uint64_t largest_copied_file = std::uint64_t{256} << 20;

// Why Windows cannot show the picture bytes, the file shown as shown (a
// still shutdown picture by its name, or the startup picture), or nothing
// when it can; start is set to the startup picture's start colour.
std::optional<std::string> unshown_reason(const std::string &shown, std::string_view bytes,
                                          std::optional<std::uint8_t> &start);

// What the machine will show: the volume, the three pictures and MSDOS.SYS's Logo=.
DiskResult list_disk(const DiskRequest &request);

// The bytes of the file named name, a DOS path, in bytes; lines holds
// the warning when another program holds a lock on the image.
DiskResult get_from_disk(const DiskRequest &request, std::string_view name, std::string &bytes);

// The file name of the DOS path name, as DOS shows it ("LOGOS.SYS" for
// "c:\windows\logos.sys"); empty when name is not a DOS path.
std::string dos_file_name(std::string_view name);

// Writes bytes as the file named name, replacing it or creating it; a
// picture's name (LOGO.SYS, LOGOW.SYS, LOGOS.SYS) that Windows cannot
// show is warned of.
DiskResult put_on_disk(const DiskRequest &request, std::string_view name, std::string_view bytes);

// Sets C:\LOGO.SYS's start colour, byte 50, as huespin does.
DiskResult colour_on_disk(const DiskRequest &request, std::uint8_t colour);

// The picture's name when the file at path is named after one of the
// three pictures (LOGO.SYS, LOGOW.SYS, LOGOS.SYS, in any case).
std::optional<std::string> picture_name_of(std::string_view path);

#endif
