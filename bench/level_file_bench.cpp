// Timings of the level.dat queries: a world's ordinary level.dat and a crafted one that
// inflates to 2 GiB of zeros before its Data, each read afresh (two worlds taken in turn,
// so that the copy kept of one never serves the other) and read again while kept.
#include "fixture.h"

#include "gelvane.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <string>

namespace
{

using fixture::Bytes;

// Two world folders holding the same level.dat.
struct WorldPair {
    std::string worlds[2];
};

WorldPair MakeWorlds(const Bytes &levelDat)
{
    WorldPair pair;
    for (std::string &world : pair.worlds) {
        world = fixture::TempDir("gelvane-level-bench");
        if (!fixture::WriteFile(world + "/level.dat", levelDat))
            abort();
    }
    return pair;
}

const WorldPair &OrdinaryWorlds()
{
    static const WorldPair pair =
        MakeWorlds(fixture::GzipCompress(fixture::LevelDatNbt(fixture::LevelInfo{})));
    return pair;
}

const WorldPair &ZerosWorlds()
{
    static const WorldPair pair = MakeWorlds(fixture::LevelDatAfterZeros(INT32_MAX));
    return pair;
}

// What a viewer asks when it opens a world, and what gelvane-render --info asks.
void AskAll(const std::string &world)
{
    int x, y, z;
    long long seed;
    GetSpawn(world.c_str(), &x, &y, &z);
    GetPlayerSpawn(world.c_str(), &x, &y, &z);
    GetPlayer(world.c_str(), &x, &y, &z);
    GetRandomSeed(world.c_str(), &seed);
    benchmark::DoNotOptimize(x + y + z + seed);
}

void BM_OrdinaryLevelDat(benchmark::State &state)
{
    const WorldPair &pair = OrdinaryWorlds();
    int turn = 0;
    for (auto _ : state)
        AskAll(pair.worlds[turn++ & 1]);
}
BENCHMARK(BM_OrdinaryLevelDat)->Unit(benchmark::kMicrosecond);

void BM_OrdinaryLevelDatKept(benchmark::State &state)
{
    const WorldPair &pair = OrdinaryWorlds();
    for (auto _ : state)
        AskAll(pair.worlds[0]);
}
BENCHMARK(BM_OrdinaryLevelDatKept)->Unit(benchmark::kMicrosecond);

void BM_ZerosLevelDat(benchmark::State &state)
{
    const WorldPair &pair = ZerosWorlds();
    int turn = 0;
    for (auto _ : state)
        AskAll(pair.worlds[turn++ & 1]);
}
BENCHMARK(BM_ZerosLevelDat)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
