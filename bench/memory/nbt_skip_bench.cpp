// The time to pass over hostile NBT against its size: a list claiming 2^31 - 1 elements
// of which the data holds n, lists nested n deep, and compounds nested n deep. The
// reported complexity is the fit of the times over n; linear means each byte costs the
// same however much the data claims.
#include "fixture.h"
#include "world/nbt.h"

#include <benchmark/benchmark.h>

#include <cstdint>

namespace
{

using fixture::Bytes;
using fixture::Nbt;

Bytes Hostile(int kind, int64_t n)
{
    Nbt nbt;
    nbt.Compound("");
    static const Bytes kUnits[] = {{0, 0, 0, 0, 0}, {9, 0, 0, 0, 1}, {10, 0, 0}};
    if (kind == 0)
        nbt.List("a", 9, INT32_MAX);
    else if (kind == 1)
        nbt.List("a", 9, 1);
    else
        nbt.Compound("a");
    for (int64_t i = 0; i < n; i++)
        nbt.raw(kUnits[kind]);
    return nbt.bytes();
}

void BM_SkipHostile(benchmark::State &state)
{
    const Bytes data = Hostile(int(state.range(0)), state.range(1));
    for (auto _ : state) {
        int32_t cursor = 0;
        NbtReader r = NbtMemoryReader(data.data(), int32_t(data.size()), &cursor);
        NbtSkipRootHeader(r);
        benchmark::DoNotOptimize(NbtFindTag(r, "absent"));
        if (cursor != int32_t(data.size()))
            state.SkipWithError("the search stopped before the end of the data");
    }
    state.SetComplexityN(state.range(1));
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(data.size()));
}

void Sizes(benchmark::internal::Benchmark *b, int kind)
{
    for (int64_t n = 1 << 12; n <= 1 << 18; n <<= 2)
        b->Args({kind, n});
    b->Complexity(benchmark::oN);
}

BENCHMARK(BM_SkipHostile)->Name("BM_SkipHostile/huge_list_of_lists")->Apply([](auto *b) {
    Sizes(b, 0);
});
BENCHMARK(BM_SkipHostile)->Name("BM_SkipHostile/nested_lists")->Apply([](auto *b) { Sizes(b, 1); });
BENCHMARK(BM_SkipHostile)->Name("BM_SkipHostile/nested_compounds")->Apply([](auto *b) {
    Sizes(b, 2);
});

} // namespace
