// The buffered output stream on real descriptors: whole blocks, exact
// content, remembered errors.
#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <bit>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <random>
#include <string>

#include <gtest/gtest.h>

#include "number_io/number_writer.h"
#include "number_io/output_stream.h"
#include "number_test_support.h"

namespace densescale {

namespace {

// Bytes waiting in a pipe.
size_t pending(int fd) {
  int n = 0;
  EXPECT_EQ(ioctl(fd, FIONREAD, &n), 0);
  return static_cast<size_t>(n);
}

// Takes everything waiting in a pipe.
std::string take(int fd) {
  std::string s(pending(fd), '\0');
  size_t at = 0;
  while (at < s.size()) {
    ssize_t n = read(fd, s.data() + at, s.size() - at);
    if (n <= 0) break;
    at += static_cast<size_t>(n);
  }
  return s;
}

// Formats a run of random items at the cursor, as the run's loops format a
// line, then maybe a newline by write(); returns the text they should make.
std::string put_items_at_cursor(output_stream& out, std::mt19937_64& rng) {
  constexpr size_t item_length = max_float_fixed_length + 2;
  auto item = [](float f, char* q) {
    q = format_float_fixed(f, q);
    std::memcpy(q, "  ", 2);
    return q + 2;
  };
  std::string piece;
  char* p = out.cursor();
  char* const limit = out.limit(item_length);
  for (int k = static_cast<int>(rng() % 40); k > 0; --k) {
    float f = std::bit_cast<float>(static_cast<uint32_t>(rng()));
    piece += c_format("%f  ", static_cast<double>(f));
    if (p < limit) {
      p = item(f, p);
      continue;
    }
    out.commit(p);
    out.put<item_length>([f, &item](char* q) { return item(f, q); });
    p = out.cursor();
  }
  out.commit(p);
  if (rng() % 2) {
    out.write("\n");
    piece += '\n';
  }
  return piece;
}

// Appends one random piece to `out` by one of its calls; returns the text
// it should make.
std::string put_random_piece(output_stream& out, std::mt19937_64& rng) {
  switch (rng() % 5) {
    case 0: {
      int32_t v = static_cast<int32_t>(rng());
      out.put_int(v);
      return c_format("%d", v);
    }
    case 1: {
      double v = std::bit_cast<double>(rng());
      if (rng() % 2) {
        float f = std::bit_cast<float>(static_cast<uint32_t>(rng()));
        out.put_float_fixed(f);
        v = static_cast<double>(f);
      } else {
        // Long texts too: up to 300-odd digits.
        out.put<max_fixed_length>([v](char* p) { return format_fixed(v, p); });
      }
      return c_format("%f", v);
    }
    case 2: out.write("  "); return "  ";
    case 3: return put_items_at_cursor(out, rng);
    default: {
      std::string piece(rng() % 300, 'x');
      if (rng() % 3 == 0) piece += '\n';
      out.write(piece.data(), piece.size());
      return piece;
    }
  }
}

TEST(output_stream, hands_write_whole_blocks_and_every_byte_on_flush) {
  std::mt19937_64 rng(0xb10c);
  for (size_t block : {size_t{1}, size_t{7}, size_t{100}, size_t{4096}}) {
    for (auto mode : {output_stream::flushing::by_block, output_stream::flushing::by_line}) {
      bool by_line = mode == output_stream::flushing::by_line;
      std::string where = "block " + std::to_string(block) + (by_line ? ", by line" : ", by block");
      int fds[2];
      ASSERT_EQ(pipe(fds), 0);
      auto out = std::make_unique<output_stream>(fds[1], block, mode);
      std::string expected, received;
      size_t flushed_at = 0;  // bytes written when a newline last flushed everything
      for (int op = 0; op < 3000 && failures() < 20; ++op) {
        std::string piece = put_random_piece(*out, rng);
        expected += piece;
        if (by_line && piece.find('\n') != std::string::npos) flushed_at = expected.size();
        size_t whole = flushed_at + (expected.size() - flushed_at) / block * block;
        // The pipe holds exactly what the stream should have handed over.
        EXPECT_EQ(received.size() + pending(fds[0]), whole) << where << ", after op " << op;
        received += take(fds[0]);
      }
      EXPECT_EQ(out->error(), 0) << where;
      EXPECT_TRUE(out->flush()) << where;
      received += take(fds[0]);
      EXPECT_EQ(received.size(), expected.size()) << where;
      EXPECT_TRUE(received == expected) << where << ": content differs";
      out.reset();
      close(fds[0]);
      close(fds[1]);
    }
  }
}

TEST(output_stream, remembers_the_first_write_error) {
  struct {
    const char* path;
    int flags;
    int error;
  } cases[] = {
      {"/dev/null", O_RDONLY, EBADF},
      {"/dev/full", O_WRONLY, ENOSPC},
  };
  for (const auto& c : cases) {
    int fd = open(c.path, c.flags);
    ASSERT_GE(fd, 0) << c.path;
    for (size_t block : {size_t{16}, size_t{4096}}) {
      auto out = std::make_unique<output_stream>(fd, block, output_stream::flushing::by_block);
      out->write("12345");
      EXPECT_EQ(out->error(), 0) << c.path << ": nothing was written yet";
      out->put_float_fixed(1.5f);
      out->put_int(-7);
      out->write(std::string(100, 'x').c_str(), 100);
      EXPECT_FALSE(out->flush()) << c.path << ", block " << block;
      EXPECT_EQ(out->error(), c.error) << c.path << ", block " << block;
      out->write("more\n");
      EXPECT_FALSE(out->flush()) << c.path << ", block " << block;
      EXPECT_EQ(out->error(), c.error) << c.path << ", block " << block;
    }
    close(fd);
  }
}

}  // namespace

}  // namespace densescale
