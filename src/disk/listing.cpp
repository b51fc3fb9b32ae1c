// The listing: the volume, each of the three pictures with the preview's
// verdict on it, MSDOS.SYS's Logo= setting, and a warning for each reason
// the startup picture will not show.
#include "disk/fat_files.h"
#include "disk/fat_names.h"
#include "disk/msdos_sys.h"
#include "disk/tasks.h"
#include "preview/check.h"
#include "text/wording.h"

namespace
{

struct Picture {
    const char *path;
    bool startup; // the startup picture, which has a start colour; the others are still
};

constexpr std::array<Picture, 3> pictures{
    {{"\\LOGO.SYS", true}, {"\\WINDOWS\\LOGOW.SYS", false}, {"\\WINDOWS\\LOGOS.SYS", false}}};

// The file at path, if it is there; a problem when the volume does not
// let it be read.
std::string read_named(const FatVolume &volume, const char *path, bool &present, std::string &bytes)
{
    FoundFile found;
    const DosPath dos = parse_dos_path(path);
    present = false;
    // A missing folder is a missing file; a damaged one is a problem.
    if (std::string problem = find_file(volume, dos.names, found); !problem.empty())
        return found.folder_missing ? "" : problem;
    if (!found.entry)
        return "";
    present = true;
    return read_file(volume, *found.entry, largest_picture_file + 1, bytes);
}

std::string without_prefix(const std::string &line, std::string_view prefix)
{
    return line.compare(0, prefix.size(), prefix) == 0 ? line.substr(prefix.size()) : line;
}

// The picture's line, and the warning when the startup picture cannot show.
std::string picture_report(const FatVolume &volume, const Picture &picture, ReportLines &warnings)
{
    const std::string shown = shown_path(volume.drive, parse_dos_path(picture.path).names);
    bool present = false;
    std::string bytes;
    if (const std::string problem = read_named(volume, picture.path, present, bytes);
        !problem.empty())
        return shown + ": cannot be read: " + problem;
    if (!present)
        return shown + ": not present";
    std::optional<std::uint8_t> start;
    std::string line = shown + ": " + std::to_string(bytes.size()) + " bytes, ";
    if (const auto reason = unshown_reason(shown, bytes, start)) {
        if (picture.startup)
            warnings.push_back("warning: the startup picture cannot show: " + *reason);
        return line + "not shown: " + *reason;
    }
    if (!picture.startup)
        return line + "shown, as a still picture";
    return line + "shown, start colour " + std::to_string(start.value_or(0));
}

std::string msdos_report(const FatVolume &volume, ReportLines &warnings)
{
    const std::string shown = volume.drive + "\\MSDOS.SYS";
    bool present = false;
    std::string text;
    if (const std::string problem = read_named(volume, "\\MSDOS.SYS", present, text);
        !problem.empty())
        return shown + ": cannot be read: " + problem;
    if (!present)
        return shown + ": not present";
    const std::optional<std::string> logo = logo_setting(text);
    if (!logo)
        return shown + ": no Logo= setting, so the logo shows";
    if (*logo == "0")
        warnings.push_back("warning: MSDOS.SYS says Logo=0, which hides the startup picture");
    return shown + ": Logo=" + shown_name(*logo);
}

} // namespace

std::optional<std::string> unshown_reason(const std::string &shown, std::string_view bytes,
                                          std::optional<std::uint8_t> &start)
{
    const StartupCheck check = check_picture(shown, bytes, std::nullopt);
    start = check.start;
    if (check.shown)
        return std::nullopt;
    return check.tail.empty() ? std::string("not a picture Windows shows")
                              : without_prefix(check.tail.front(), "problem: ");
}

DiskResult list_disk(const DiskRequest &request)
{
    OpenVolume open;
    if (DiskResult result = open_volume(request, ImageAccess::read, open);
        result.status != DiskStatus::done)
        return result;
    DiskResult result;
    result.lines = volume_lines(request, open);
    ReportLines warnings;
    if (open.held_elsewhere)
        warnings.push_back(std::string(held_elsewhere_warning));
    for (const Picture &picture : pictures)
        result.lines.push_back(picture_report(open.volume, picture, warnings));
    result.lines.push_back(msdos_report(open.volume, warnings));
    result.lines.insert(result.lines.end(), warnings.begin(), warnings.end());
    // A listing the image could not wholly give is not one to trust.
    if (open.disk.read_failed) {
        result.status = DiskStatus::failed;
        result.problem = image_problem(request, DiskStatus::failed,
                                       "a read of it failed; the listing is not whole")
                             .problem;
    }
    return result;
}
