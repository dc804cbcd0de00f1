// Timings of the colour scheme store with many schemes: listing them all, as the Colors
// menu and the list dialog do, reading one, and opening the store. Each store is written
// into a fresh configuration folder in one update, before the timed loop.
#include "color_scheme.h"
#include "fixture.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace
{

// Points the store at a new folder holding count schemes with ids 1 to count.
void MakeStore(int count)
{
    const std::string dir = fixture::TempDir("gelvane-store-bench");
    setenv("XDG_CONFIG_HOME", dir.c_str(), 1);
    SchemeKey key;
    if (!StoreBeginUpdate(key.get()))
        abort();
    for (int id = 1; id <= count; ++id) {
        ColorScheme scheme = {};
        scheme.id = id;
        scheme.name[0] = u'a' + char16_t(id % 26);
        DefaultSchemeColors(scheme);
        if (!WriteScheme(scheme, key))
            abort();
    }
    if (StoreEndUpdate(key.get(), true) != STORE_OK)
        abort();
}

void BM_ListSchemes(benchmark::State &state)
{
    const int count = int(state.range(0));
    MakeStore(count);
    for (auto _ : state) {
        SchemeKey key;
        ColorScheme scheme;
        int listed = 0;
        for (int i = NextScheme(0, scheme, key); i != 0; i = NextScheme(i, scheme, key))
            ++listed;
        if (listed != count)
            state.SkipWithError("not every scheme was listed");
        benchmark::DoNotOptimize(scheme);
    }
}
BENCHMARK(BM_ListSchemes)
    ->Arg(250)
    ->Arg(1000)
    ->Arg(2000)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond);

void BM_ReadScheme(benchmark::State &state)
{
    MakeStore(int(state.range(0)));
    SchemeKey key;
    int32_t id = 0;
    for (auto _ : state) {
        ColorScheme scheme = {};
        scheme.id = id++ % int32_t(state.range(0)) + 1;
        if (!ReadScheme(scheme, key))
            state.SkipWithError("a scheme could not be read");
        benchmark::DoNotOptimize(scheme);
    }
}
BENCHMARK(BM_ReadScheme)->Arg(10000)->Unit(benchmark::kMicrosecond);

void BM_OpenStore(benchmark::State &state)
{
    MakeStore(int(state.range(0)));
    for (auto _ : state) {
        SchemeKey key;
        if (!key.get())
            state.SkipWithError("the store could not be opened");
    }
}
BENCHMARK(BM_OpenStore)->Arg(10)->Arg(10000)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
