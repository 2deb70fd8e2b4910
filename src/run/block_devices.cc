#include "run/block_devices.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/loop.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <span>
#include <string_view>

#include "run/open_files.h"

namespace densescale {

// Everything here works in fixed storage: it runs before the run's first
// read, and a run allocates nothing.
namespace {

// Bytes [first, end) of a whole disk, or of a regular file (`ino` not 0).
struct extent {
  dev_t dev;  // the disk, or the file's st_dev
  ino_t ino;  // the file's st_ino, or 0 for a disk
  uint64_t first;
  uint64_t end;
};

// Where a block device keeps its bytes, at the bottom of its stack: the
// extents of whole disks and of the files behind loop devices that it
// maps onto. Past its room, or deeper than max_depth, a stack counts as
// sharing bytes with anything; where sysfs or the loop driver cannot be
// read, what it shares is unknown.
struct storage {
  static constexpr int room = 64;
  static constexpr int max_depth = 8;
  extent extents[room];
  int count = 0;
  bool overflow = false;  // past room or max_depth
  int error = 0;          // the errno of the first read that failed, or 0
};

// a + b, or UINT64_MAX where that does not fit.
uint64_t add_saturating(uint64_t a, uint64_t b) { return a > UINT64_MAX - b ? UINT64_MAX : a + b; }

// Notes in `into` that its storage is not all known, for `error`.
void fail(storage& into, int error) {
  if (into.error == 0) into.error = error != 0 ? error : EIO;
}

// Adds `e` to `into`, or notes that it is past its room.
void add_extent(storage& into, const extent& e) {
  if (into.count == storage::room)
    into.overflow = true;
  else
    into.extents[into.count++] = e;
}

// Reads the value of sysfs attribute `leaf` of the directory `dir`, as
// sysfs holds one: its text, in `text`, but for the newline that ends it,
// in `line`. 0, ENOENT where there is no such attribute, or the errno of
// the failure. A value too long for `text` is cut.
template <size_t room>
int read_value(int dir, const char* leaf, char (&text)[room], std::string_view& line) {
  owned_fd file;
  file.fd = ::openat(dir, leaf, O_RDONLY | O_CLOEXEC);
  if (file.fd < 0) return errno;
  ssize_t n;
  do n = ::read(file.fd, text, room);
  while (n < 0 && errno == EINTR);
  if (n < 0) return errno;
  line = std::string_view(text, static_cast<size_t>(n));
  if (line.ends_with('\n')) line.remove_suffix(1);
  return 0;
}

// Reads the decimal number that makes up all of `text`.
template <typename number>
bool parse_whole(std::string_view text, number& value) {
  const char* end = text.data() + text.size();
  auto [at, error] = std::from_chars(text.data(), end, value);
  return error == std::errc() && at == end && !text.empty();
}

// Reads a device number written "MAJOR:MINOR", as sysfs writes it.
bool parse_device(std::string_view text, dev_t& device) {
  unsigned int major_number, minor_number;
  size_t colon = text.find(':');
  if (colon == std::string_view::npos || !parse_whole(text.substr(0, colon), major_number) ||
      !parse_whole(text.substr(colon + 1), minor_number))
    return false;
  device = makedev(major_number, minor_number);
  return true;
}

// Reads attribute `leaf` of `dir` as a number (a device number with
// `parse_device`): 0, or the errno of the failure, EINVAL for a text that
// is none.
template <typename value_type, typename parser>
int read_parsed(int dir, const char* leaf, value_type& value, parser parse) {
  char text[64];
  std::string_view line;
  if (int error = read_value(dir, leaf, text, line)) return error;
  return parse(line, value) ? 0 : EINVAL;
}

int read_number(int dir, const char* leaf, uint64_t& value) {
  return read_parsed(dir, leaf, value, parse_whole<uint64_t>);
}

int read_device(int dir, const char* leaf, dev_t& device) {
  return read_parsed(dir, leaf, device, parse_device);
}

// What sysfs tells of a block device.
struct device_facts {
  enum class kind { disk, partition, loop, stacked } is = kind::disk;
  dev_t disk = 0;               // a partition's disk
  uint64_t start = 0;           // where on it the partition starts, in sectors
  uint64_t size = 0;            // and its size
  char name[64] = "";           // a loop device's name in /dev
  int slave_count = 0;          // what a stacked device is stacked on, or -1
  dev_t slaves[storage::room];  // past room
};

// The devices that the device of sysfs directory `dir` is stacked on, as
// its `slaves` directory lists them, into `facts`: 0, or the errno of the
// failure.
int list_slaves(int dir, device_facts& facts) {
  // Static, as the list is long: it is done with before add_bytes recurses.
  alignas(dirent64) static char entries[4096];
  owned_fd slaves;
  slaves.fd = ::openat(dir, "slaves", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (slaves.fd < 0) return errno == ENOENT ? 0 : errno;
  int& count = facts.slave_count;
  for (ssize_t n; count >= 0 && (n = ::getdents64(slaves.fd, entries, sizeof entries)) != 0;) {
    if (n < 0) return errno;
    for (ssize_t at = 0; count >= 0 && at < n;) {
      const auto* entry = reinterpret_cast<const dirent64*>(entries + at);
      at += entry->d_reclen;
      if (entry->d_name[0] == '.') continue;
      if (count == storage::room) {
        count = -1;
        break;
      }
      char leaf[sizeof entry->d_name + 8];
      std::snprintf(leaf, sizeof leaf, "%s/dev", entry->d_name);
      if (int error = read_device(slaves.fd, leaf, facts.slaves[count])) return error;
      ++count;
    }
  }
  return 0;
}

// A loop device's name, as its `uevent` in sysfs gives it (DEVNAME=).
int read_device_name(int dir, device_facts& facts) {
  char text[512];
  std::string_view lines;
  if (int error = read_value(dir, "uevent", text, lines)) return error;
  constexpr std::string_view key = "DEVNAME=";
  size_t at = lines.starts_with(key) ? 0 : lines.find("\nDEVNAME=");
  if (at == std::string_view::npos) return EINVAL;
  std::string_view name = lines.substr(at + (at == 0 ? key.size() : key.size() + 1));
  name = name.substr(0, name.find('\n'));
  if (name.empty() || name.size() >= sizeof facts.name) return EINVAL;
  std::memcpy(facts.name, name.data(), name.size());
  facts.name[name.size()] = '\0';
  return 0;
}

// What sysfs, /sys/dev/block/MAJOR:MINOR, tells of `device`, into `facts`:
// 0, or the errno of the failure. A loop device's name is read only where
// `need_name`.
int read_facts(dev_t device, bool need_name, device_facts& facts) {
  char path[64];
  std::snprintf(path, sizeof path, "/sys/dev/block/%u:%u", major(device), minor(device));
  owned_fd dir;
  dir.fd = ::open(path, O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (dir.fd < 0) return errno;
  uint64_t number;
  if (int error = read_number(dir.fd, "partition", number); error != ENOENT) {
    facts.is = device_facts::kind::partition;
    if (error == 0) error = read_number(dir.fd, "start", facts.start);
    if (error == 0) error = read_number(dir.fd, "size", facts.size);
    if (error == 0) error = read_device(dir.fd, "../dev", facts.disk);
    return error;
  }
  struct stat info;
  if (::fstatat(dir.fd, "loop", &info, 0) == 0) {
    facts.is = device_facts::kind::loop;
    return need_name ? read_device_name(dir.fd, facts) : 0;
  }
  if (errno != ENOENT) return errno;
  if (int error = list_slaves(dir.fd, facts)) return error;
  if (facts.slave_count != 0) facts.is = device_facts::kind::stacked;
  return 0;
}

// The loop driver's status of the loop device `device`: asked on `fd`, a
// descriptor open on it or on a partition of it, or, where `fd` is -1, on
// its node /dev/`name`, once that is known to be the device. 0, or the
// errno of the failure: ENXIO for a loop device bound to no file.
int loop_status(dev_t device, int fd, const char* name, loop_info64& status) {
  owned_fd node;
  if (fd < 0) {
    char path[80];
    std::snprintf(path, sizeof path, "/dev/%s", name);
    node.fd = ::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    struct stat info;
    if (node.fd < 0 || ::fstat(node.fd, &info) != 0) return errno;
    if (!S_ISBLK(info.st_mode) || info.st_rdev != device) return ENODEV;
    fd = node.fd;
  }
  return ::ioctl(fd, LOOP_GET_STATUS64, &status) == 0 ? 0 : errno;
}

void add_bytes(dev_t device, int fd, uint64_t first, uint64_t end, int depth, storage& into);

// Adds bytes [first, end) of the loop device `device` (see loop_status),
// as bytes of the file behind it, as the loop driver tells it: by device
// and inode, or by device number, never by a name. Within the file they
// start at the device's offset, and end at its size limit, if it has one.
void add_loop_bytes(dev_t device, int fd, const char* name, uint64_t first, uint64_t end, int depth,
                    storage& into) {
  loop_info64 status;
  const int error = loop_status(device, fd, name, status);
  if (error == ENXIO) return add_extent(into, {device, 0, first, end});
  if (error != 0) return fail(into, error);
  const uint64_t limit =
      status.lo_sizelimit == 0 ? UINT64_MAX : add_saturating(status.lo_offset, status.lo_sizelimit);
  first = std::min(add_saturating(first, status.lo_offset), limit);
  end = std::min(add_saturating(end, status.lo_offset), limit);
  // Only a device file has a device number of its own.
  if (status.lo_rdevice != 0)
    add_bytes(static_cast<dev_t>(status.lo_rdevice), -1, first, end, depth + 1, into);
  else
    add_extent(into, {static_cast<dev_t>(status.lo_device), static_cast<ino_t>(status.lo_inode),
                      first, end});
}

// Adds bytes [first, end) of `device`, open on `fd` (or on a partition of
// it), or -1, as bytes of what it keeps them in: its disk, when it is a
// partition; the file behind it, when it is a loop device; the devices it
// is stacked on, whole, as where on them its bytes lie is not told; or
// else itself.
void add_bytes(dev_t device, int fd, uint64_t first, uint64_t end, int depth, storage& into) {
  if (depth > storage::max_depth) {
    into.overflow = true;
    return;
  }
  device_facts facts;
  if (int error = read_facts(device, fd < 0, facts)) return fail(into, error);
  switch (facts.is) {
    case device_facts::kind::partition: {
      constexpr uint64_t sector = 512;
      const uint64_t base = facts.start * sector;
      const uint64_t limit = add_saturating(base, facts.size * sector);
      const uint64_t end_on_disk = std::min(add_saturating(base, end), limit);
      return add_bytes(facts.disk, fd, add_saturating(base, first), end_on_disk, depth + 1, into);
    }
    case device_facts::kind::loop:
      return add_loop_bytes(device, fd, facts.name, first, end, depth, into);
    case device_facts::kind::stacked:
      if (facts.slave_count < 0) {
        into.overflow = true;
        return;
      }
      for (int i = 0; i < facts.slave_count; ++i)
        add_bytes(facts.slaves[i], -1, 0, UINT64_MAX, depth + 1, into);
      return;
    case device_facts::kind::disk: return add_extent(into, {device, 0, first, end});
  }
}

// Whether extents `a` and `b` share a byte.
bool overlap(const extent& a, const extent& b) {
  return a.dev == b.dev && a.ino == b.ino && a.first < b.end && b.first < a.end;
}

// Where the file `f` keeps its bytes: a block device, where its stack
// keeps them; a regular file, in all of its own; anything else, in none
// that a block device could hold.
void find_storage(const open_file& f, storage& into) {
  if (S_ISBLK(f.info.st_mode))
    add_bytes(f.info.st_rdev, f.fd, 0, UINT64_MAX, 0, into);
  else if (S_ISREG(f.info.st_mode))
    add_extent(into, {f.info.st_dev, f.info.st_ino, 0, UINT64_MAX});
}

// What storages `x` and `y` share: a byte, or nothing, or what is unknown.
sharing compare(const storage& x, const storage& y) {
  for (const extent& e : std::span(x.extents, x.count))
    for (const extent& f : std::span(y.extents, y.count))
      if (overlap(e, f)) return {sharing::answer::shared};
  if (x.error != 0 || y.error != 0)
    return {sharing::answer::unknown, x.error != 0 ? x.error : y.error};
  if (x.overflow || y.overflow) return {sharing::answer::shared};
  return {};
}

// Whether a block device can keep bytes in the file `info`, or it in one:
// a regular file or a block device.
bool holds_bytes(const struct stat& info) { return S_ISBLK(info.st_mode) || S_ISREG(info.st_mode); }

// Whether another opener than this descriptor holds its regular file, as
// the loop driver holds the file behind a loop device: the kernel gives a
// write lease only to the file's one opener. Where no lease can be taken
// at all, another opener may be there. A lease's break would be told by
// SIGIO, whose default action ends the process: SIGURG, which no one
// catches here and whose default is to ignore it, tells it instead.
bool held_elsewhere(int fd) {
  if (::fcntl(fd, F_SETSIG, SIGURG) != 0) return true;
  const bool alone = ::fcntl(fd, F_SETLEASE, F_WRLCK) == 0;
  if (alone) ::fcntl(fd, F_SETLEASE, F_UNLCK);
  return !alone;
}

}  // namespace

sharing files_share_bytes(const open_file& a, const open_file& b) {
  if (a.info.st_dev == b.info.st_dev && a.info.st_ino == b.info.st_ino)
    return {sharing::answer::shared};
  const bool a_block = S_ISBLK(a.info.st_mode), b_block = S_ISBLK(b.info.st_mode);
  if (a_block && b_block && a.info.st_rdev == b.info.st_rdev) return {sharing::answer::shared};
  // Only a block device keeps bytes elsewhere.
  if (!(a_block || b_block) || !holds_bytes(a.info) || !holds_bytes(b.info)) return {};
  storage x, y;
  find_storage(a, x);
  find_storage(b, y);
  return compare(x, y);
}

sharing writer_reaches_input(const open_file& writer, const open_file& input) {
  if (sharing s = files_share_bytes(writer, input); !s.none()) return s;
  // A file system with no block device beneath it, such as tmpfs, has a
  // device number of major 0.
  if (!holds_bytes(writer.info) || major(input.info.st_dev) == 0) return {};
  if (S_ISREG(writer.info.st_mode) && !held_elsewhere(writer.fd)) return {};
  storage x, y;
  find_storage(writer, x);
  add_bytes(input.info.st_dev, -1, 0, UINT64_MAX, 0, y);
  return compare(x, y);
}

}  // namespace densescale
