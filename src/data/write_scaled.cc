#include <array>
#include <cstring>

#include "data/feature_tables.h"
#include "number_io/number_writer.h"
#include "number_io/output_stream.h"

namespace {

// Longest "  %d:%f  " item.
constexpr size_t max_item_length = 2 + max_int_length + 1 + max_fixed6_length + 2;

// "  j:" for every feature number, padded to eight bytes, with its length.
struct item_prefix {
  char text[8];
  size_t length;
};

// The prefixes spell feature numbers of one or two digits.
static_assert(max_features <= 100, "item prefixes hold feature numbers below 100");

constexpr auto make_prefixes() {
  std::array<item_prefix, max_features> prefixes{};
  for (int32_t j = 0; j < max_features; ++j) {
    item_prefix& p = prefixes[static_cast<size_t>(j)];
    p.text[0] = p.text[1] = ' ';
    size_t n = 2;
    if (j >= 10) p.text[n++] = static_cast<char>('0' + j / 10);
    p.text[n++] = static_cast<char>('0' + j % 10);
    p.text[n++] = ':';
    p.length = n;
  }
  return prefixes;
}

constexpr auto item_prefixes = make_prefixes();

// Writes "  j:value  ".
[[gnu::always_inline]] inline char* format_item(int32_t j, double value, char* out) {
  const item_prefix& prefix = item_prefixes[static_cast<size_t>(j)];
  std::memcpy(out, prefix.text, sizeof prefix.text);  // room enough: see max_item_length
  out = format_fixed6(value, out + prefix.length);
  std::memcpy(out, "  ", 2);
  return out + 2;
}

}  // namespace

// This writes every value of the run; benchmark it. Kept out of run(): a
// function of its own gets the inliner's whole budget for its loop.
[[gnu::noinline]] void write_scaled(output_stream& out, const feature_tables& tables) {
  const int32_t samples = tables.SIZE;
  const int32_t features = tables.nfeatures;
  std::array<scaling_line, max_features> lines;
  for (int32_t j = 0; j < features; ++j)
    lines[j] = line_through(tables.ranges[j].first, tables.ranges[j].second);
  for (int32_t i = 1; i <= samples; ++i) {
    out.put_int(tables.labels[i]);
    out.write("  ");
    for (int32_t j = 0; j < features; ++j) {
      double scaled = scale_on(lines[j], tables.values[j][i]);
      out.put<max_item_length>([j, scaled](char* p) { return format_item(j, scaled, p); });
    }
    out.write("\n");
  }
}
