// Helpers that the POSIX files' two halves share: reading and finishing
// in files_posix.cpp, the opening of an output in output_open_posix.cpp.
#ifndef HUESPIN_SYSTEM_FILES_POSIX_H
#define HUESPIN_SYSTEM_FILES_POSIX_H

#include "system/files_platform.h"

#include <string>

#include <sys/stat.h>

std::string error_text(int error);

FileIdentity identity_of(const struct stat &status);

// Unknown when the descriptor cannot be looked at.
FileIdentity identity_of_descriptor(int fd);

void close_if_open(int &fd);

// Notes error as the output's and returns failed.
OutputStatus fail(OutputState &output, int error);

#endif
