// Opening an image's volume, and ending a write to it.
#include "disk/open_volume.h"

#include "disk/fat.h"
#include "disk/fat_check.h"
#include "text/wording.h"

DiskResult image_problem(const DiskRequest &request, DiskStatus status, const std::string &problem)
{
    DiskResult result;
    result.status = status;
    result.problem = shown_name(request.image) + ": " + problem;
    return result;
}

namespace
{

// Whether the volume chosen is the one DOS calls C:.
bool is_drive_c(const Disk &disk, const VolumeChoice &choice)
{
    // Partition 0 asks choose_volume for C:. The choice matches when it starts at the same byte;
    // if no C: can be chosen, the answer is no.
    VolumeChoice drive_c;
    return choose_volume(disk, 0, drive_c).empty() && drive_c.first == choice.first;
}

} // namespace

DiskResult open_volume(const DiskRequest &request, ImageAccess access, OpenVolume &open)
{
    std::string error;
    // A locked or failed open ends the run before any disk is read.
    switch (open_image(request.image, access, open.file, error)) {
    case ImageOpen::ok:
        break;
    case ImageOpen::failed:
        return image_problem(request, DiskStatus::failed,
                             std::string("cannot open it") +
                                 (access == ImageAccess::read_write ? " to write: " : ": ") +
                                 error);
    case ImageOpen::locked:
        return image_problem(request, DiskStatus::refused,
                             "another program holds a lock on it; shut the virtual machine "
                             "down first");
    case ImageOpen::not_a_file:
        return image_problem(request, DiskStatus::refused, "not a regular file");
    }
    // A reader takes no lock, but tells when a running machine may be
    // changing what it reads.
    open.held_elsewhere = access == ImageAccess::read && image_held_elsewhere(open.file);
    std::string problem;
    // Each step runs only while no problem has been found: disk, volume, FAT, then the write
    // check.
    open.disk = open_disk(open.file, request.image, problem);
    if (problem.empty())
        problem = choose_volume(open.disk, request.partition, open.choice);
    if (problem.empty())
        problem = open_fat_volume(open.disk, open.choice.first, open.choice.size, open.volume);
    if (problem.empty() && !is_drive_c(open.disk, open.choice))
        open.volume.drive.clear();
    // Only a write needs the volume checked first.
    if (problem.empty() && access == ImageAccess::read_write)
        problem = check_volume(open.volume);
    if (!problem.empty())
        return image_problem(request, problem_status(open), problem);
    return {};
}

DiskStatus problem_status(const OpenVolume &open)
{
    return open.disk.read_failed ? DiskStatus::failed : DiskStatus::refused;
}

ReportLines volume_lines(const DiskRequest &request, const OpenVolume &open)
{
    // Number 0 means the volume takes the whole image, with no partition used.
    const std::string where = open.choice.number == 0
                                  ? std::string("the whole image")
                                  : "partition " + std::to_string(open.choice.number);
    return {"image: " + shown_name(request.image) + ", " + container_name(open.disk) + ", " +
                std::to_string(open.disk.size) + " bytes",
            "volume: " + where + ", " + fat_name(open.volume.geometry.type) + ", " +
                std::to_string(open.choice.size) + " bytes from byte " +
                std::to_string(open.choice.first)};
}

DiskResult finish_writing(const DiskRequest &request, OpenVolume &open, DiskResult result)
{
    std::string error;
    // Close is not tried when sync fails. On success the caller's result comes back unchanged.
    if (!sync_image(open.file, error) || !close_image(open.file, error))
        return image_problem(request, DiskStatus::failed, "cannot write it: " + error);
    return result;
}
