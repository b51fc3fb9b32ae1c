// huespin-convert's files: the picture and the layer it reads, and the
// startup picture and the GIF it writes, none of which may land on a file
// read. Every refusal is told here, once, in the converter's words.
#ifndef HUESPIN_CONVERT_COMMAND_FILES_H
#define HUESPIN_CONVERT_COMMAND_FILES_H

#include "system/files.h"
#include "system/messages.h"

#include <optional>
#include <string>

struct InputNames {
    std::string picture;
    std::optional<std::string> layer;
};

// The files read, as the outputs must leave them.
struct Inputs {
    FileRead picture;
    std::optional<FileRead> layer;
    OutputRules rules;
};

// An output, named with its option letter.
struct Named {
    const std::string &name;
    char option;
};

struct Outputs {
    OutputFile logo;
    OutputFile gif;
};

// Reads the picture and the layer; existing files are kept unless
// replace_existing. Returns the exit status when one cannot be read, or
// when a standard stream is one of them, which is told.
std::optional<int> read_inputs(const Speaker &speaker, const InputNames &names,
                               bool replace_existing, Inputs &inputs);

// Opens the startup picture's output and the GIF's, if one is named;
// returns the exit status when either cannot be used, which is told.
std::optional<int> open_outputs(const Speaker &speaker, const std::string &logo,
                                const std::optional<std::string> &gif, const Inputs &inputs,
                                Outputs &outputs);

// The exit status of an output's step that ended in status, told with
// error; nothing when it went as it should.
std::optional<int> told(const Speaker &speaker, OutputStatus status, const Named &output,
                        const std::string &error, const OutputFile &file, const Inputs &inputs);

#endif
