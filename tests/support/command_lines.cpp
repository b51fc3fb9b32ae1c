// The one run that checks a row of a program's table of command lines.
#include "support/command_lines.h"

CommandLineCase usage_error_case(const std::string &program, const std::string &name,
                                 std::vector<std::string> args, const std::string &message,
                                 const std::string &usage_line)
{
    // The row expects exit status 2 and empty standard output; standard error is line() of
    // "program: message" with usage_line appended after it as given.
    return {{name}, std::move(args), 2, "", line(program + ": " + message) + usage_line};
}

void expect_answer(const std::string &program, const CommandLineCase &row,
                   const std::string &file_name, const std::string &bytes)
{
    TempDir dir;
    const std::string file = dir.file(file_name);
    write_file(file, bytes);
    std::vector<std::string> argv{program};
    for (const std::string &arg : row.args)
        argv.push_back(arg == "PICTURE" ? file : arg);
    RunOptions in_dir;
    // Running inside the temporary folder puts any file the program makes by a relative name
    // there, where the folder listing below catches it.
    in_dir.working_dir = dir.path;

    const ChildRun run = run_program(argv, in_dir);
    EXPECT_EQ(run.out, row.out);
    EXPECT_EQ(run.err, row.err);
    EXPECT_EQ(run.exit_code, row.exit_code);
    // The folder must list file_name alone, so a stray output or leftover file fails the row even
    // when the answer matched.
    EXPECT_EQ(folder_entries(dir.path), std::vector<std::string>{file_name});
    EXPECT_TRUE(same_bytes(read_file(file), bytes));
}
