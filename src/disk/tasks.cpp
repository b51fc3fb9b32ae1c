// get, put and colour: open, find, plan and check, then write and sync.
#include "disk/tasks.h"

#include "disk/fat_files.h"
#include "disk/fat_names.h"
#include "disk/fat_write.h"
#include "picture/bitmap_layout.h"

#include <array>

namespace
{

// Parses name into path before the image is opened, so a badly formed name never touches the
// image; a parse problem becomes a refused result, and the empty result is what the callers take
// as leave to go on.
DiskResult parsed_path(const DiskRequest &request, std::string_view name, DosPath &path)
{
    path = parse_dos_path(name);
    if (!path.problem.empty())
        return image_problem(request, DiskStatus::refused, path.problem);
    return {};
}

// The path's drive letter against the volume chosen: C: is C:, and
// another letter names the partition chosen with -p, and reports use it.
DiskResult on_drive(const DiskRequest &request, const DosPath &path, OpenVolume &open)
{
    // No drive letter in the path: the volume keeps the name it was opened under.
    if (path.drive == 0)
        return {};
    // For example, a drive of 'D' gives "D:".
    const std::string given = std::string(1, path.drive) + ":";
    const bool is_c = open.volume.drive == "C:";
    if (is_c && path.drive != 'C')
        return image_problem(request, DiskStatus::refused,
                             given + " is not the volume used, C:; choose its partition with -p");
    if (!is_c && path.drive == 'C')
        return image_problem(request, DiskStatus::refused,
                             "C: is not partition " + std::to_string(request.partition) +
                                 ", the volume used; leave out the drive letter");
    // From here on the given letter is the volume's name, so every later shown_path and
    // volume_lines report uses it, such as D:\LOGO.SYS for partition 2 named as D:.
    open.volume.drive = given;
    return {};
}

// What a write that failed part way left, and what to do.
std::string partly_written(const std::string &shown)
{
    // Appended to a failure message; shown is the file as the report names it, such as
    // C:\LOGO.SYS.
    return "; the image may be partly written, and " + shown + " damaged: put it again";
}

// Writes bytes over the file, planned and checked first.
DiskResult write_file(const DiskRequest &request, OpenVolume &open, const DosPath &path,
                      std::string_view bytes)
{
    // Nothing is written until find_file and plan_write have both succeeded; found.entry stays
    // empty when the file is absent, which is the case reported below as a new file.
    FoundFile found;
    WritePlan plan;
    std::string problem = find_file(open.volume, path.names, found);
    if (problem.empty())
        problem = plan_write(open.volume, found, path.names, bytes.size(), plan);
    if (!problem.empty())
        return image_problem(request, problem_status(open), problem);
    // A failure inside carry_out is always reported as failed, with the advice to put the file
    // again, whatever problem_status would have chosen.
    if (std::string failure = carry_out(open.volume, found, path.names, bytes, plan);
        !failure.empty())
        return image_problem(request, DiskStatus::failed,
                             failure + partly_written(shown_path(open.volume.drive, path.names)));
    DiskResult result;
    // Built after on_drive may have renamed the volume, so the report uses the letter the user
    // gave.
    const std::string shown = shown_path(open.volume.drive, path.names);
    result.lines = volume_lines(request, open);
    result.lines.push_back("wrote " + shown + ", " + std::to_string(bytes.size()) + " bytes" +
                           (found.entry ? "" : ", a new file"));
    // start is only an out parameter of unshown_reason here; its value is not used further.
    std::optional<std::uint8_t> start;
    // The check goes by the short name alone, so a LOGO.SYS in any directory is checked too.
    if (picture_name_of(shown_short_name(path.names.back())))
        if (const auto reason = unshown_reason(shown, bytes, start))
            result.lines.push_back("warning: Windows cannot show " + shown + ": " + *reason);
    // The last sync failing leaves the same doubt as a write failing.
    result = finish_writing(request, open, result);
    // Only a failed finish gets the advice; any other status passes through as finish_writing set
    // it.
    if (result.status == DiskStatus::failed)
        result.problem += partly_written(shown);
    return result;
}

} // namespace

// Parse, open read-only, match the drive, find, then read: each step returns its result at once
// when it is not done, and bytes is filled only by the last.
DiskResult get_from_disk(const DiskRequest &request, std::string_view name, std::string &bytes)
{
    DosPath path;
    OpenVolume open;
    if (DiskResult result = parsed_path(request, name, path); result.status != DiskStatus::done)
        return result;
    if (DiskResult result = open_volume(request, ImageAccess::read, open);
        result.status != DiskStatus::done)
        return result;
    if (DiskResult result = on_drive(request, path, open); result.status != DiskStatus::done)
        return result;
    FoundFile found;
    std::string problem = find_file(open.volume, path.names, found);
    // find_file can succeed and still find nothing; that empty entry means the file does not
    // exist.
    if (problem.empty() && !found.entry)
        problem = "there is no " + shown_path(open.volume.drive, path.names);
    // The size is checked before reading, so an oversized file is refused without reading any of
    // it.
    if (problem.empty() && found.entry->size > largest_copied_file)
        problem = shown_path(open.volume.drive, path.names) + " is larger than huespin-disk copies";
    if (problem.empty())
        problem = read_file(open.volume, *found.entry, largest_copied_file, bytes);
    if (!problem.empty())
        return image_problem(request, problem_status(open), problem);
    DiskResult result;
    // On success the lines hold at most the lock warning; the file's content goes only into bytes.
    if (open.held_elsewhere)
        result.lines.push_back(std::string(held_elsewhere_warning));
    return result;
}

// The same steps as get_from_disk, but the image is opened for writing and write_file does the
// rest.
DiskResult put_on_disk(const DiskRequest &request, std::string_view name, std::string_view bytes)
{
    DosPath path;
    OpenVolume open;
    if (DiskResult result = parsed_path(request, name, path); result.status != DiskStatus::done)
        return result;
    if (DiskResult result = open_volume(request, ImageAccess::read_write, open);
        result.status != DiskStatus::done)
        return result;
    if (DiskResult result = on_drive(request, path, open); result.status != DiskStatus::done)
        return result;
    return write_file(request, open, path, bytes);
}

// The path is fixed and has no drive letter, so on_drive would change nothing and the volume keeps
// its own name in the report.
DiskResult colour_on_disk(const DiskRequest &request, std::uint8_t colour)
{
    DosPath path;
    OpenVolume open;
    if (DiskResult result = parsed_path(request, "\\LOGO.SYS", path);
        result.status != DiskStatus::done)
        return result;
    if (DiskResult result = open_volume(request, ImageAccess::read_write, open);
        result.status != DiskStatus::done)
        return result;
    FoundFile found;
    std::string problem = find_file(open.volume, path.names, found);
    if (problem.empty() && !found.entry)
        problem = "there is no " + shown_path(open.volume.drive, path.names);
    if (!problem.empty())
        return image_problem(request, problem_status(open), problem);
    // Reading the file whole checks its chain before any byte is written.
    std::string bytes;
    if (problem = read_file(open.volume, *found.entry, largest_copied_file, bytes);
        !problem.empty())
        return image_problem(request, problem_status(open), problem);
    // huespin grows a file shorter than the byte to just past it; here that
    // is a write of the whole file.
    if (bytes.size() <= colour_index_offset) {
        // With the offset at 50, a 20-byte file becomes 51 bytes: bytes 20 to 49 zeros, byte 50
        // the colour.
        bytes.resize(colour_index_offset + 1, '\0');
        bytes[colour_index_offset] = static_cast<char>(colour);
        return write_file(request, open, path, bytes);
    }
    // A long enough file keeps its size and chain; only the one byte at that position in the file
    // is overwritten in place, at the disk offset file_byte_offset gives for it.
    const std::uint64_t at = file_byte_offset(open.volume, *found.entry, colour_index_offset);
    const std::array<char, 1> byte{static_cast<char>(colour)};
    std::string error;
    // The offset is on the disk inside the image, so for a VHD or VDI it is not a byte of the
    // image file, as the report below says.
    if (!write_disk(open.disk, at, byte.data(), byte.size(), error))
        return image_problem(request, DiskStatus::failed, "cannot write it: " + error);
    DiskResult result;
    result.lines = volume_lines(request, open);
    result.lines.push_back(
        "wrote " + shown_path(open.volume.drive, path.names) + "'s start colour, " +
        std::to_string(colour) + ", at byte " + std::to_string(at) +
        (open.disk.format == ImageFormat::raw ? " of the image" : " of the disk inside the image"));
    return finish_writing(request, open, result);
}

std::string dos_file_name(std::string_view name)
{
    // The last name of the parsed path, shown as DOS shows it; a path that does not parse gives
    // the empty string.
    const DosPath path = parse_dos_path(name);
    return path.problem.empty() ? shown_short_name(path.names.back()) : std::string();
}

std::optional<std::string> picture_name_of(std::string_view path)
{
    // Everything up to the last slash or backslash is dropped, so host paths and DOS paths both
    // work.
    const std::size_t slash = path.find_last_of("/\\");
    const std::string_view base = slash == std::string_view::npos ? path : path.substr(slash + 1);
    const std::string name = short_name(base);
    // short_name gives the padded eleven-character form, eight for the name and three for the
    // extension, so "logos.sys" compares as "LOGOS   SYS".
    if (name == "LOGO    SYS" || name == "LOGOW   SYS" || name == "LOGOS   SYS")
        return shown_short_name(name);
    return std::nullopt;
}
