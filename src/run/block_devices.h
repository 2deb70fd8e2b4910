// Where block devices keep their bytes, so that a run can tell when the
// output it writes on one device is read back through another, or through
// the file behind a loop device.
#ifndef DENSESCALE_RUN_BLOCK_DEVICES_H_
#define DENSESCALE_RUN_BLOCK_DEVICES_H_

#include <sys/stat.h>

// Whether files `a` and `b` (their stat) share any byte, so that what is
// written to one can be read back from the other: one file under two
// names or nodes; block devices that share bytes (a partition and the disk
// that holds it, two partitions of one disk whose sectors overlap, a device
// stacked on others, device-mapper or md, the devices under its `slaves`
// in sysfs, and any device beneath it, two loop devices over one file); or
// a block device and a regular file that it keeps bytes in, a loop device,
// or a device above one, over that file, as the loop driver names it in
// sysfs. Two partitions side by side share nothing. The system's sysfs
// tells which disk a partition belongs to, where it lies, what a device is
// stacked on and which file a loop device reads; without it only one device
// number is known to be one device.
bool files_share_bytes(const struct stat& a, const struct stat& b);

#endif  // DENSESCALE_RUN_BLOCK_DEVICES_H_
