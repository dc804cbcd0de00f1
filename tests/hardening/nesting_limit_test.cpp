// One nesting limit for every query of level.dat and of the player files, counted from the
// root: compounds nested past it cut the data there, whichever query passes over them.
#include "fixture.h"
#include "world/nbt.h"

#include "gelvane.h"
#include "gelvane_ext.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

using fixture::Bytes;
using fixture::Nbt;

// Appends count compounds, each inside the one before.
Nbt &Nest(Nbt &n, int count)
{
    for (int i = 0; i < count; i++)
        n.Compound("n");
    for (int i = 0; i < count; i++)
        n.End();
    return n;
}

// root { Data { Player { <nest> SpawnX..Z Pos } SpawnX..Z RandomSeed } }: the nest stands
// first in Player, and Player first in Data, so that every query passes over it.
Bytes LevelWithNest(int nest)
{
    Nbt n;
    n.Compound("").Compound("Data").Compound("Player");
    Nest(n, nest);
    n.Int("SpawnX", 1).Int("SpawnY", 2).Int("SpawnZ", 3).DoubleList("Pos", {4, 5, 6}).End();
    n.Int("SpawnX", 7).Int("SpawnY", 8).Int("SpawnZ", 9).Long("RandomSeed", 10).End().End();
    return n.bytes();
}

TEST(NestingLimit, IsTheSameForEveryQueryAndCountedFromTheRoot)
{
    // The root is level 1, Data 2, Player 3: a nest of 509 reaches level 512.
    for (const int nest : {509, 510, 511}) {
        SCOPED_TRACE(nest);
        const bool within = 3 + nest <= NBT_MAX_DEPTH;
        const std::string world = fixture::TempDir("gelvane-nesting");
        ASSERT_TRUE(
            fixture::WriteFile(world + "/level.dat", fixture::GzipCompress(LevelWithNest(nest))));
        int x = 0, y = 0, z = 0;
        GetSpawn(world.c_str(), &x, &y, &z);
        EXPECT_EQ(x + y + z, within ? 7 + 8 + 9 : 0) << "GetSpawn";
        GetPlayerSpawn(world.c_str(), &x, &y, &z);
        EXPECT_EQ(x + y + z, within ? 1 + 2 + 3 : 0) << "GetPlayerSpawn";
        GetPlayer(world.c_str(), &x, &y, &z);
        EXPECT_EQ(x + y + z, within ? 4 + 5 + 6 : 0) << "GetPlayer";
        long long seed = 0;
        GetRandomSeed(world.c_str(), &seed);
        EXPECT_EQ(seed, within ? 10 : 0) << "GetRandomSeed";
        EXPECT_EQ(GvLevelValues(world.c_str()),
                  within ? GV_LEVEL_SPAWN | GV_LEVEL_PLAYER_SPAWN | GV_LEVEL_PLAYER | GV_LEVEL_SEED
                         : 0);

        // A player file's root { <nest> Pos } reaches the same level with two more compounds.
        Nbt player;
        player.Compound("");
        Nest(player, nest + 2).DoubleList("Pos", {1, 2, 3}).End();
        ASSERT_TRUE(
            fixture::WriteFile(world + "/playerdata/p.dat", fixture::GzipCompress(player.bytes())));
        EXPECT_EQ(GvGetPlayers(world.c_str(), nullptr, 0), within ? 1 : 0) << "GvGetPlayers";
    }
}

} // namespace
