#include "data/write_scaled.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

#include "data/feature_tables.h"
#include "data/scale_value.h"
#include "number_io/byte_order.h"
#include "number_io/contract.h"
#include "number_io/number_writer.h"
#include "number_io/output_stream.h"

namespace densescale {

namespace {

// A line is the label, then "    j:value" for every feature j, then "  \n":
// the "  " that ends an item and the "  " that begins the next, or that
// follows the label, go out with the feature number as one store.
// "    j:-", padded with a zero to eight bytes, for every feature number,
// as little-endian words: one load and one store write it. The '-' is
// where the value's sign goes, and a positive value's first digit
// overwrites it: see try_format_fixed_after_minus.
constexpr std::array<uint64_t, max_features> make_prefixes() {
  static_assert(4 + count_digits(max_features - 1) + 2 <= static_cast<int>(sizeof(uint64_t)),
                "the prefix of every feature number fits its word");
  std::array<uint64_t, max_features> prefixes{};
  for (int32_t j = 0; j < max_features; ++j) {
    char text[8] = {' ', ' ', ' ', ' '};
    size_t n = 4;
    if (j >= 10) text[n++] = static_cast<char>('0' + j / 10);
    text[n++] = static_cast<char>('0' + j % 10);
    text[n++] = ':';
    text[n++] = '-';
    uint64_t word = 0;
    for (size_t k = 0; k < 8; ++k) word |= uint64_t{static_cast<unsigned char>(text[k])} << (8 * k);
    prefixes[static_cast<size_t>(j)] = word;
  }
  return prefixes;
}

constexpr auto item_prefixes = make_prefixes();

// The length of the prefix of feature j: six bytes below 10, seven above.
constexpr size_t prefix_length(int32_t j) { return j < 10 ? 6 : 7; }

// Longest "    j:%f" item: the eight-byte store of the prefix fits in it.
constexpr size_t max_item_length = prefix_length(max_features - 1) + max_fixed_length;
static_assert(max_item_length >= 8 && max_int_length <= max_item_length);

// Writes "    j:value", with j of `length` digits plus five.
template <size_t length>
[[gnu::always_inline]] inline char* format_item(uint64_t prefix, double value, char* out) {
  store_le64(out, prefix);  // room enough: see max_item_length
  return format_fixed(value, out + length);
}

// What the loop needs of feature j, side by side so that one index walks
// both.
struct feature_item {
  scaling_line line;
  uint64_t prefix;  // item_prefixes[j]
};

// Writes the items [first, last) of sample i, whose values are in the rows
// from `row` on, at `p`, all with prefixes of `length` bytes; returns the
// new cursor.
template <size_t length>
[[gnu::always_inline]] inline char* write_items(output_stream& out, char* p, char* limit,
                                                const feature_item* first, const feature_item* last,
                                                const value_row* row, int32_t i) {
  for (const feature_item* f = first; f != last; ++f, ++row) {
    double scaled = scale_on(f->line, (*row)[i]);
    uint64_t prefix = f->prefix;
    p = out.put_at<max_item_length>(
        p, limit, [prefix, scaled](char* q) { return format_item<length>(prefix, scaled, q); });
  }
  return p;
}

// Most bytes an item takes by try_format_fixed_after_minus, scratch
// included.
constexpr size_t max_quick_item_length = prefix_length(max_features - 1) + max_quick_fixed_length;
static_assert(max_quick_item_length >= 8);

// Writes the item of `f` for sample i, whose value is in `row`, at `p` by
// try_format_fixed_after_minus: the new cursor, or nullptr for a value
// that needs the exact route.
template <size_t length>
[[gnu::always_inline]] inline char* try_write_item(char* p, const feature_item* f,
                                                   const value_row* row, int32_t i) {
  double scaled = scale_on(f->line, (*row)[i]);
  store_le64(p, f->prefix);
  return try_format_fixed_after_minus(scaled, p + length);
}

// write_items when the block has room for every item of [first, last) by
// try_format_fixed_after_minus: no check of the room per item. A value
// that needs the exact route goes through put_at(), which checks the room,
// and the items after it too. Two items a turn, and a copy for each prefix
// length: one loop for both, once a turn, ran 3.2% more of bench/compare.sh's
// instructions on the integers.
template <size_t length>
[[gnu::always_inline]] inline char* write_quick_items(output_stream& out, char* p, char* limit,
                                                      const feature_item* first,
                                                      const feature_item* last,
                                                      const value_row* row, int32_t i) {
  const feature_item* f = first;
  if ((last - first) % 2 != 0) {
    char* end = try_write_item<length>(p, f, row, i);
    if (end == nullptr) return write_items<length>(out, p, limit, f, last, row, i);
    p = end;
    ++f, ++row;
  }
  for (; f != last; f += 2, row += 2) {
    char* end = try_write_item<length>(p, f, row, i);
    if (end == nullptr) return write_items<length>(out, p, limit, f, last, row, i);
    p = try_write_item<length>(end, f + 1, row + 1, i);
    if (p == nullptr) return write_items<length>(out, end, limit, f + 1, last, row + 1, i);
  }
  return p;
}

// The room a line's items of `count` features need by try_format_fixed.
constexpr size_t quick_room(int32_t count) {
  return static_cast<size_t>(count) * max_quick_item_length;
}

}  // namespace

// This writes every value of the run: bench/compare.sh measures it, in
// instructions and in wall time. The position in the buffer is a cursor for
// the whole line: see output_stream::cursor().
void write_scaled(output_stream& out, const feature_tables& tables) {
  DENSESCALE_ASSERT(within_capacity(tables));
  const int32_t samples = tables.SIZE;
  // A feature count of zero or less writes labels alone.
  const int32_t features = std::max(tables.nfeatures, 0);
  const int32_t short_prefixes = features < 10 ? features : 10;
  std::array<feature_item, max_features> items;
  for (int32_t j = 0; j < features; ++j)
    items[j] = {line_through(tables.ranges[j].first, tables.ranges[j].second),
                item_prefixes[static_cast<size_t>(j)]};
  const feature_item* const middle = items.data() + short_prefixes;
  const feature_item* const end = items.data() + features;
  // A line whose items all fit by the usual route, as most do, checks the
  // room once for each run of prefix lengths.
  char* const short_limit = out.limit(max_int_length + quick_room(features));
  char* const long_limit = out.limit(quick_room(features - short_prefixes));
  // Worked out once, before the loop.
  char* const limit = out.limit(max_item_length);
  for (int32_t i = 1; i <= samples; ++i) {
    const int32_t label = tables.labels[i];
    char* p = out.put_at<max_int_length>(out.cursor(), limit,
                                         [label](char* q) { return format_int(label, q); });
    const value_row* const long_rows = tables.values + short_prefixes;
    if (p < short_limit)
      p = write_quick_items<prefix_length(0)>(out, p, limit, items.data(), middle, tables.values,
                                              i);
    else
      p = write_items<prefix_length(0)>(out, p, limit, items.data(), middle, tables.values, i);
    if (p < long_limit)
      p = write_quick_items<prefix_length(10)>(out, p, limit, middle, end, long_rows, i);
    else
      p = write_items<prefix_length(10)>(out, p, limit, middle, end, long_rows, i);
    out.commit(p);
    out.write("  \n");
  }
}

}  // namespace densescale
