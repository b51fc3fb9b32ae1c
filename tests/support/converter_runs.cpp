// Runs of huespin-convert, and a picture for it.
#include "support/converter_runs.h"

#include "support/picture_files.h"

std::string convert_binary()
{
    // The program's name is a macro that built_file turns into the path of the built program.
    return built_file(HUESPIN_CONVERT_BINARY_NAME);
}

ChildRun run_convert(const std::vector<std::string> &args, const RunOptions &options)
{
    std::vector<std::string> argv{convert_binary()};
    // args follow the program's path in order, becoming argv[1] onward.
    argv.insert(argv.end(), args.begin(), args.end());
    return run_program(argv, options);
}

std::vector<std::string> traced_convert_command(const std::string &injection,
                                                const std::vector<std::string> &args)
{
    // -qq quiets strace's own messages, -o /dev/null discards the trace, and -E sets ASAN_OPTIONS
    // only in the traced program's environment.
    std::vector<std::string> argv{find_program("strace"),
                                  "-qq",
                                  "-o",
                                  "/dev/null",
                                  "-E",
                                  "ASAN_OPTIONS=detect_leaks=0",
                                  "-e",
                                  "inject=" + injection,
                                  convert_binary()};
    argv.insert(argv.end(), args.begin(), args.end());
    return argv;
}

std::string small_png()
{
    std::vector<std::uint16_t> samples;
    // Row by row, four samples per pixel: the first rises 30 per column from 0 to 210, the second
    // 40 per row from 0 to 200, then a fixed 200 and 255.
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 8; ++x)
            for (const int sample : {x * 30, y * 40, 200, 255})
                samples.push_back(static_cast<std::uint16_t>(sample));
    return png_file(8, 6, samples, PngOptions{});
}
