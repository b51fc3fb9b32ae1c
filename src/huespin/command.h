// The huespin command line: its arguments, and the one line each run prints.
#ifndef HUESPIN_HUESPIN_COMMAND_H
#define HUESPIN_HUESPIN_COMMAND_H

// Runs huespin once: checks the arguments, patches the picture and prints
// what happened. The outcome is reported only in text.
void huespin_command(int argc, const char *const *argv);

#endif
