// The files the programs read and write. A picture is opened read-only,
// read whole and never locked. An output takes its target's place only
// once it is written whole: it is written beside the target under a short
// name of its own, synced, and renamed over it; a device, FIFO or standard
// output is written to directly. No output ever lands on a file that is
// to be kept, which is told by what the file is, not by how it is named.
#ifndef HUESPIN_SYSTEM_FILES_H
#define HUESPIN_SYSTEM_FILES_H

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// What a file is, whatever path or link names it: the device and inode on
// POSIX systems, the volume serial number and file index on Windows.
struct FileIdentity {
    std::uint64_t volume = 0;
    std::uint64_t file = 0;
    bool known = false;
};

// Whether both are known and are the same file.
bool same_file(const FileIdentity &a, const FileIdentity &b);

struct FileRead {
    std::string bytes;
    FileIdentity identity;
    std::string error;           // empty unless the file could not be read
    std::uint64_t size_hint = 0; // the size a regular file had when opened, else 0
    bool over_limit = false;     // larger than the limit: bytes hold at most limit + 1 of it
};

// How much of a file read_file_up_to reads.
struct ReadLimit {
    std::size_t most = 0; // bytes
    // Whether a regular file whose size is over most is left unread, its
    // size saying enough.
    bool refuse_by_size = false;
    // Given the bytes read so far, false once they show that the file is
    // not wanted, and reading stops there; none wants every file.
    bool (*wanted_start)(std::string_view first_bytes) = nullptr;
};

// The file at path, or, if it is larger than limit.most bytes, its first
// limit.most + 1 bytes, which show that it is larger. Never more than
// that is read, nor held.
FileRead read_file_up_to(const std::string &path, const ReadLimit &limit);

// Standard output and standard error as files; unknown when closed.
FileIdentity standard_output_identity();
FileIdentity standard_error_identity();

enum class OutputStatus {
    ok,
    is_kept_file, // the output would land on the file to be kept
    exists,       // the target exists and was to be left alone
    failed,       // a system call failed; the output's error says why
};

struct OutputRules {
    std::vector<FileIdentity> kept; // files no output may land on
    bool keep_existing = false;     // fail with exists rather than replace a file
};

// The system's state of one output, which only the files' own code sees.
struct OutputState;

struct OutputCloser {
    void operator()(OutputState *state) const; // abandons the output, then frees it
};

// An output being written, as a handle: opened by open_output or
// open_standard_output, written by write_output, made whole by
// finish_output. An output not finished is abandoned when its handle
// goes, however the scope ends (memory run out, say): its temporary is
// removed and the target left as it was. There is no other clean-up.
struct OutputFile {
    std::unique_ptr<OutputState, OutputCloser> state;
};

// Whether file is one of rules' kept files.
bool is_kept(const OutputRules &rules, const FileIdentity &file);

// Opens path for writing, resolved as the system resolves it when it
// opens it (no tidying of "..", every link followed). An existing file is
// replaced only if the system would let the program open it for writing.
// Any output held before is abandoned first.
OutputStatus open_output(const std::string &path, const OutputRules &rules, OutputFile &output);

// Standard output as an output, unless it is a kept file.
OutputStatus open_standard_output(const OutputRules &rules, OutputFile &output);

// Whether two opened outputs would land on the same file: both write
// standard output, or both take the place of the same name in the same
// folder. A device or a FIFO written as it is, and a second name (a hard
// link; on Windows, a short 8.3 name) of a file, are targets of their own;
// finish_output's check of kept files stops a second output landing on the
// first. Windows compares names as it resolves them, letters A to Z in
// either case.
bool same_target(const OutputFile &a, const OutputFile &b);

// Writes all of bytes, gathering small writes into larger ones; false,
// with output_error set, if that fails.
bool write_output(OutputFile &output, std::string_view bytes);

// Hands what write_output has gathered to the system; finish_output does
// so first.
bool flush_output(OutputFile &output);

// Makes the output whole: syncs it, renames the temporary over its target
// and syncs the folder, checking once more that the target is not a kept
// file. On any failure the output is abandoned.
OutputStatus finish_output(OutputFile &output);

// Adds file to the files the output may not land on.
void keep_off(OutputFile &output, const FileIdentity &file);

// Why the last step failed; empty when none did.
std::string output_error(const OutputFile &output);

// The bytes handed to the system so far.
std::uint64_t output_size(const OutputFile &output);

// Once finished, the file the bytes are in; refused as is_kept_file, the
// kept file it would have landed on.
FileIdentity output_identity(const OutputFile &output);

// Whether the output goes to standard output, by that name or another.
bool is_standard_output(const OutputFile &output);

// Opens, writes and finishes in one call.
OutputStatus write_whole_file(const std::string &path, std::string_view bytes,
                              const OutputRules &rules, std::string &error);

#endif
