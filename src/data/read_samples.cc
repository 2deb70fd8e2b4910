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

namespace densescale {

namespace {

// Names value j of sample i in a message.
message_text value_name(int32_t j, int32_t i) {
  return compose("the value of feature ", j, " of sample ", i);
}

// Writes the "  " after an echoed value, and two scratch bytes, the first a
// '-' where the next value's sign goes: see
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
// "%f" writes its digits with point_zeros. Echoed from the float instead,
// bench/compare.sh's integers ran 16.6% more instructions.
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

// The rest of sample i from feature j on, checking the echo's room for
// every value, from the stream's cursor; value j itself is in the table
// already, to be echoed, when `stored`. Out of line: only lines that reach
// the end of the echo's block, or hold a value of 2^32 or more, come here.
[[gnu::noinline]] read_error read_checked_values(number_reader& in, output_stream& echo,
                                                 feature_tables& tables, int32_t i, int32_t j,
                                                 bool stored) {
  DENSESCALE_ASSERT(i >= 1 && i <= max_samples && j >= 0);
  const int32_t features = std::max(tables.nfeatures, 0);
  char* const limit = echo.limit(max_echo_item_length);
  char* p = echo.cursor();
  for (; j < features; ++j) {
    float& slot = tables.values[j][i];
    if (!stored) {
      if (scan_result r = in.read_float(slot); r != scan_result::ok) {
        echo.commit(p);
        return describe_failure(in, r, value_name(j, i));
      }
    }
    stored = false;
    const float value = slot;
    p = echo.put_at<max_echo_item_length>(
        p, limit, [value](char* out) { return format_echo_item(value, out); });
  }
  echo.commit(p);
  return {};
}

// This reads and echoes every number of the run: bench/compare.sh measures
// it, in instructions and in wall time. The reader and the echo are read
// and written at cursors for the whole line (number_reader::cursor(),
// output_stream::cursor()), handed back before every other call on their
// streams. Out of line: inlined, it ran 1.5% more instructions on
// bench/compare.sh's integers (and 2.6% fewer on %.8e).
[[gnu::noinline]] read_error read_each_sample(number_reader& in, output_stream& echo,
                                              feature_tables& tables) {
  const int32_t samples = tables.SIZE;
  const int32_t features = std::max(tables.nfeatures, 0);
  char* const limit = echo.limit(max_echo_item_length);
  // Room for a line's values by the usual route, after its label.
  char* const quick_limit = echo.limit(static_cast<size_t>(features) * max_quick_echo_item_length);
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
    int32_t j = 0;
    bool stored = false;
    if (p < quick_limit) {
      *p = '-';  // the first value's sign, where each gap writes the next one's
      for (; j < features; ++j) {
        float v;
        const char* digits;
        if (scan_result r = in.read_float_at(at, v, digits); r != scan_result::ok) {
          echo.commit(p);
          return describe_failure(in, r, value_name(j, i));
        }
        tables.values[j][i] = v;
        if (digits != nullptr) {
          p = echo_whole_number(digits, at, v, p);
          continue;
        }
        char* end = try_format_echo_item(v, p);
        if (end == nullptr) {  // for the exact route to echo
          stored = true;
          break;
        }
        p = end;
      }
    }
    echo.commit(p);
    if (j < features) {
      in.commit(at);
      if (read_error e = read_checked_values(in, echo, tables, i, j, stored)) return e;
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
// or the two were given the other way round, or its samples hold fewer
// values than the max-min file's feature count: that message also says
// what the max-min file asked for, and names the companion that checks
// the test file's shape.
read_error read_samples(number_reader& in, output_stream& echo, feature_tables& tables) {
  DENSESCALE_ASSERT(within_capacity(tables));
  read_error e = read_each_sample(in, echo, tables);
  if (e.at_end) {
    e.message.append("; the max-min file asks for ");
    append_counted(e.message, tables.SIZE, "sample");
    e.message.append(" of ");
    append_counted(e.message, tables.nfeatures, "feature");
    e.message.append(
        ": the test file holds fewer samples, or fewer values a sample"
        " (densescale-maxmin checks both)");
  }
  return e;
}

}  // namespace densescale
