// Paths as Windows resolves them.
#ifndef HUESPIN_SYSTEM_WINDOWS_PATH_H
#define HUESPIN_SYSTEM_WINDOWS_PATH_H

#include <string>

// The full path that Windows makes of path when it opens it: made
// absolute, "." and ".." taken out, and a device name such as aux.sys
// turned into \\.\aux.
std::wstring full_path(const std::wstring &path);

#endif
