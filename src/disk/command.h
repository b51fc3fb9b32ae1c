// The huespin-disk command line: its options, the four commands, and
// the report or the one message each run prints.
#ifndef HUESPIN_DISK_COMMAND_H
#define HUESPIN_DISK_COMMAND_H

// Runs huespin-disk once; returns its exit status.
int disk_command(int argc, char **argv);

#endif
