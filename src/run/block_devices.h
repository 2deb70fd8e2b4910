// Where block devices keep their bytes, so that a run can tell when the
// output it writes on one device is read back through another, or through
// the file behind a loop device.
#ifndef DENSESCALE_RUN_BLOCK_DEVICES_H_
#define DENSESCALE_RUN_BLOCK_DEVICES_H_

#include <sys/types.h>

// Whether block devices `a` and `b`, by device number (st_rdev), share any
// byte: one device under two nodes, a partition and the disk that holds it,
// two partitions of one disk whose sectors overlap, a device stacked on
// others (device-mapper, md: the devices under its `slaves` in sysfs) and
// any device beneath it, or two loop devices over one file. Two partitions
// side by side share nothing. The system's sysfs tells which disk a
// partition belongs to, where it lies, what a device is stacked on and
// which file a loop device reads; without it only one device number is
// known to be one device.
bool block_devices_overlap(dev_t a, dev_t b);

// Whether block device `device` keeps bytes in the file `file_dev`,
// `file_ino` (st_dev, st_ino): it, or a device beneath it, is a loop device
// over that file, as the loop driver names it in sysfs.
bool block_device_holds_file(dev_t device, dev_t file_dev, ino_t file_ino);

#endif  // DENSESCALE_RUN_BLOCK_DEVICES_H_
