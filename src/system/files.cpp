// What the files' interface does the same way on every system.
#include "system/files.h"

bool same_file(const FileIdentity &a, const FileIdentity &b)
{
    return a.known && b.known && a.volume == b.volume && a.file == b.file;
}

bool write_output(OutputFile &output, std::string_view bytes)
{
    // Enough to make the system calls few, small enough not to matter.
    constexpr std::size_t gathered = std::size_t{1} << 16;
    output.pending.append(bytes);
    return output.pending.size() < gathered || flush_output(output);
}

bool flush_output(OutputFile &output)
{
    const bool written = write_fully(output, output.pending);
    output.pending.clear();
    return written;
}

OutputStatus write_whole_file(const std::string &path, std::string_view bytes,
                              const OutputRules &rules, std::string &error)
{
    OutputFile output;
    OutputStatus status = open_output(path, rules, output);
    if (status == OutputStatus::ok && !write_output(output, bytes))
        status = OutputStatus::failed;
    if (status == OutputStatus::ok)
        status = finish_output(output);
    else
        abandon_output(output);
    error = output.error;
    return status;
}
