// Disk images for huespin-disk's tests, made by the tools a user has:
// mkfs.fat, sfdisk and mtools; and the checks made after each write with
// the same tools: fsck.fat -n clean, mtype and mdir reading back.
#ifndef HUESPIN_TESTS_SUPPORT_DISK_IMAGES_H
#define HUESPIN_TESTS_SUPPORT_DISK_IMAGES_H

#include "support/test_support.h"

#include <cstdint>
#include <string>
#include <vector>

// Whether the running test must stop for want of dosfstools, mtools or
// sfdisk, as lacking() counts it.
bool disk_tools_lacking();

// huespin-disk, and a run of it with args after the program name.
std::string disk_binary();
ChildRun run_disk(const std::vector<std::string> &args, const RunOptions &options = {});

// Runs a tool that must succeed; a failure fails the test, with its output.
void run_tool(const std::vector<std::string> &argv);

// Where a test's volume lies in its image.
struct VolumeSpan {
    std::uint64_t first = 0; // bytes
    std::uint64_t size = 0;
};

// A 1440 KiB FAT12 floppy, the whole image one volume.
VolumeSpan make_floppy(const std::string &image);

// An image of mib MiB with an MBR made by sfdisk from script, and a FAT
// volume of fat_bits (12, 16, 32) made by mkfs.fat in the span given,
// with extra mkfs.fat options.
VolumeSpan make_partitioned(const std::string &image, unsigned mib, const std::string &script,
                            VolumeSpan volume, unsigned fat_bits,
                            const std::vector<std::string> &options = {});

// mtools' name of the volume: "IMAGE@@OFFSET".
std::string mtools_image(const std::string &image, const VolumeSpan &volume);

// Copies file onto the volume as name (a path such as ::/WINDOWS/LOGO.SYS).
void mcopy_in(const std::string &image, const VolumeSpan &volume, const std::string &file,
              const std::string &name);

// The bytes of the file name on the volume, read by mtype.
std::string mtype(const std::string &image, const VolumeSpan &volume, const std::string &name);

// Whether fsck.fat -n finds the volume clean; if not, its report.
testing::AssertionResult fsck_clean(const std::string &image, const VolumeSpan &volume);

// An image's bytes, read at once.
std::string read_image(const std::string &path);

// The offsets at which two images of the same size differ.
std::vector<std::uint64_t> differing_offsets(const std::string &before, const std::string &after);

#endif
