#include "number_io/output_stream.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace densescale {

output_stream::output_stream(int fd, size_t block_size, flushing mode)
    : fd_(fd), block_size_(std::clamp<size_t>(block_size, 1, buffer_size)), mode_(mode) {}

void output_stream::set_block_size(size_t block_size) {
  // A full block is written at once, so used_ < buffer_size.
  block_size_ = std::clamp<size_t>(block_size, used_ + 1, buffer_size);
}

// Writes out the whole buffer, or records why it could not.
void output_stream::drain() {
  const char* p = buffer_;
  size_t left = used_;
  used_ = 0;
  while (left > 0 && errno_ == 0) {
    ssize_t n = ::write(fd_, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      errno_ = errno;
    } else if (n == 0) {
      // A write that takes nothing would take nothing again: no room, as
      // a full disk reports it.
      errno_ = ENOSPC;
    } else {
      p += n;
      left -= static_cast<size_t>(n);
    }
  }
}

void output_stream::write_slow(const char* data, size_t n) {
  if (errno_ != 0) return;
  bool newline = mode_ == flushing::by_line && std::memchr(data, '\n', n) != nullptr;
  while (n > 0) {
    // With blocks of 8 and 6 bytes held, 5 new bytes go in as 2, a drain, then 3.
    size_t part = std::min(n, block_size_ - used_);
    std::memcpy(buffer_ + used_, data, part);
    used_ += part;
    data += part;
    n -= part;
    if (used_ == block_size_) drain();
  }
  if (newline) drain();
}

bool output_stream::flush() {
  if (used_ > 0) drain();
  return errno_ == 0;
}

}  // namespace densescale
