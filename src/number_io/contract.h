// DENSESCALE_ASSERT(cond): a precondition, checked in debug and sanitizer builds, not in release.
#ifndef DENSESCALE_NUMBER_IO_CONTRACT_H_
#define DENSESCALE_NUMBER_IO_CONTRACT_H_

#if !defined(NDEBUG) || defined(DENSESCALE_CONTRACTS)
#include <cstdio>
#include <cstdlib>
#define DENSESCALE_ASSERT(cond)                                                               \
  ((cond) ? (void)0                                                                           \
          : (std::fprintf(stderr, "%s:%d: broken contract: %s\n", __FILE__, __LINE__, #cond), \
             std::abort()))
#else
#define DENSESCALE_ASSERT(cond) ((void)0)
#endif

#endif  // DENSESCALE_NUMBER_IO_CONTRACT_H_
