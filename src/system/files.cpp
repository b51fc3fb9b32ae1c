// What the files' interface does the same way on every system.
#include "system/files.h"

#include "system/files_platform.h"

#include <algorithm>
#include <array>

bool same_file(const FileIdentity &a, const FileIdentity &b)
{
    return a.known && b.known && a.volume == b.volume && a.file == b.file;
}

namespace
{

// Makes room for more bytes, doubling, but never past most: a buffer past
// half of most grows straight to most, as the next doubling would pass it.
// While it grows, the old buffer and the new one are held together.
void make_room(std::string &bytes, std::size_t more, std::size_t most)
{
    if (bytes.size() + more <= bytes.capacity())
        return;
    std::size_t room = std::max(bytes.size() + more, 2 * bytes.capacity());
    if (room > most / 2)
        room = most;
    // A fresh string's reserve is exact; a grown one's may double again.
    std::string larger;
    larger.reserve(room);
    larger.append(bytes);
    bytes.swap(larger);
}

void read_within(int fd, const ReadLimit &limit, FileRead &file)
{
    const std::size_t most = limit.most + 1;
    // Room for the whole file at once, where its size is known.
    file.bytes.reserve(static_cast<std::size_t>(std::min<std::uint64_t>(file.size_hint, most)));
    std::array<char, std::size_t{1} << 16> buffer{};
    while (file.bytes.size() < most) {
        const std::size_t wanted = std::min(buffer.size(), most - file.bytes.size());
        const long count = read_some(fd, buffer.data(), wanted, file);
        if (count <= 0)
            break;
        make_room(file.bytes, static_cast<std::size_t>(count), most);
        file.bytes.append(buffer.data(), static_cast<std::size_t>(count));
        if (limit.wanted_start != nullptr && !limit.wanted_start(file.bytes))
            break;
    }
}

} // namespace

FileRead read_file_up_to(const std::string &path, const ReadLimit &limit)
{
    FileRead file;
    const int fd = open_for_reading(path, file);
    if (fd == -1)
        return file;
    file.over_limit = file.size_hint > limit.most;
    if (!file.over_limit || !limit.refuse_by_size)
        read_within(fd, limit, file);
    file.over_limit = file.over_limit || file.bytes.size() > limit.most;
    close_after_reading(fd);
    return file;
}

void OutputCloser::operator()(OutputState *state) const
{
    abandon_output(*state);
    // NOLINTNEXTLINE(cppcoreguidelines-owning-memory): the handle owns the state it frees.
    delete state;
}

namespace
{

// A fresh state for output, abandoning what it held.
OutputState &fresh(OutputFile &output, const OutputRules &rules)
{
    output.state.reset(new OutputState{});
    output.state->rules = rules;
    return *output.state;
}

} // namespace

OutputStatus open_output(const std::string &path, const OutputRules &rules, OutputFile &output)
{
    OutputState &state = fresh(output, rules);
    const OutputStatus status = open_file_output(path, state);
    if (status != OutputStatus::ok)
        abandon_output(state);
    return status;
}

OutputStatus open_standard_output(const OutputRules &rules, OutputFile &output)
{
    OutputState &state = fresh(output, rules);
    if (lands_on_kept(state, standard_output_identity()))
        return OutputStatus::is_kept_file;
    state.fd = standard_output_descriptor();
    state.is_standard_output = true;
    return OutputStatus::ok;
}

bool same_target(const OutputFile &a, const OutputFile &b)
{
    if (!a.state || !b.state)
        return false;
    if (a.state->is_standard_output || b.state->is_standard_output)
        return a.state->is_standard_output && b.state->is_standard_output;
    return same_place(*a.state, *b.state);
}

bool write_output(OutputFile &output, std::string_view bytes)
{
    // Enough to make the system calls few, small enough not to matter.
    constexpr std::size_t gathered = std::size_t{1} << 16;
    output.state->pending.append(bytes);
    return output.state->pending.size() < gathered || flush_output(output);
}

bool flush_output(OutputFile &output)
{
    OutputState &state = *output.state;
    const bool written = write_fully(state, state.pending);
    state.pending.clear();
    return written;
}

OutputStatus finish_output(OutputFile &output)
{
    OutputState &state = *output.state;
    if (!flush_output(output)) {
        abandon_output(state);
        return OutputStatus::failed;
    }
    if (state.is_standard_output) {
        state.identity = standard_output_identity();
        return OutputStatus::ok;
    }
    return finish_file(state);
}

void keep_off(OutputFile &output, const FileIdentity &file)
{
    output.state->rules.kept.push_back(file);
}

std::string output_error(const OutputFile &output)
{
    return output.state ? output.state->error : std::string();
}

std::uint64_t output_size(const OutputFile &output)
{
    return output.state ? output.state->written : 0;
}

FileIdentity output_identity(const OutputFile &output)
{
    return output.state ? output.state->identity : FileIdentity{};
}

bool is_standard_output(const OutputFile &output)
{
    return output.state && output.state->is_standard_output;
}

bool is_kept(const OutputRules &rules, const FileIdentity &file)
{
    return std::any_of(rules.kept.begin(), rules.kept.end(),
                       [&file](const FileIdentity &kept) { return same_file(kept, file); });
}

bool lands_on_kept(OutputState &output, const FileIdentity &file)
{
    if (!is_kept(output.rules, file))
        return false;
    output.identity = file;
    return true;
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
    error = output_error(output);
    return status;
}
