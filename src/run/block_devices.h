// Where block devices lie on their disks, so that a run can tell when the
// output it writes on one device is read back through another.
#ifndef DENSESCALE_RUN_BLOCK_DEVICES_H_
#define DENSESCALE_RUN_BLOCK_DEVICES_H_

#include <sys/types.h>

// Whether block devices `a` and `b`, by device number (st_rdev), share any
// byte: one device under two nodes, a partition and the disk that holds it,
// or two partitions of one disk whose sectors overlap. Two partitions side
// by side share nothing. The system's sysfs tells which disk a partition
// belongs to and where it lies; without it only one device number is known
// to be one device.
bool block_devices_overlap(dev_t a, dev_t b);

#endif  // DENSESCALE_RUN_BLOCK_DEVICES_H_
