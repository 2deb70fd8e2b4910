// write_scaled against fprintf of the plain C run's scaling rule, in blocks
// of every size.
#include <cstdint>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "data/feature_tables.h"
#include "data/write_scaled.h"
#include "number_io/output_stream.h"
#include "test_support.h"

namespace densescale {

namespace {

// write_scaled of `tables` in blocks of `block` bytes.
std::string written_scaled(const feature_tables& tables, size_t block) {
  memory_file file{"scaled"};
  output_stream out(file.fd(), block, output_stream::flushing::by_block);
  write_scaled(out, tables);
  out.flush();
  return file.content();
}

TEST(write_scaled, writes_as_printf_at_every_block_size) {
  // Lines whose items all fit check the room once: values for the exact
  // route (huge, infinite, NaN) among them, before and after feature 10,
  // and block ends anywhere in a line must change nothing.
  auto tables = std::make_unique<feature_tables>();
  tables->nfeatures = 13;
  tables->SIZE = 40;
  for (int32_t j = 0; j < tables->nfeatures; ++j)
    tables->ranges[j] = j == 4 || j == 11 ? bound_pair{2, 2} : bound_pair{-1.5f * j, 3.0f + j};
  for (int32_t i = 1; i <= tables->SIZE; ++i) {
    tables->labels[i] = i * 7919 - 100000;
    for (int32_t j = 0; j < tables->nfeatures; ++j)
      tables->values[j][i] = (i + j) % 9 == 0 ? 3e38f * (j % 2 ? 1 : -1) : 0.37f * i - 1.1f * j;
  }
  const std::string want = expected_output(*tables);
  const size_t cases[] = {1, 7, 20, 64, 333, 1000, 4096, output_stream::buffer_size};
  for (size_t block : cases) EXPECT_EQ(written_scaled(*tables, block), want) << "block " << block;
}

}  // namespace

}  // namespace densescale
