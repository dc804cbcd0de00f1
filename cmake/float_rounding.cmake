# The map library's pixels come out the same everywhere only when every floating-point
# operation rounds to its own type, as SSE2 and every 64-bit processor do. A compiler that
# keeps intermediate results in extended precision (the x87 unit of a 32-bit x86 build)
# draws colours one step off here and there, so such a build stops at configure time.
include(CheckCXXSourceCompiles)
check_cxx_source_compiles([[
#include <cfloat>
#if defined(__FLT_EVAL_METHOD__)
#if __FLT_EVAL_METHOD__ != 0
#error intermediate results are kept in extended precision
#endif
#elif defined(FLT_EVAL_METHOD) && FLT_EVAL_METHOD != 0
#error intermediate results are kept in extended precision
#endif
int main() { return 0; }
]] GELVANE_FLOAT_ROUNDS_TO_TYPE)
if(NOT GELVANE_FLOAT_ROUNDS_TO_TYPE)
    message(FATAL_ERROR "The compiler keeps floating-point intermediates in extended precision "
        "(FLT_EVAL_METHOD is not 0), so the map would be drawn in other colours; build with "
        "SSE2 arithmetic (for GCC on 32-bit x86: -msse2 -mfpmath=sse).")
endif()
