// Where block devices keep their bytes, so that a run can tell when the
// output it writes on one device is read back through another, or through
// the file behind a loop device, or is the storage under the file system
// that holds an input.
#ifndef DENSESCALE_RUN_BLOCK_DEVICES_H_
#define DENSESCALE_RUN_BLOCK_DEVICES_H_

#include <sys/stat.h>

namespace densescale {

// A file the run holds open: its descriptor and its stat.
struct open_file {
  int fd;
  struct stat info;
};

// What a look at the bytes of two files found.
struct sharing {
  enum class answer { none, shared, unknown };
  answer found = answer::none;
  int error = 0;  // for unknown: the errno of what could not be read

  bool none() const { return found == answer::none; }
};

// Whether files `a` and `b` share any byte, so that what is written to one
// can be read back from the other: one file under two names or nodes;
// block devices that share bytes (a partition and the disk that holds it,
// two partitions of one disk whose sectors overlap, a device stacked on
// others, device-mapper or md, the devices under its `slaves` in sysfs,
// and any device beneath it, two loop devices over one file); or a block
// device and a regular file that it keeps bytes in: a loop device, or a
// device above one, over that file. Two partitions side by side share
// nothing. The system's sysfs tells which disk a partition belongs to,
// where it lies, what a device is stacked on and which devices are loop
// devices; the loop driver itself, asked on the open device, tells the
// device and inode of the file behind one, never a name. Unknown, with the
// reason, where any of that cannot be read; shared where a stack is too
// deep or too wide to follow.
sharing files_share_bytes(const open_file& a, const open_file& b);

// Whether what `writer` writes reaches what `input` reads: they share a
// byte (files_share_bytes), or the writer is the storage under the file
// system that holds the input, a loop device's file or a disk beneath the
// device that the input's st_dev names. A regular file that no one else
// holds open, as the loop driver holds the file behind a loop device, is
// under no file system, and needs no look at sysfs.
sharing writer_reaches_input(const open_file& writer, const open_file& input);

}  // namespace densescale

#endif  // DENSESCALE_RUN_BLOCK_DEVICES_H_
