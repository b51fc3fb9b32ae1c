// huespin-preview's command line, its report and its exit status.
#ifndef HUESPIN_PREVIEW_COMMAND_H
#define HUESPIN_PREVIEW_COMMAND_H

// Exit statuses, with messages.h's failed_status for a usage error or a
// file that cannot be read or written.
constexpr int preview_written = 0; // Windows 95 can show the picture; the GIF was written
constexpr int preview_problem = 1; // Windows 95 would trip on the picture; no GIF was written

// Runs huespin-preview once: checks the picture, reports on it, and writes
// the animation as a GIF. Returns the exit status.
int preview_command(int argc, char **argv);

#endif
