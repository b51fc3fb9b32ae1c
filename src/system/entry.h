// The one entry seam: the system's entry routine (main on POSIX systems,
// wmain on Windows) prepares the standard streams and hands the program
// its command line in UTF-8. Each program defines program_main.
#ifndef HUESPIN_SYSTEM_ENTRY_H
#define HUESPIN_SYSTEM_ENTRY_H

// The program itself; returns its exit status.
int program_main(int argc, char **argv);

#endif
