// The whole volume checked before anything is written to it: every
// folder and every file's chain walked once, so that a cluster one file
// or folder holds is never written as another's, and the FAT copies
// compared, so that writing one copy over the others loses nothing.
#ifndef HUESPIN_DISK_FAT_CHECK_H
#define HUESPIN_DISK_FAT_CHECK_H

#include "disk/fat.h"

#include <string>

// Why the volume is not safe to write, or empty: chains that cross or
// do not match their files' sizes, a damaged folder, FAT copies that
// differ.
std::string check_volume(const FatVolume &volume);

#endif
