// Hints that a cache line is about to be read or written, where the compiler has a way to
// say so; elsewhere the hints compile to nothing and only the speed differs.
#ifndef GELVANE_PREFETCH_H
#define GELVANE_PREFETCH_H

#if defined(_MSC_VER) && !defined(__clang__) && (defined(_M_IX86) || defined(_M_X64))
#include <xmmintrin.h>
#endif

inline void PrefetchRead(const void *p)
{
#if defined(__GNUC__) || defined(__clang__)
    __builtin_prefetch(p);
#elif defined(_MSC_VER) && (defined(_M_IX86) || defined(_M_X64))
    _mm_prefetch(static_cast<const char *>(p), _MM_HINT_T0);
#else
    (void)p;
#endif
}

inline void PrefetchWrite(const void *p)
{
#if defined(__GNUC__) || defined(__clang__)
    __builtin_prefetch(p, 1);
#else
    PrefetchRead(p);
#endif
}

#endif
