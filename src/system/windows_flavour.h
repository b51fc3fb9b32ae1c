// Which family of Windows a program runs on, told once. Windows 95, 98
// and ME lack most of the wide-character functions and the positioned
// write that the programs use on Windows NT and later, so there they take
// another path. A test build can take that path everywhere, so that it is
// tested where no Windows 95 runs; the programs that ship decide at run
// time.
#ifndef HUESPIN_SYSTEM_WINDOWS_FLAVOUR_H
#define HUESPIN_SYSTEM_WINDOWS_FLAVOUR_H

bool on_windows_9x();

#endif
