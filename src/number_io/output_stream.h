// A buffered text stream on a file descriptor that remembers its first
// failure instead of stopping the run.
#ifndef DENSESCALE_NUMBER_IO_OUTPUT_STREAM_H_
#define DENSESCALE_NUMBER_IO_OUTPUT_STREAM_H_

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "number_io/contract.h"
#include "number_io/number_writer.h"

namespace densescale {

// Writes in blocks of a fixed size, or at every newline, as stdio does for
// files and terminals. After the first failed write() it drops everything,
// and error() tells why; a write() that takes no byte fails as ENOSPC.
class output_stream {
 public:
  // Most bytes buffered at once.
  static constexpr size_t buffer_size = 64 * 1024;

  // When buffered bytes go out.
  enum class flushing {
    by_block,  // when the block is full, so write() sees whole blocks
    by_line,   // also after every newline
  };

  // Writes to `fd` in blocks of `block_size` bytes (at most buffer_size).
  output_stream(int fd, size_t block_size, flushing mode);
  output_stream(const output_stream&) = delete;
  output_stream& operator=(const output_stream&) = delete;

  // Appends `n` bytes. Inline: it runs several times for every value.
  void write(const char* data, size_t n) {
    // Copying less than the room left never completes a block.
    if (mode_ == flushing::by_block && n < block_size_ - used_) {
      std::memcpy(buffer_ + used_, data, n);
      used_ += n;
      return;
    }
    write_slow(data, n);
  }
  // Appends a string literal without its terminating NUL.
  template <size_t N>
  void write(const char (&text)[N]) {
    write(text, N - 1);
  }
  // Largest text put() formats.
  static constexpr size_t max_put_length = 512;

  // Appends what `format(char* out) -> char* end` writes, at most
  // `max_length` bytes with no newline, formatting in place when there is
  // room. Inline: it runs for every value written.
  template <size_t max_length, typename Format>
  void put(Format format) {
    static_assert(max_length <= max_put_length, "put() formats into a buffer of max_put_length");
    if (room_for(max_length + 1)) {
      // One byte to spare: formatting in place never completes a block.
      used_ = static_cast<size_t>(format(buffer_ + used_) - buffer_);
      return;
    }
    char text[max_put_length];
    write(text, static_cast<size_t>(format(text) - text));
  }
  // Formatting a run of items in place at a cursor: where put() loads and
  // stores the stream's position for every item, a loop that writes many
  // takes the cursor() once, formats at it while it is below
  // limit(max_length), and hands the end back with commit() before any
  // other call on the stream:
  //
  //   char* p = out.cursor();
  //   char* const limit = out.limit(max_length);
  //   for (...) p = out.put_at<max_length>(p, limit, format);
  //   out.commit(p);
  //
  // Below the limit, more than `max_length` bytes are left in the block:
  // formatting at most that many in place never completes a block, exactly
  // as in put().
  char* cursor() { return buffer_ + used_; }
  // Where an item of at most `max_length` bytes with no newline can no
  // longer be formatted in place; the buffer itself when it never can.
  char* limit(size_t max_length) {
    return block_size_ > max_length ? buffer_ + (block_size_ - max_length) : buffer_;
  }
  // Takes back the cursor: everything before `end`, a cursor in the block,
  // is buffered.
  void commit(char* end) {
    DENSESCALE_ASSERT(end >= buffer_ && end < buffer_ + block_size_);
    used_ = static_cast<size_t>(end - buffer_);
  }
  // Formats at the cursor `p` when it is below `limit`, which limit() gave
  // for at least `max_length`; otherwise hands `p` back and goes through
  // put(). Returns the new cursor. Inline: it runs for every value written.
  template <size_t max_length, typename Format>
  [[gnu::always_inline]] char* put_at(char* p, char* limit, Format format) {
    DENSESCALE_ASSERT(limit == buffer_ || limit + max_length <= buffer_ + block_size_);
    if (p < limit) return format(p);
    commit(p);
    put<max_length>(format);
    return cursor();
  }

  // Appends `value` as "%d".
  void put_int(int32_t value) {
    put<max_int_length>([value](char* out) { return format_int(value, out); });
  }
  // Appends `value`, widened to double, as "%f".
  void put_float_fixed(float value) {
    put<max_float_fixed_length>([value](char* out) { return format_float_fixed(value, out); });
  }
  // Writes in blocks of `block_size` bytes from now on (at most
  // buffer_size, and more than the bytes held); what is held stays.
  void set_block_size(size_t block_size);
  // The descriptor written.
  int fd() const { return fd_; }
  // When buffered bytes go out.
  flushing mode() const { return mode_; }
  // Hands every buffered byte to write(); false if any write failed.
  bool flush();
  // The errno of the first failed write(), or 0.
  int error() const { return errno_; }

 private:
  void write_slow(const char* data, size_t n);
  void drain();
  bool room_for(size_t n) const { return block_size_ - used_ >= n; }

  int fd_;
  size_t block_size_;
  flushing mode_;
  size_t used_ = 0;
  int errno_ = 0;
  char buffer_[buffer_size];
};

}  // namespace densescale

#endif  // DENSESCALE_NUMBER_IO_OUTPUT_STREAM_H_
