#include "run/block_devices.h"

#include <fcntl.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <charconv>
#include <cstdint>
#include <string>
#include <string_view>

namespace {

// The sectors [first, end) of whole disk `disk` that a block device covers.
struct disk_extent {
  dev_t disk;
  uint64_t first;
  uint64_t end;
};

// The first line of a small file, as sysfs holds one value; "" when the
// file cannot be read.
std::string read_line(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return "";
  char text[64];
  ssize_t n = ::read(fd, text, sizeof text);
  ::close(fd);
  std::string line(text, n > 0 ? static_cast<size_t>(n) : 0);
  return line.substr(0, line.find('\n'));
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

// Where `device` lies: a partition's disk (the directory above its own in
// sysfs) and its sectors there, or, for anything else, all of itself.
disk_extent extent_of(dev_t device) {
  const std::string dir =
      "/sys/dev/block/" + std::to_string(major(device)) + ":" + std::to_string(minor(device));
  uint64_t number, start, size;
  dev_t disk;
  if (parse_whole(read_line(dir + "/partition"), number) &&
      parse_whole(read_line(dir + "/start"), start) && parse_whole(read_line(dir + "/size"), size) &&
      parse_device(read_line(dir + "/../dev"), disk))
    return {disk, start, start + size};
  return {device, 0, UINT64_MAX};
}

}  // namespace

bool block_devices_overlap(dev_t a, dev_t b) {
  if (a == b) return true;
  const disk_extent x = extent_of(a), y = extent_of(b);
  return x.disk == y.disk && x.first < y.end && y.first < x.end;
}
