// Contracts that are checks. DENSESCALE_ASSERT(cond) states a function's
// precondition in one line, the first of its body, under the comment that
// states it in words.
//
// Builds where NDEBUG is not defined (Debug) and builds configured with
// -DDENSESCALE_CONTRACTS=ON (the asan preset, the fuzz targets) check it:
// a false condition is a fault of the code, never of the input, so it
// prints the file, the line and the condition on standard error and aborts.
// Every other build, Release among them, compiles it away: the condition is
// not evaluated, only compiled, so it costs nothing and cannot rot.
#ifndef DENSESCALE_NUMBER_IO_CONTRACT_H_
#define DENSESCALE_NUMBER_IO_CONTRACT_H_

#include <cstdio>
#include <cstdlib>

namespace densescale {

#if !defined(NDEBUG) || defined(DENSESCALE_CONTRACTS)

// Whether this build checks the contracts.
inline constexpr bool contracts_checked = true;

// Reports the broken contract `condition` at `file`:`line` and aborts.
[[noreturn, gnu::cold, gnu::noinline]] inline void contract_broken(const char* condition,
                                                                   const char* file, int line) {
  std::fprintf(stderr, "densescale: %s:%d: contract broken: %s\n", file, line, condition);
  std::abort();
}

#define DENSESCALE_ASSERT(cond) \
  (static_cast<bool>(cond) ? static_cast<void>(0) : contract_broken(#cond, __FILE__, __LINE__))

#else

// Whether this build checks the contracts.
inline constexpr bool contracts_checked = false;

#define DENSESCALE_ASSERT(cond) static_cast<void>(sizeof(static_cast<bool>(cond)))

#endif

}  // namespace densescale

#endif  // DENSESCALE_NUMBER_IO_CONTRACT_H_
