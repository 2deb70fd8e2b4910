// What the number layer's GoogleTest suites share: the running test's
// failure count, the reader held to strtof, exact decimal texts of doubles,
// float midpoints, random finite floats and the edge tokens of the grammar.
#ifndef DENSESCALE_TESTS_NUMBER_TEST_SUPPORT_H_
#define DENSESCALE_TESTS_NUMBER_TEST_SUPPORT_H_

#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "test_support.h"

namespace densescale {

// Failed assertions of the running test so far: loops stop drawing cases
// once enough have failed.
inline int failures() {
  return testing::UnitTest::GetInstance()->current_test_info()->result()->total_part_count();
}

// Expects the reader to read `text` as strtof does, alone and with more
// input after it (difference_from_strtof).
inline void expect_reads_as_strtof(const std::string& text) {
  std::string difference = difference_from_strtof(text);
  EXPECT_TRUE(difference.empty()) << difference;
}

// All significant digits of `value` ("d.ddd...e+XX"), exact, its trailing
// zeros left out: a double has at most 767 of them.
inline std::string exact_decimal(double value) {
  char text[1200];
  std::snprintf(text, sizeof text, "%.800e", value);
  std::string s = text;
  size_t e = s.find('e');
  size_t last = s.find_last_not_of('0', e - 1);
  return s.substr(0, s[last] == '.' ? last : last + 1) + s.substr(e);
}

// `exact` ("d.ddd...e+XX") with its last digit moved by `delta` (-1 or 1),
// when that digit allows it.
inline std::string last_digit_moved(const std::string& exact, int delta) {
  std::string s = exact;
  size_t last = s.find('e') - 1;
  int d = s[last] - '0' + delta;
  if (d < 0 || d > 9 || s[last] == '.') return exact;
  s[last] = static_cast<char>('0' + d);
  return s;
}

// The point halfway between the finite float `f` and the next one away
// from zero, exactly; past the largest float, the one that 2^128 would be.
inline double midpoint_above(float f) {
  double next = static_cast<double>(std::nextafter(f, f < 0 ? -INFINITY : INFINITY));
  if (std::isinf(next)) next = std::copysign(std::ldexp(1.0, 128), next);
  return (static_cast<double>(f) + next) / 2;
}

// A float of random bits that is finite: every binade alike.
inline float random_finite_float(std::mt19937_64& rng) {
  float f;
  do {
    f = std::bit_cast<float>(static_cast<uint32_t>(rng()));
  } while (!std::isfinite(f));
  return f;
}

// A string of `n` decimal digits drawn from `rng`.
inline std::string random_digits(std::mt19937_64& rng, size_t n) {
  std::string s(n, '0');
  for (char& c : s) c = static_cast<char>('0' + rng() % 10);
  return s;
}

// The edge tokens of the grammars of "%f" and "%d": odd forms, limits,
// words, hex forms, white space, long digit strings and float midpoints.
inline const std::vector<std::string>& edge_tokens() {
  static const std::vector<std::string> forms = [] {
    // clang-format off
    std::vector<std::string> v = {
        "", " ", "0", "-0", "+0", "1", "-1", "+1", "007", "-007.50", "000000000000000000000001",
        ".5", "-.5", "+.5", "5.", "-5.", ".", "-.", "+.", "..5", "-", "+", "+-1", "-+1", "--1",
        "1e5", "1E-5", "1e+5", "1e", "1E", "1e+", "1e-", "1e+-5", "1e5e5", "1e5.5", "1.0.5",
        "1..5", ".e5", "0.e5", "5.e", "e5", "1e0005", "1e-0", "1 e5",
        // The bytes beside the digits, ':' and '/', where a digit could be.
        "1e:1", "1./", "1e/1", "1.:", ":1", "/1", "1:", "0x1p:1", "0x/",
        "0x1.8p1", "0X.8P+1", "0x", "0X", "0x.", "-0x.", "0xp1", "0x1p", "0x1p+", "0x1p-",
        "0x1e3", "0x1E3p-2", "0x.p1", "0x.8", "0xg", "0x-1", "00x1", "0x0", "-0x0p0",
        "0xABCDEFp-20", "0xabcdef.abcdefP+3", "0x1.fffffep127", "0x1.ffffffp127",
        "0x1p127", "-0x1p127", "0x1p128", "0x8p124", "0x10p123", "0x0.1p131",
        "0x1.fffffefp127",
        "0x1p-126", "0x1p-149", "0x1p-150", "0x1.000002p-150", "0x1.8p-150", "0x3p-151",
        "0x1p-151", "0x1.000001p0", "0x1.000003p0", "0x1.0000010000000000001p0",
        "0x1.8000000000000p+0", "-0x1.921fb6p+1", "0x0p+0", "-0x0.0p+0", "0x1.fp-1022",
        "inf", "INF", "-inf", "+Inf", "iNfInItY", "infinity", "-INFINITY", "infin", "infinit",
        "infinityx", "infx", "inx", "ix", "i", "in", "-i", "nan", "NAN", "-nan", "+nan", "nAn",
        "NaN(12)", "nan(", "nax", "na", "n", "-n", "nanx", "nan.5",
        "1e39", "-1e39", "3.4028235e38", "3.4028236e38", "3.40282356e38", "3.40282357e38",
        "3.4028234663852886e38", "3.4028235677973366e38", "3.4028235677973367e38",
        "1e38", "1e-38", "1.17549435e-38", "1.1754942e-38", "1e-45", "1.4e-45",
        "7.006e-46", "7.0064923216240854e-46", "7.0064923216240862e-46", "1e-46",
        "-1e-46", "2.1019477e-45", "1e-40", "9.99999e-41",
        // Halfway between 1 and the next float, and just off it either way.
        "1.000000059604644775390625", "1.000000059604644775390624",
        "1.000000059604644775390626", "1.000000178813934326171875",
        "16777217", "16777219", "33554434", "33554435", "0.1", "0.2", "0.3", "1e-10",
        // Float midpoints short enough for the quick routes, and their neighbours.
        "8388608.5", "8388609.5", "-8388610.5", "8388608.5000000001", "8388608.4999999999",
        "4096.000244140625", "4096.000244140624", "4096.000244140626", "-4096.000732421875",
        "83886085e-1", "0.83886085e7", "167772170e-1", "1677721.7e1",
        // Mantissas of 19 and 20 digits, some of which wrap 64 bits.
        "9999999999999999999", "99999999999999999999", "18446744073709551617",
        "18446744073709551616.5", "1844674407370955161.7e1", "0.18446744073709551617e20",
        "9007199254740993", "9007199254740993e-3", "900719925474099.3", "1e22", "1e23",
        "1.5e-22", "15e-23", "123456789012345678e-10", "1e0022", "1e00022", "1e-0022",
        "1e99999999999999999999", "1e-99999999999999999999", "-1e99999999999999999999",
        "0e99999999999999999999", "0x1p99999999999999999999", "0x1p-99999999999999999999",
        "2147483647", "2147483648", "-2147483648", "-2147483649", "4294967297",
        "99999999999999999999", "-99999999999999999999", "9223372036854775807",
        "9223372036854775808", "-9223372036854775809", "0x10", "1.0",
        "00000000000000000000042", "x1", " \n",
        // Python's shortest forms below 0.1: zeros after the point, then up to
        // 17 significant digits; and runs of zeros around the short route's room.
        "0.0002003268221376726", "0.0033059443718483077", "0.012345678901234567",
        "-0.00012345678901234567", "0.000123456789012345678", "0.0001234567890123456789",
        "0.00000000000000001234", "0.0000000000000000000000001", "0.00000000", "0.0e5",
        "0.0000000000000000001234567890123456789", "00.00012345678901234567",
        "1.0000000000000000000", "1.00000000000000000001", "0.99999999999999999999",
        "12abc", "1\xff", "\xff", "\x80" "1", "1,5", "1_000", "(1)", "1\r\n", "-1\r\n2",
    };
    // clang-format on
    // Every C white-space byte as leading space, alone and mixed.
    for (const char* space : {" ", "\t", "\n", "\v", "\f", "\r", "\r\n", " \t\n\v\f\r"}) {
      v.push_back(std::string(space) + "1.5");
      v.push_back(std::string(space) + "-7");
      v.push_back(std::string(space));
      v.push_back(std::string(space) + "x");
    }
    // Long digit strings, with and without nonzero digits far out.
    std::mt19937_64 rng(20240501);
    for (size_t n : {100, 799, 800, 801, 1000, 5000}) {
      v.push_back(std::string(n, '0') + "1");
      v.push_back("0." + std::string(n, '0') + "1");
      v.push_back("1" + std::string(n, '0'));
      v.push_back("1." + std::string(n, '0') + "1");
      v.push_back(random_digits(rng, n) + "e-" + std::to_string(n));
      v.push_back("0." + random_digits(rng, n));
      v.push_back("0x" + std::string(n, '0') + "1p0");
      v.push_back("0x1." + std::string(n, '0') + "1p0");
      v.push_back("0x1" + std::string(n, '0') + "p-" + std::to_string(4 * n));
    }
    v.push_back("0." + std::string(5000, '0') + "1e5000");
    v.push_back("0." + std::string(5000, '0') + "1e5001");
    v.push_back(std::string(5000, '9') + "e-5000");
    // Float midpoints written exactly, then nudged by a digit far out.
    for (float f : {1.0f, 1.5f, 3.0e38f, 1e-38f, 1.0e-44f, 0.1f, 123456.7f}) {
      double mid = midpoint_above(f);
      std::string exact = exact_decimal(mid);
      v.push_back(exact);
      std::string mantissa = exact.substr(0, exact.find('e'));
      std::string exponent = exact.substr(exact.find('e'));
      v.push_back(mantissa + std::string(2000, '0') + "1" + exponent);
      v.push_back("-" + mantissa + std::string(2000, '0') + "1" + exponent);
      char text[64];
      std::snprintf(text, sizeof text, "%a", mid);
      v.push_back(text);
    }
    return v;
  }();
  return forms;
}

}  // namespace densescale

#endif  // DENSESCALE_TESTS_NUMBER_TEST_SUPPORT_H_
