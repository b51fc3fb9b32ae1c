// The steps every run of huespin-disk takes first: the image file opened
// (locked, to write), its disk, the volume chosen and its FAT read.
#ifndef HUESPIN_DISK_OPEN_VOLUME_H
#define HUESPIN_DISK_OPEN_VOLUME_H

#include "disk/disk.h"
#include "disk/fat.h"
#include "disk/volume.h"
#include "system/image_file.h"
#include "text/report_lines.h"

#include <memory>
#include <string>
#include <string_view>

// What a run of huespin-disk ends in, as its exit status.
enum class DiskStatus {
    done = 0,
    refused = 1, // the image, its volume or the request does not allow it; nothing written
    failed = 2,  // a file could not be read or written
};

struct DiskResult {
    DiskStatus status = DiskStatus::done;
    ReportLines lines;   // what was found, or written where
    std::string problem; // the one message of a run that did not end done
};

struct DiskRequest {
    std::string image;      // the image file's path
    unsigned partition = 0; // -p; 0 for C:
};

// Everything open; the members point at one another, so it stays where
// it is made.
struct OpenVolume {
    ImageFile file;
    Disk disk;
    VolumeChoice choice;
    FatVolume volume;
    bool held_elsewhere = false; // opened to read while another program holds a lock
};

// The warning of a read from an image another program holds a lock on.
constexpr std::string_view held_elsewhere_warning =
    "warning: another program holds a lock on the image, so its virtual machine may be "
    "running: what is read may be stale or half written";

// Opens the request's image and its volume; done, or why not.
DiskResult open_volume(const DiskRequest &request, ImageAccess access, OpenVolume &open);

// "image: NAME, FORMAT, N bytes" and "volume: ...", for the report.
ReportLines volume_lines(const DiskRequest &request, const OpenVolume &open);

// Syncs and closes an image written to; the result, failed if that fails.
DiskResult finish_writing(const DiskRequest &request, OpenVolume &open, DiskResult result);

// refused, or failed when a read of the image failed.
DiskStatus problem_status(const OpenVolume &open);

// A result that is not done, its problem about the image.
DiskResult image_problem(const DiskRequest &request, DiskStatus status, const std::string &problem);

#endif
