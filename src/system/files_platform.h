// The system's part of the files' interface: what files.cpp builds on,
// one implementation per system.
#ifndef HUESPIN_SYSTEM_FILES_PLATFORM_H
#define HUESPIN_SYSTEM_FILES_PLATFORM_H

#include "system/files.h"

#include <cstddef>
#include <string>
#include <string_view>

// Opens path to be read, setting file.identity; -1, with file.error set,
// if it cannot be.
int open_for_reading(const std::string &path, FileRead &file);

// Reads up to size bytes into buffer: how many it read, 0 at the end, or
// -1 with file.error set.
long read_some(int fd, char *buffer, std::size_t size, FileRead &file);

void close_after_reading(int fd);

// Writes all of bytes to output's descriptor at once.
bool write_fully(OutputFile &output, std::string_view bytes);

// finish_output for an output that is a file, all of it written.
OutputStatus finish_file(OutputFile &output);

#endif
