#include "run/block_devices.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <span>
#include <string_view>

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
// sharing bytes with anything.
struct storage {
  static constexpr int room = 64;
  static constexpr int max_depth = 8;
  extent extents[room];
  int count = 0;
  bool unknown = false;
};

// a + b, or UINT64_MAX where that does not fit.
uint64_t add_saturating(uint64_t a, uint64_t b) { return a > UINT64_MAX - b ? UINT64_MAX : a + b; }

// The sysfs directory of `device`, /sys/dev/block/MAJOR:MINOR, then `leaf`.
void sysfs_path(dev_t device, const char* leaf, char (&path)[96]) {
  std::snprintf(path, sizeof path, "/sys/dev/block/%u:%u%s", major(device), minor(device), leaf);
}

// The value in the file at `path`, as sysfs holds one: its text, in
// `text`, but for the newline that ends it; "" when it cannot be read. A
// value too long for `text` is cut.
std::string_view read_line(const char* path, char* text, size_t room) {
  int fd = ::open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return {};
  ssize_t n = ::read(fd, text, room);
  ::close(fd);
  std::string_view line(text, n > 0 ? static_cast<size_t>(n) : 0);
  if (line.ends_with('\n')) line.remove_suffix(1);
  return line;
}

// A value of sysfs, read from `device`'s directory then `leaf`.
std::string_view read_value(dev_t device, const char* leaf, char (&text)[64]) {
  char path[96];
  sysfs_path(device, leaf, path);
  return read_line(path, text, sizeof text);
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

void add_bytes(dev_t device, uint64_t first, uint64_t end, int depth, storage& into);

// Adds bytes [first, end) of the partition `device`, if it is one, as bytes
// of its disk (the directory above its own in sysfs); false if it is none.
bool add_partition_bytes(dev_t device, uint64_t first, uint64_t end, int depth, storage& into) {
  char number_text[64], start_text[64], size_text[64], disk_text[64];
  uint64_t number, start, size;
  dev_t disk;
  if (!parse_whole(read_value(device, "/partition", number_text), number) ||
      !parse_whole(read_value(device, "/start", start_text), start) ||
      !parse_whole(read_value(device, "/size", size_text), size) ||
      !parse_device(read_value(device, "/../dev", disk_text), disk))
    return false;
  constexpr uint64_t sector = 512;
  const uint64_t base = start * sector;
  const uint64_t limit = add_saturating(base, size * sector);
  const uint64_t end_on_disk = std::min(add_saturating(base, end), limit);
  add_bytes(disk, add_saturating(base, first), end_on_disk, depth + 1, into);
  return true;
}

// Adds bytes [first, end) of the loop device `device`, if it is one, as
// bytes of the file behind it, as the loop driver names it in sysfs: a
// regular file, or a block device; false if it is none. A file deleted
// since, " (deleted)", is one that no input can name.
bool add_loop_bytes(dev_t device, uint64_t first, uint64_t end, int depth, storage& into) {
  // Static, as the name is long: it is done with before any call that
  // could come back here.
  static char name[PATH_MAX + 16];
  char path[96], offset_text[64];
  sysfs_path(device, "/loop/backing_file", path);
  std::string_view file = read_line(path, name, sizeof name - 1);
  if (file.empty()) return false;
  name[file.size()] = '\0';
  uint64_t offset = 0;
  if (!parse_whole(read_value(device, "/loop/offset", offset_text), offset)) offset = 0;
  struct stat info;
  if (::stat(name, &info) != 0) return true;
  first = add_saturating(first, offset);
  end = add_saturating(end, offset);
  if (S_ISBLK(info.st_mode)) {
    add_bytes(info.st_rdev, first, end, depth + 1, into);
  } else if (into.count == storage::room) {
    into.unknown = true;
  } else {
    into.extents[into.count++] = {info.st_dev, info.st_ino, first, end};
  }
  return true;
}

// The devices that `disk` is stacked on, as its `slaves` directory in
// sysfs lists them, in `slaves`: how many there are, or -1 when there are
// more than `room`.
int list_slaves(dev_t disk, dev_t* slaves, int room) {
  // Static, as the list is long: it is done with before add_slave_bytes recurses.
  alignas(dirent64) static char entries[4096];
  char path[96];
  sysfs_path(disk, "/slaves", path);
  int dir = ::open(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) return 0;
  int count = 0;
  for (ssize_t n; count >= 0 && (n = ::getdents64(dir, entries, sizeof entries)) > 0;) {
    for (ssize_t at = 0; count >= 0 && at < n;) {
      const auto* entry = reinterpret_cast<const dirent64*>(entries + at);
      at += entry->d_reclen;
      char dev_path[sizeof path + sizeof entry->d_name + 8], text[64];
      if (entry->d_name[0] == '.') continue;
      std::snprintf(dev_path, sizeof dev_path, "%s/%s/dev", path, entry->d_name);
      if (count == room)
        count = -1;
      else if (parse_device(read_line(dev_path, text, sizeof text), slaves[count]))
        ++count;
    }
  }
  ::close(dir);
  return count;
}

// Adds the devices that `device` is stacked on, if any, whole: where on
// them its bytes lie is not told. False if it is stacked on none.
bool add_slave_bytes(dev_t device, int depth, storage& into) {
  dev_t slaves[storage::room];
  const int count = list_slaves(device, slaves, storage::room);
  if (count < 0) into.unknown = true;
  for (int i = 0; i < count; ++i) add_bytes(slaves[i], 0, UINT64_MAX, depth + 1, into);
  return count != 0;
}

// Adds bytes [first, end) of `device`, as bytes of what it keeps them in:
// its disk, when it is a partition; the file behind it, when it is a loop
// device; the devices it is stacked on; or else itself.
void add_bytes(dev_t device, uint64_t first, uint64_t end, int depth, storage& into) {
  if (depth > storage::max_depth) {
    into.unknown = true;
    return;
  }
  if (add_partition_bytes(device, first, end, depth, into) ||
      add_loop_bytes(device, first, end, depth, into) || add_slave_bytes(device, depth, into))
    return;
  if (into.count == storage::room) {
    into.unknown = true;
    return;
  }
  into.extents[into.count++] = {device, 0, first, end};
}

// Whether extents `a` and `b` share a byte.
bool overlap(const extent& a, const extent& b) {
  return a.dev == b.dev && a.ino == b.ino && a.first < b.end && b.first < a.end;
}

// Where the file `info` keeps its bytes: a block device, where its stack
// keeps them; a regular file, in all of its own; anything else, in none
// that a block device could hold.
void find_storage(const struct stat& info, storage& into) {
  if (S_ISBLK(info.st_mode))
    add_bytes(info.st_rdev, 0, UINT64_MAX, 0, into);
  else if (S_ISREG(info.st_mode))
    into.extents[into.count++] = {info.st_dev, info.st_ino, 0, UINT64_MAX};
}

}  // namespace

bool files_share_bytes(const struct stat& a, const struct stat& b) {
  if (a.st_dev == b.st_dev && a.st_ino == b.st_ino) return true;
  const bool a_block = S_ISBLK(a.st_mode), b_block = S_ISBLK(b.st_mode);
  if (a_block && b_block && a.st_rdev == b.st_rdev) return true;
  // Only a block device keeps bytes elsewhere, and only in a regular file
  // or another block device.
  const auto holds_bytes = [](const struct stat& i) {
    return S_ISBLK(i.st_mode) || S_ISREG(i.st_mode);
  };
  if (!(a_block || b_block) || !holds_bytes(a) || !holds_bytes(b)) return false;
  storage x, y;
  find_storage(a, x);
  find_storage(b, y);
  if (x.unknown || y.unknown) return true;
  for (const extent& e : std::span(x.extents, x.count))
    for (const extent& f : std::span(y.extents, y.count))
      if (overlap(e, f)) return true;
  return false;
}
