// The system's own words for a Windows error.
#ifndef HUESPIN_SYSTEM_WINDOWS_ERRORS_H
#define HUESPIN_SYSTEM_WINDOWS_ERRORS_H

#include <string>

// The message Windows has for error (a GetLastError code), in UTF-8,
// without its closing full stop; "error N" when it has none.
std::string system_error_text(unsigned long error);

#endif
