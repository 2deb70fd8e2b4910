// A buffered text stream on a file descriptor that remembers its first
// failure instead of stopping the run.
#ifndef DENSESCALE_DATA_OUTPUT_STREAM_H_
#define DENSESCALE_DATA_OUTPUT_STREAM_H_

#include <cstddef>
#include <cstdint>

// Writes in blocks of a fixed size, or at every newline, as stdio does for
// files and terminals. After the first failed write() it drops everything,
// and error() tells why.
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

  // Appends `n` bytes.
  void write(const char* data, size_t n);
  // Appends a string literal without its terminating NUL.
  template <size_t N>
  void write(const char (&text)[N]) {
    write(text, N - 1);
  }
  // Appends `value` as "%d".
  void put_int(int32_t value);
  // Appends `value` as "%f".
  void put_fixed6(double value);
  // Hands every buffered byte to write(); false if any write failed.
  bool flush();
  // The errno of the first failed write(), or 0.
  int error() const { return errno_; }

 private:
  void drain();
  bool room_for(size_t n) const { return block_size_ - used_ >= n; }

  int fd_;
  size_t block_size_;
  flushing mode_;
  size_t used_ = 0;
  int errno_ = 0;
  char buffer_[buffer_size];
};

#endif  // DENSESCALE_DATA_OUTPUT_STREAM_H_
