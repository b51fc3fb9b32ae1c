// The system's part of the files' interface: what files.cpp builds on,
// one implementation per system, and the state of an output that the
// callers of files.h never see.
#ifndef HUESPIN_SYSTEM_FILES_PLATFORM_H
#define HUESPIN_SYSTEM_FILES_PLATFORM_H

#include "system/files.h"

#include <cstddef>
#include <string>
#include <string_view>

struct OutputState {
    OutputRules rules;
    std::string error; // why the last step failed
    std::uint64_t written = 0;
    int fd = -1;           // where the bytes go
    int folder_fd = -1;    // POSIX: the target's folder, opened
    std::string target;    // the name the output takes over (Windows: its full path);
                           // empty when written directly
    std::string temporary; // the temporary file's name
    int slot = -1;         // POSIX: where a signal handler finds the temporary
    bool is_standard_output = false;
    std::string pending;   // bytes not yet handed to the system
    FileIdentity identity; // once finished, the file the bytes are in; refused, the kept file
};

// Whether output would land on file, a kept one; if so, notes it as the
// output's identity, so that the caller can tell which it is.
bool lands_on_kept(OutputState &output, const FileIdentity &file);

// Opens path to be read, setting file.identity; -1, with file.error set,
// if it cannot be.
int open_for_reading(const std::string &path, FileRead &file);

// Reads up to size bytes into buffer: how many it read, 0 at the end, or
// -1 with file.error set.
long read_some(int fd, char *buffer, std::size_t size, FileRead &file);

void close_after_reading(int fd);

// open_output of a file: output holds its rules and nothing else yet.
OutputStatus open_file_output(const std::string &path, OutputState &output);

// Standard output's descriptor.
int standard_output_descriptor();

// Whether two outputs that are not standard output take the place of the
// same name in the same folder.
bool same_place(const OutputState &a, const OutputState &b);

// Writes all of bytes to output's descriptor at once.
bool write_fully(OutputState &output, std::string_view bytes);

// finish_output for an output that is a file, all of it written.
OutputStatus finish_file(OutputState &output);

// Gives up the output: the temporary, if any, is removed and the target
// is left as it was. Does nothing to a finished output.
void abandon_output(OutputState &output);

#endif
