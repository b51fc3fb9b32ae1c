// How the programs write to the standard streams: whole lines, the same
// bytes on every system but the line end, and a failed write told as a
// failure rather than ending the program unannounced.
#ifndef HUESPIN_SYSTEM_OUTPUT_H
#define HUESPIN_SYSTEM_OUTPUT_H

#include <cstdio>
#include <string_view>

// "\r\n" on Windows, "\n" elsewhere.
extern const std::string_view line_end;

// Called first, by the entry routine. On POSIX systems it ignores SIGPIPE
// and SIGXFSZ, so that a reader gone away or a file-size limit makes a
// write fail instead of ending the program; and it fills any of the three
// standard descriptors that is closed with one on which every write fails,
// so that no file opened later takes its number and gets the program's
// messages. On Windows it puts standard output and standard error into
// binary mode, so that the text passes as given and only line_end ends a
// line.
void prepare_output();

// Writes text, then more, then line_end to stream, and flushes it. A
// Windows console gets the line as UTF-16, since it would show UTF-8 bytes
// through its code page. Returns whether it all went out.
bool print_line(std::FILE *stream, std::string_view text, std::string_view more = "");

// Writes line, which ends in line_end, as print_line does: the system's part of it.
bool put_line(std::FILE *stream, std::string_view line);

#endif
