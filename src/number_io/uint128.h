// The unsigned 128-bit integer of the number layer's products and tables:
// the compiler's own where it has one, and where it has none (32-bit
// targets such as armhf and i386) wide_uint128, two 64-bit halves.
//
// The products of 64-bit numbers are where the conversions and the writer
// spend their time; the compiler's type makes them one instruction or two.
// wide_uint128 gives the same results for every operation the number layer
// uses, in constexpr code too, so that the tables worked out at compile
// time are the same on every machine. The tests hold it to the compiler's
// type where there is one.
#ifndef DENSESCALE_NUMBER_IO_UINT128_H_
#define DENSESCALE_NUMBER_IO_UINT128_H_

#include <cstdint>

namespace densescale {

// An unsigned integer modulo 2^128, with the operators of a built-in one
// that the number layer uses. Shifts are by 0 to 127 places.
class wide_uint128 {
 public:
  constexpr wide_uint128() = default;
  // Implicit, as a built-in integer widens.
  constexpr wide_uint128(uint64_t low) : low_(low) {}  // NOLINT(google-explicit-constructor)
  constexpr wide_uint128(uint64_t high, uint64_t low) : low_(low), high_(high) {}

  constexpr uint64_t high() const { return high_; }
  constexpr uint64_t low() const { return low_; }
  // The low 64 bits, as a built-in integer narrows.
  constexpr explicit operator uint64_t() const { return low_; }

  friend constexpr bool operator==(wide_uint128 a, wide_uint128 b) {
    return a.high_ == b.high_ && a.low_ == b.low_;
  }
  friend constexpr bool operator<(wide_uint128 a, wide_uint128 b) {
    return a.high_ != b.high_ ? a.high_ < b.high_ : a.low_ < b.low_;
  }
  friend constexpr bool operator>(wide_uint128 a, wide_uint128 b) { return b < a; }
  friend constexpr bool operator<=(wide_uint128 a, wide_uint128 b) { return !(b < a); }
  friend constexpr bool operator>=(wide_uint128 a, wide_uint128 b) { return !(a < b); }

  friend constexpr wide_uint128 operator&(wide_uint128 a, wide_uint128 b) {
    return {a.high_ & b.high_, a.low_ & b.low_};
  }
  friend constexpr wide_uint128 operator|(wide_uint128 a, wide_uint128 b) {
    return {a.high_ | b.high_, a.low_ | b.low_};
  }
  friend constexpr wide_uint128 operator~(wide_uint128 a) { return {~a.high_, ~a.low_}; }

  friend constexpr wide_uint128 operator<<(wide_uint128 a, int n) {
    if (n == 0) return a;
    if (n >= 64) return {a.low_ << (n - 64), 0};
    return {a.high_ << n | a.low_ >> (64 - n), a.low_ << n};
  }
  friend constexpr wide_uint128 operator>>(wide_uint128 a, int n) {
    if (n == 0) return a;
    if (n >= 64) return {0, a.high_ >> (n - 64)};
    return {a.high_ >> n, a.low_ >> n | a.high_ << (64 - n)};
  }

  friend constexpr wide_uint128 operator+(wide_uint128 a, wide_uint128 b) {
    uint64_t low = a.low_ + b.low_;
    return {a.high_ + b.high_ + (low < a.low_ ? 1 : 0), low};
  }
  friend constexpr wide_uint128 operator-(wide_uint128 a, wide_uint128 b) {
    return {a.high_ - b.high_ - (a.low_ < b.low_ ? 1 : 0), a.low_ - b.low_};
  }
  // The low 128 bits of the product: the full product of the low halves,
  // in 32-bit pieces, and the low halves of the two cross products.
  friend constexpr wide_uint128 operator*(wide_uint128 a, wide_uint128 b) {
    wide_uint128 p = full_product(a.low_, b.low_);
    p.high_ += a.high_ * b.low_ + a.low_ * b.high_;
    return p;
  }
  // Binary long division, one quotient bit a step, for divisors below
  // 2^127: only the writer's rare values of 2^64 units and more divide.
  friend constexpr wide_uint128 operator/(wide_uint128 a, wide_uint128 b) {
    wide_uint128 remainder;
    return divide(a, b, remainder);
  }
  friend constexpr wide_uint128 operator%(wide_uint128 a, wide_uint128 b) {
    wide_uint128 remainder;
    divide(a, b, remainder);
    return remainder;
  }

  constexpr wide_uint128& operator+=(wide_uint128 b) { return *this = *this + b; }
  constexpr wide_uint128& operator-=(wide_uint128 b) { return *this = *this - b; }
  constexpr wide_uint128& operator*=(wide_uint128 b) { return *this = *this * b; }
  constexpr wide_uint128& operator|=(wide_uint128 b) { return *this = *this | b; }
  constexpr wide_uint128& operator&=(wide_uint128 b) { return *this = *this & b; }
  constexpr wide_uint128& operator<<=(int n) { return *this = *this << n; }
  constexpr wide_uint128& operator>>=(int n) { return *this = *this >> n; }
  constexpr wide_uint128& operator++() { return *this += 1; }

 private:
  // a * b in full, from the four products of their 32-bit halves. The
  // middle sum adds three numbers below 2^32; the top half cannot overflow,
  // the whole product being below 2^128.
  static constexpr wide_uint128 full_product(uint64_t a, uint64_t b) {
    uint64_t a0 = a & 0xffffffff, a1 = a >> 32, b0 = b & 0xffffffff, b1 = b >> 32;
    uint64_t low = a0 * b0, cross1 = a1 * b0, cross0 = a0 * b1, high = a1 * b1;
    uint64_t middle = (low >> 32) + (cross1 & 0xffffffff) + (cross0 & 0xffffffff);
    return {high + (cross1 >> 32) + (cross0 >> 32) + (middle >> 32),
            (middle << 32) | (low & 0xffffffff)};
  }

  // a / b, and a % b into `remainder`.
  static constexpr wide_uint128 divide(wide_uint128 a, wide_uint128 b, wide_uint128& remainder) {
    wide_uint128 quotient;
    remainder = 0;
    for (int bit = 127; bit >= 0; --bit) {
      remainder = remainder << 1 | ((a >> bit).low_ & 1);
      quotient <<= 1;
      if (remainder >= b) {
        remainder -= b;
        quotient |= 1;
      }
    }
    return quotient;
  }

  uint64_t low_ = 0;
  uint64_t high_ = 0;
};

#if defined(__SIZEOF_INT128__)
__extension__ typedef unsigned __int128 uint128;
#else
typedef wide_uint128 uint128;
#endif

}  // namespace densescale

#endif  // DENSESCALE_NUMBER_IO_UINT128_H_
