// Microbenchmarks of the number layer against the C library on the same
// values: reading reals and integers (number_reader against sscanf and
// strtof/strtol) and writing them (format_fixed, format_float_fixed and
// format_int against snprintf). The reals are drawn with the benchmark inputs' mix of forms.
//
//   number_perftest [--benchmark_filter=REGEX]
//
// Every result is also checked against the C library once before timing,
// so a benchmark never times a wrong answer.
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "data/scale_value.h"
#include "number_io/number_reader.h"
#include "number_io/number_writer.h"
#include "value_mix.h"

namespace densescale {

namespace {

// Values per set: one full-capacity sample block of 100 features x 100 samples.
constexpr int feature_count = 100;
constexpr int sample_count = 100;

// The same values three ways: one text for the readers that walk a buffer,
// one NUL-terminated token each for sscanf, which measures the whole rest
// of its string on every call and would be quadratic over one long text.
struct number_texts {
  std::string text;                 // " v1 v2 ...", a blank before each
  std::vector<std::string> tokens;  // " v1", " v2", ...
};

void add_token(number_texts& t, const std::string& token) {
  t.text += " " + token;
  t.tokens.push_back(" " + token);
}

// Reals in the generator's mix, and their features' bounds.
struct real_data {
  number_texts texts;
  std::vector<float> values;   // what strtof reads from each token
  std::vector<double> echoed;  // the values widened, as the echo writes them
  std::vector<double> scaled;  // the values scaled, as the output file has them
};

const real_data& reals() {
  static const real_data data = [] {
    real_data d;
    value_mix mix(20240611);
    std::vector<feature_profile> features;
    for (int j = 0; j < feature_count; ++j) features.push_back(mix.feature());
    for (int i = 0; i < sample_count; ++i) {
      for (const feature_profile& f : features) {
        const std::string token = mix.value(f);
        add_token(d.texts, token);
        const float v = std::strtof(token.c_str(), nullptr);
        d.values.push_back(v);
        d.echoed.push_back(v);
        d.scaled.push_back(scale_value(v, static_cast<float>(f.low), static_cast<float>(f.high)));
      }
    }
    return d;
  }();
  return data;
}

// Integers as a run writes them, labels and feature numbers (0 to 99), or
// over the whole 32-bit range.
struct int_data {
  number_texts texts;
  std::vector<int32_t> values;
};

int_data make_ints(bool wide) {
  int_data d;
  value_mix mix(wide ? 20240613 : 20240612);
  for (int k = 0; k < feature_count * sample_count; ++k) {
    // Two draws in two statements: their order must not be the compiler's.
    const uint32_t high = mix.below(65536);
    const uint32_t low = mix.below(65536);
    const int32_t v =
        wide ? static_cast<int32_t>(high << 16 | low) : static_cast<int32_t>(low % 100);
    add_token(d.texts, std::to_string(v));
    d.values.push_back(v);
  }
  return d;
}

const int_data& int_set(int64_t wide) {
  static const int_data sets[2] = {make_ints(false), make_ints(true)};
  return sets[wide != 0];
}

const char* int_set_name(int64_t wide) { return wide != 0 ? "32-bit range" : "0 to 99"; }

// Sets the processed-item count, and the bytes read if any, so the report
// gives a rate per value.
void count(benchmark::State& state, size_t values, size_t bytes) {
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * values));
  if (bytes > 0) state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}

// ---- Reading reals ----

void read_float_number_reader(benchmark::State& state) {
  const real_data& d = reals();
  {
    number_reader check(d.texts.text);
    for (size_t k = 0; k < d.values.size(); ++k) {
      float v;
      if (check.read_float(v) != scan_result::ok || std::memcmp(&v, &d.values[k], sizeof v) != 0) {
        state.SkipWithError(
            ("number_reader differs from strtof on \"" + d.texts.tokens[k] + "\"").c_str());
        return;
      }
    }
  }
  for (auto _ : state) {
    number_reader in(d.texts.text);
    float v;
    while (in.read_float(v) == scan_result::ok) benchmark::DoNotOptimize(v);
  }
  count(state, d.values.size(), d.texts.text.size());
}
BENCHMARK(read_float_number_reader);

void read_float_sscanf(benchmark::State& state) {
  const real_data& d = reals();
  for (auto _ : state) {
    for (const std::string& token : d.texts.tokens) {
      float v;
      int n;
      benchmark::DoNotOptimize(std::sscanf(token.c_str(), "%f%n", &v, &n));
      benchmark::DoNotOptimize(v);
    }
  }
  count(state, d.values.size(), d.texts.text.size());
}
BENCHMARK(read_float_sscanf);

void read_float_strtof(benchmark::State& state) {
  const real_data& d = reals();
  for (auto _ : state) {
    const char* p = d.texts.text.c_str();
    for (size_t k = 0; k < d.values.size(); ++k) {
      char* end;
      float v = std::strtof(p, &end);
      benchmark::DoNotOptimize(v);
      p = end;
    }
  }
  count(state, d.values.size(), d.texts.text.size());
}
BENCHMARK(read_float_strtof);

// ---- Writing reals ----
// Argument 0: the echoed values (floats widened), 1: the scaled values.

const std::vector<double>& doubles(int64_t set) {
  return set == 0 ? reals().echoed : reals().scaled;
}
const char* doubles_name(int64_t set) { return set == 0 ? "echoed" : "scaled"; }

// Room for many values, so writes land one after another as in a stream.
constexpr size_t write_area = 64 * 1024;

// Checks that `format(value, out)`, which needs `room` bytes, writes what
// snprintf("%f") writes for every value, then times it writing them all.
template <typename Value, typename Format>
void time_fixed(benchmark::State& state, const std::vector<Value>& values, size_t room,
                const char* name, Format format) {
  for (Value v : values) {
    char ours[max_fixed_length + 1];
    char theirs[max_fixed_length + 1];
    *format(v, ours) = '\0';
    std::snprintf(theirs, sizeof theirs, "%f", static_cast<double>(v));
    if (std::strcmp(ours, theirs) != 0) {
      state.SkipWithError((std::string(name) + " wrote " + ours + ", snprintf " + theirs).c_str());
      return;
    }
  }
  static char area[write_area];
  for (auto _ : state) {
    char* p = area;
    for (Value v : values) {
      if (p > area + write_area - room) p = area;
      p = format(v, p);
    }
    benchmark::DoNotOptimize(p);
    benchmark::ClobberMemory();
  }
  count(state, values.size(), 0);
}

void write_fixed_format(benchmark::State& state) {
  state.SetLabel(doubles_name(state.range(0)));
  time_fixed(state, doubles(state.range(0)), max_fixed_length, "format_fixed",
             [](double v, char* out) { return format_fixed(v, out); });
}
BENCHMARK(write_fixed_format)->Arg(0)->Arg(1);

// The echo's own route: the values read, written as floats.
void write_float_fixed_format(benchmark::State& state) {
  time_fixed(state, reals().values, max_float_fixed_length, "format_float_fixed",
             [](float v, char* out) { return format_float_fixed(v, out); });
}
BENCHMARK(write_float_fixed_format);

void write_fixed_snprintf(benchmark::State& state) {
  const std::vector<double>& values = doubles(state.range(0));
  state.SetLabel(doubles_name(state.range(0)));
  static char area[write_area];
  for (auto _ : state) {
    char* p = area;
    for (double v : values) {
      if (p > area + write_area - max_fixed_length - 1) p = area;
      p += std::snprintf(p, max_fixed_length + 1, "%f", v);
    }
    benchmark::DoNotOptimize(p);
    benchmark::ClobberMemory();
  }
  count(state, values.size(), 0);
}
BENCHMARK(write_fixed_snprintf)->Arg(0)->Arg(1);

// ---- Reading integers ----
// Argument 0: 0 to 99, 1: the whole 32-bit range.

void read_int_number_reader(benchmark::State& state) {
  const int_data& d = int_set(state.range(0));
  state.SetLabel(int_set_name(state.range(0)));
  {
    number_reader check(d.texts.text);
    for (size_t k = 0; k < d.values.size(); ++k) {
      int32_t v;
      if (check.read_int(v) != scan_result::ok || v != d.values[k]) {
        state.SkipWithError(("number_reader misread \"" + d.texts.tokens[k] + "\"").c_str());
        return;
      }
    }
  }
  for (auto _ : state) {
    number_reader in(d.texts.text);
    int32_t v;
    while (in.read_int(v) == scan_result::ok) benchmark::DoNotOptimize(v);
  }
  count(state, d.values.size(), d.texts.text.size());
}
BENCHMARK(read_int_number_reader)->Arg(0)->Arg(1);

void read_int_sscanf(benchmark::State& state) {
  const int_data& d = int_set(state.range(0));
  state.SetLabel(int_set_name(state.range(0)));
  for (auto _ : state) {
    for (const std::string& token : d.texts.tokens) {
      int v;
      int n;
      benchmark::DoNotOptimize(std::sscanf(token.c_str(), "%d%n", &v, &n));
      benchmark::DoNotOptimize(v);
    }
  }
  count(state, d.values.size(), d.texts.text.size());
}
BENCHMARK(read_int_sscanf)->Arg(0)->Arg(1);

void read_int_strtol(benchmark::State& state) {
  const int_data& d = int_set(state.range(0));
  state.SetLabel(int_set_name(state.range(0)));
  for (auto _ : state) {
    const char* p = d.texts.text.c_str();
    for (size_t k = 0; k < d.values.size(); ++k) {
      char* end;
      long v = std::strtol(p, &end, 10);
      benchmark::DoNotOptimize(v);
      p = end;
    }
  }
  count(state, d.values.size(), d.texts.text.size());
}
BENCHMARK(read_int_strtol)->Arg(0)->Arg(1);

// ---- Writing integers ----

void write_int_format(benchmark::State& state) {
  const int_data& d = int_set(state.range(0));
  state.SetLabel(int_set_name(state.range(0)));
  for (int32_t v : d.values) {
    char ours[max_int_length + 1];
    char theirs[max_int_length + 1];
    *format_int(v, ours) = '\0';
    std::snprintf(theirs, sizeof theirs, "%d", static_cast<int>(v));
    if (std::strcmp(ours, theirs) != 0) {
      state.SkipWithError(
          ("format_int wrote " + std::string(ours) + ", snprintf " + theirs).c_str());
      return;
    }
  }
  static char area[write_area];
  for (auto _ : state) {
    char* p = area;
    for (int32_t v : d.values) {
      if (p > area + write_area - max_int_length) p = area;
      p = format_int(v, p);
    }
    benchmark::DoNotOptimize(p);
    benchmark::ClobberMemory();
  }
  count(state, d.values.size(), 0);
}
BENCHMARK(write_int_format)->Arg(0)->Arg(1);

void write_int_snprintf(benchmark::State& state) {
  const int_data& d = int_set(state.range(0));
  state.SetLabel(int_set_name(state.range(0)));
  static char area[write_area];
  for (auto _ : state) {
    char* p = area;
    for (int32_t v : d.values) {
      if (p > area + write_area - max_int_length - 1) p = area;
      p += std::snprintf(p, max_int_length + 1, "%d", static_cast<int>(v));
    }
    benchmark::DoNotOptimize(p);
    benchmark::ClobberMemory();
  }
  count(state, d.values.size(), 0);
}
BENCHMARK(write_int_snprintf)->Arg(0)->Arg(1);

}  // namespace

}  // namespace densescale

using namespace densescale;

BENCHMARK_MAIN();
