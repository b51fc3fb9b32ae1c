// huespin-convert's command line, its report and its exit status.
#ifndef HUESPIN_CONVERT_COMMAND_H
#define HUESPIN_CONVERT_COMMAND_H

// Exit statuses, with messages.h's failed_status for a usage error or a
// file that cannot be read or written.
constexpr int convert_written = 0;    // the startup picture was written
constexpr int convert_unreadable = 1; // the picture or layer cannot be read as a picture

// Runs huespin-convert once: makes a startup picture from a picture,
// writes it, and reports what it made. Returns the exit status.
int convert_command(int argc, char **argv);

#endif
