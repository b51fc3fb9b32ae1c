// Runs of huespin-convert for tests outside the converter's own, and a
// small picture for it to convert.
#ifndef HUESPIN_TESTS_SUPPORT_CONVERTER_RUNS_H
#define HUESPIN_TESTS_SUPPORT_CONVERTER_RUNS_H

#include "support/test_support.h"

#include <string>
#include <vector>

std::string convert_binary();
ChildRun run_convert(const std::vector<std::string> &args, const RunOptions &options = {});

// The command line of huespin-convert with args under strace, which
// injects injection (strace's -e inject= syntax); LeakSanitizer is kept
// off, as it cannot run under a tracer.
std::vector<std::string> traced_convert_command(const std::string &injection,
                                                const std::vector<std::string> &args);

// A PNG of 8 x 6 pixels, a gradient.
std::string small_png();

#endif
