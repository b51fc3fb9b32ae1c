// The programs' tables of command lines: a row's arguments and the answer
// expected, and the one run that checks it, for each program alike.
#ifndef HUESPIN_TESTS_SUPPORT_COMMAND_LINES_H
#define HUESPIN_TESTS_SUPPORT_COMMAND_LINES_H

#include "support/test_support.h"

#include <string>
#include <vector>

struct CommandLineCase : NamedRow {
    std::vector<std::string> args; // PICTURE stands for the path of the file the test places
    int exit_code = 0;
    std::string out;
    std::string err;
};

// A usage error: exit status 2, nothing on standard output, and on
// standard error "PROGRAM: message" then the usage line, usage_line.
CommandLineCase usage_error_case(const std::string &program, const std::string &name,
                                 std::vector<std::string> args, const std::string &message,
                                 const std::string &usage_line);

// Runs program, a built program's path, with row's arguments in a fresh
// folder that holds one file, file_name with bytes; checks the answer, and
// that the folder holds that file alone, unchanged.
void expect_answer(const std::string &program, const CommandLineCase &row,
                   const std::string &file_name, const std::string &bytes);

#endif
