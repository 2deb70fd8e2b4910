#include "data/read_samples.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "data/failure_message.h"
#include "data/feature_tables.h"
#include "number_io/contract.h"
#include "number_io/number_reader.h"
#include "number_io/number_writer.h"
#include "number_io/output_stream.h"

namespace {

// Names value j of sample i in a message.
message_text value_name(int32_t j, int32_t i) {
  return compose("the value of feature ", j, " of sample ", i);
}

// Writes the "  " after an echoed value, and two scratch bytes: a two-byte
// store of a constant takes two instructions, a four-byte one one. The
// first scratch byte is a '-', where the next value's sign goes: see
// try_format_float_fixed_after_minus.
inline char* write_echo_gap(char* out) {
  std::memcpy(out, "  - ", 4);
  return out + 2;
}

// "%f  " of `value`, at most max_echo_item_length bytes with scratch.
[[gnu::always_inline]] inline char* format_echo_item(float value, char* out) {
  return write_echo_gap(format_float_fixed(value, out));
}

// The value's room, whose scratch byte the gap's covers, and the gap's.
constexpr size_t max_echo_item_length = max_float_fixed_length + 3;

// "%d " of `label`, at most max_label_item_length bytes.
[[gnu::always_inline]] inline char* format_label_item(int32_t label, char* out) {
  out = format_int(label, out);
  *out = ' ';
  return out + 1;
}

// The label's room and its blank's.
constexpr size_t max_label_item_length = max_int_length + 1;
static_assert(max_label_item_length <= max_echo_item_length, "the label fits an item's room");

// format_echo_item by try_format_float_fixed_after_minus, at an `out`
// that holds a '-' already: nullptr, having written nothing, for a value
// that needs the exact route.
[[gnu::always_inline]] inline char* try_format_echo_item(float value, char* out) {
  out = try_format_float_fixed_after_minus(value, out);
  if (out == nullptr) return nullptr;
  return write_echo_gap(out);
}

// Most bytes try_format_echo_item takes, scratch included.
constexpr size_t max_quick_echo_item_length = max_quick_float_fixed_length + 3;

// "%f  " of a whole number of at most seven digits, `value`, from the
// digits of its text, [digits, end), as read_float_at() found them, at an
// `out` that holds a '-' already. A float holds such a number exactly, and
// "%f" writes its digits with point_zeros.
[[gnu::always_inline]] inline char* echo_whole_number(const char* digits, const char* end,
                                                      float value, char* out) {
  DENSESCALE_ASSERT(end - digits >= 1 && end - digits <= 7);
  out += std::signbit(value);
  std::memcpy(out, digits, 8);  // the padded scan has as many bytes buffered
  out += end - digits;
  std::memcpy(out, point_zeros.data(), 8);  // and its NUL, which the gap overwrites
  return write_echo_gap(out + point_zeros.size());
}
static_assert(point_zeros.size() + 1 == 8, "point_zeros and its NUL are one 8-byte store");
static_assert(max_quick_echo_item_length >= 1 + 7 + point_zeros.size() + 4,
              "a whole number's echo fits an item's room");

// Reads and echoes the values of sample i from feature j on, checking the
// room for every one, from the stream's cursor. Out of line: only lines
// that reach the end of the echo's block, or hold a value of 2^32 or more,
// come here.
[[gnu::noinline]] read_error read_checked_values(number_reader& in, output_stream& echo,
                                                 feature_tables& tables, int32_t i, int32_t j) {
  DENSESCALE_ASSERT(i >= 1 && i <= max_samples && j >= 0);
  const int32_t features = std::max(tables.nfeatures, 0);
  char* const limit = echo.limit(max_echo_item_length);
  char* p = echo.cursor();
  for (; j < features; ++j) {
    float& slot = tables.values[j][i];
    if (scan_result r = in.read_float(slot); r != scan_result::ok) {
      echo.commit(p);
      return describe_failure(in, r, value_name(j, i));
    }
    const float value = slot;
    p = echo.put_at<max_echo_item_length>(
        p, limit, [value](char* out) { return format_echo_item(value, out); });
  }
  echo.commit(p);
  return {};
}

// Bytes from one feature's slot of a sample to the next feature's.
constexpr ptrdiff_t row_bytes = sizeof(value_row);

// The feature whose slot lies `offset` bytes (a multiple of row_bytes, at
// most zero) before the slot past the last of `features`.
int32_t feature_at(int32_t features, ptrdiff_t offset) {
  DENSESCALE_ASSERT(offset <= 0 && offset % row_bytes == 0);
  return features + static_cast<int32_t>(offset / row_bytes);
}

// Reads and echoes values of a sample by the usual route, with no check of
// the room, while each one takes it: from the reader's cursor `at` to the
// echo's `p`, which holds a '-' already. The loop's registers are scarce,
// and what it holds besides them goes to the stack: so the slots of the
// sample are walked as `column_end`, past the last, and a byte `offset`
// from it that counts up by row_bytes to zero, which hold the sample
// number, the feature and the end all in two. The end is an address, not a
// pointer: with a row for every feature it lies past the table, and only
// the slots before it are stored to. Stops at zero; at a value that needs
// the exact route, read and stored but not echoed, with `offset` at its
// slot; or at a failed read, whose result it returns, with `offset` at the
// slot it was reading.
[[gnu::always_inline]] inline scan_result read_quick_values(number_reader& in, const char*& at,
                                                            char*& p, uintptr_t column_end,
                                                            ptrdiff_t& offset) {
  DENSESCALE_ASSERT(offset <= 0 && offset % row_bytes == 0);
  for (; offset != 0; offset += row_bytes) {
    // Read into a local, not the table: the table is stored once, and the
    // echo formats the value in hand rather than loading it back.
    float value;
    const char* digits;
    if (scan_result r = in.read_float_at(at, value, digits); r != scan_result::ok) return r;
    std::memcpy(reinterpret_cast<void*>(column_end + offset), &value, sizeof value);
    if (digits != nullptr) {
      p = echo_whole_number(digits, at, value, p);
      continue;
    }
    char* end = try_format_echo_item(value, p);
    if (end == nullptr) break;
    p = end;
  }
  return scan_result::ok;
}

// This reads and echoes every number of the run: bench/compare.sh measures
// it, in instructions and in wall time. Out of line: a function of its own
// gets the inliner's whole budget for its loop. The echo's position in its
// buffer stays in a register for the whole line: see
// output_stream::cursor(). So does the reader's position in its input, but
// for the checked loop: see number_reader::cursor(). Each is handed back
// before every other call on its stream and every return.
[[gnu::noinline]] read_error read_each_sample(number_reader& in, output_stream& echo,
                                              feature_tables& tables) {
  const int32_t samples = tables.SIZE;
  value_row* const first = tables.values;
  const int32_t features = std::max(tables.nfeatures, 0);
  char* const limit = echo.limit(max_echo_item_length);
  // Room for a line's values by the usual route, after its label.
  char* const quick_limit = echo.limit(static_cast<size_t>(features) * max_quick_echo_item_length);
  const ptrdiff_t row_span = features * row_bytes;
  const char* at = in.cursor();
  for (int32_t i = 1; i <= samples; ++i) {
    // A failed read at the cursor has handed it back already.
    int32_t label;
    if (scan_result r = in.read_int_at(at, label); r != scan_result::ok)
      return describe_failure(in, r, compose("the label of sample ", i));
    tables.labels[i] = label;
    char* p = echo.put_at<max_label_item_length>(
        echo.cursor(), limit, [label](char* out) { return format_label_item(label, out); });
    // With room for the whole line by the usual route, no value checks it.
    const uintptr_t column_end = reinterpret_cast<uintptr_t>(&(*first)[i]) + row_span;
    ptrdiff_t offset = -row_span;
    const bool quick = p < quick_limit;
    if (quick) {
      *p = '-';  // the first value's sign, where each gap writes the next one's
      if (scan_result r = read_quick_values(in, at, p, column_end, offset); r != scan_result::ok) {
        echo.commit(p);
        return describe_failure(in, r, value_name(feature_at(features, offset), i));
      }
    }
    echo.commit(p);
    if (offset != 0) {  // from the value of feature j on, the checked loop
      int32_t j = feature_at(features, offset);
      in.commit(at);
      const float value = tables.values[j][i];
      if (quick) {  // the usual route stopped at a value it read: echo it first
        echo.put_float_fixed(value);
        echo.write("  ");
        ++j;
      }
      if (read_error e = read_checked_values(in, echo, tables, i, j)) return e;
      at = in.cursor();
    }
    echo.write("\n");
  }
  in.commit(at);
  return {};
}

// Appends `count` and `noun`, with an "s" unless the count is one.
void append_counted(message_text& text, int32_t count, const char* noun) {
  text.append(count).append(" ").append(noun).append(count == 1 ? "" : "s");
}

}  // namespace

// A test file that ends early most often goes with the wrong max-min file,
// or the two were given the other way round: that message also says what
// the max-min file asked for. Added here, not in the loop, whose registers
// are scarce.
read_error read_samples(number_reader& in, output_stream& echo, feature_tables& tables) {
  DENSESCALE_ASSERT(within_capacity(tables));
  read_error e = read_each_sample(in, echo, tables);
  if (e.at_end) {
    e.message.append("; the max-min file asks for ");
    append_counted(e.message, tables.SIZE, "sample");
    e.message.append(" of ");
    append_counted(e.message, tables.nfeatures, "feature");
  }
  return e;
}
