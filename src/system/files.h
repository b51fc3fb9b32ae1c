// The files the programs read and write. A picture is opened read-only,
// read whole and never locked. An output takes its target's place only
// once it is written whole: it is written beside the target under a short
// name of its own, synced, and renamed over it; a device, FIFO or standard
// output is written to directly. No output ever lands on a file that is
// to be kept, which is told by what the file is, not by how it is named.
#ifndef HUESPIN_SYSTEM_FILES_H
#define HUESPIN_SYSTEM_FILES_H

#include <cstdint>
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

// An output being written. What it holds beyond error and written is the
// system's business.
struct OutputFile {
    OutputRules rules;
    std::string error; // why the last step failed
    std::uint64_t written = 0;
    int fd = -1;           // where the bytes go
    int folder_fd = -1;    // POSIX: the target's folder, opened
    std::string target;    // the name the output takes over; empty when written directly
    std::string temporary; // the temporary file's name
    int slot = -1;         // POSIX: where a signal handler finds the temporary
    bool is_standard_output = false;
    std::string pending;   // bytes not yet handed to the system
    FileIdentity identity; // once finished, the file the bytes are in; refused, the kept file
    FileIdentity existing; // the file the target names when opened, if there is one
};

// Whether file is one of rules' kept files.
bool is_kept(const OutputRules &rules, const FileIdentity &file);

// Whether output would land on file, a kept one; if so, notes it as the
// output's identity, so that the caller can tell which it is.
bool lands_on_kept(OutputFile &output, const FileIdentity &file);

// Opens path for writing, resolved as the system resolves it when it
// opens it (no tidying of "..", every link followed). An existing file is
// replaced only if the system would let the program open it for writing.
OutputStatus open_output(const std::string &path, const OutputRules &rules, OutputFile &output);

// Whether two opened outputs would land on the same file: the same name in
// the same folder, or both standard output.
bool same_target(const OutputFile &a, const OutputFile &b);

// Standard output as an output, unless it is the file to be kept.
OutputStatus open_standard_output(const OutputRules &rules, OutputFile &output);

// Writes all of bytes, gathering small writes into larger ones; false,
// with output.error set, if that fails.
bool write_output(OutputFile &output, std::string_view bytes);

// Hands what write_output has gathered to the system; finish_output does
// so first.
bool flush_output(OutputFile &output);

// Makes the output whole: syncs it, renames the temporary over its target
// and syncs the folder, checking once more that the target is not a kept
// file, and notes in identity the file it now is. On any failure the
// temporary is removed.
OutputStatus finish_output(OutputFile &output);

// Gives up the output: the temporary, if any, is removed and the target
// is left as it was.
void abandon_output(OutputFile &output);

// Abandons the output as the scope ends, however it ends (memory run out,
// say), so that no temporary is left behind; a finished output stays.
struct AbandonedUnlessFinished {
    OutputFile &output;

    explicit AbandonedUnlessFinished(OutputFile &unfinished) : output(unfinished) {}
    ~AbandonedUnlessFinished()
    {
        abandon_output(output);
    }
    AbandonedUnlessFinished(const AbandonedUnlessFinished &) = delete;
    AbandonedUnlessFinished &operator=(const AbandonedUnlessFinished &) = delete;
    AbandonedUnlessFinished(AbandonedUnlessFinished &&) = delete;
    AbandonedUnlessFinished &operator=(AbandonedUnlessFinished &&) = delete;
};

// Opens, writes and finishes in one call.
OutputStatus write_whole_file(const std::string &path, std::string_view bytes,
                              const OutputRules &rules, std::string &error);

#endif
