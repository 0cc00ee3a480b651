// Where the C library picks among versions of a function at start-up
// (glibc's ifunc, on x86-64), the Monte Carlo's loops have a version for
// AVX2 too, twice as wide. Its operations are the same, value by value, so
// are its results, to the bit.
#pragma once

#if defined(__x86_64__) && defined(__GLIBC__) && (defined(__GNUC__) || defined(__clang__))
#define QUELVANE_VECTOR_CLONES __attribute__((target_clones("avx2", "default")))
#define QUELVANE_INLINE_IN_CLONES [[gnu::always_inline]] inline
#else
#define QUELVANE_VECTOR_CLONES
#define QUELVANE_INLINE_IN_CLONES inline
#endif
