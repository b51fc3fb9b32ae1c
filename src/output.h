// How huespin's programs write: whole lines on the standard streams, the
// same bytes on every system but the line end, and a failed write told as
// a failure rather than ending the program unannounced.
#ifndef HUESPIN_OUTPUT_H
#define HUESPIN_OUTPUT_H

#include <cstdio>
#include <string_view>

#ifdef _WIN32
constexpr std::string_view line_end = "\r\n";
#else
constexpr std::string_view line_end = "\n";
#endif

// Called first in main. On POSIX systems it ignores SIGPIPE and SIGXFSZ,
// so that a reader gone away or a file-size limit makes a write fail
// instead of killing the process. On Windows it puts standard output and
// standard error into binary mode, so that the text passes as given and
// only line_end ends a line.
void prepare_output();

// Writes text, then more, then line_end to stream, and flushes it. A
// Windows console gets the line as UTF-16, since it would show UTF-8 bytes
// through its code page. Returns whether it all went out.
bool print_line(std::FILE *stream, std::string_view text, std::string_view more = "");

// Writes bytes to stream as they are and flushes it; returns whether they
// all went out.
bool write_bytes(std::FILE *stream, std::string_view bytes);

#endif
