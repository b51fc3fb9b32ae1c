// Names on a FAT volume: the 11 bytes of an 8.3 directory entry, and DOS
// paths such as C:\WINDOWS\LOGOW.SYS, in any case.
#ifndef HUESPIN_DISK_FAT_NAMES_H
#define HUESPIN_DISK_FAT_NAMES_H

#include <string>
#include <string_view>
#include <vector>

// The entry name of an 8.3 file name ("logo.sys" gives "LOGO    SYS"),
// upper-cased; empty when name is not a valid 8.3 name.
std::string short_name(std::string_view name);

// Whether an entry's name is name, an upper-case entry name; some old
// tools wrote entry names in lower case, which DOS still finds.
bool same_short_name(std::string_view entry_name, std::string_view name);

// The name as DOS shows it: "LOGO    SYS" gives "LOGO.SYS".
std::string shown_short_name(std::string_view entry_name);

struct DosPath {
    std::vector<std::string> names; // entry names, from the root down
    char drive = 0;                 // the drive letter given, upper-case; 0 for none
    std::string problem;            // why the path is refused
};

// path's entry names. A drive letter and colon are allowed first; the
// bare names LOGO.SYS, LOGOW.SYS and LOGOS.SYS mean their usual places
// (the root, \WINDOWS for the two shutdown pictures); any other name
// without a folder is in the root.
DosPath parse_dos_path(std::string_view path);

// The path as DOS shows it on drive ("C:" gives "C:\WINDOWS\LOGOW.SYS";
// an empty drive, "\WINDOWS\LOGOW.SYS").
std::string shown_path(std::string_view drive, const std::vector<std::string> &names);

#endif
