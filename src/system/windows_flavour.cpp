// GetVersion's highest bit is set on Windows 95, 98 and ME alone.
#include "system/windows_flavour.h"

#include <windows.h>

bool on_windows_9x()
{
#ifdef HUESPIN_TEST_WINDOWS_9X_PATH
    return true;
#else
    static const bool nine_x = (GetVersion() & 0x80000000U) != 0;
    return nine_x;
#endif
}
