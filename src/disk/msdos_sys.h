// MSDOS.SYS as Windows 95 and later keep it: a text file whose [Options]
// section may say Logo=0, which hides the startup picture.
#ifndef HUESPIN_DISK_MSDOS_SYS_H
#define HUESPIN_DISK_MSDOS_SYS_H

#include <optional>
#include <string>
#include <string_view>

// The value of Logo= in the [Options] section of text, trimmed; none
// when it has no such setting.
std::optional<std::string> logo_setting(std::string_view text);

#endif
