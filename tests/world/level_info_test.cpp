// The four level.dat queries, on level.dat files written for each case.
#include "library_state.h"
#include "world/level_info.h"
#include "world/nbt.h"

#include "gelvane.h"

#include "fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace
{

using fixture::Bytes;
using fixture::Nbt;

struct Xyz {
    int x, y, z;
    bool operator==(const Xyz &) const = default;
};

std::ostream &operator<<(std::ostream &os, const Xyz &v)
{
    return os << "(" << v.x << ", " << v.y << ", " << v.z << ")";
}

// Writes level.dat holding the gzip of nbt into a fresh world folder.
std::string WorldWithLevelNbt(const Bytes &nbt)
{
    const std::string dir = fixture::TempDir("gelvane-level");
    EXPECT_TRUE(fixture::WriteFile(dir + "/level.dat", fixture::GzipCompress(nbt)));
    return dir;
}

Xyz Spawn(const std::string &world)
{
    Xyz v{-9, -9, -9};
    GetSpawn(world.c_str(), &v.x, &v.y, &v.z);
    return v;
}

Xyz PlayerSpawn(const std::string &world)
{
    Xyz v{-9, -9, -9};
    GetPlayerSpawn(world.c_str(), &v.x, &v.y, &v.z);
    return v;
}

Xyz Player(const std::string &world)
{
    Xyz v{-9, -9, -9};
    GetPlayer(world.c_str(), &v.x, &v.y, &v.z);
    return v;
}

// root { Data { <members> } }
Bytes DataWith(const Nbt &members)
{
    return Nbt().Compound("").Compound("Data").raw(members.bytes()).End().End().bytes();
}

struct SpawnCase {
    const char *what;
    Bytes nbt;
    Xyz spawn;
};

TEST(GetSpawn, FindsEachCoordinateWhereverItStands)
{
    const SpawnCase cases[] = {
        {"X, Y, Z",
         DataWith(Nbt().Int("SpawnX", 100).Int("SpawnY", 64).Int("SpawnZ", -200)),
         {100, 64, -200}},
        {"Y, Z, X as the game writes them",
         DataWith(Nbt().Int("SpawnY", 64).Int("SpawnZ", -200).Int("SpawnX", 100)),
         {100, 64, -200}},
        {"Z, X, Y among other members",
         DataWith(Nbt()
                      .Int("SpawnZ", 3)
                      .String("LevelName", "w")
                      .Int("SpawnX", 1)
                      .Compound("GameRules")
                      .Int("SpawnY", 99)
                      .End()
                      .Int("SpawnY", 2)),
         {1, 2, 3}},
        {"SpawnX stored as TAG_Short stops the walk",
         DataWith(Nbt().Short("SpawnX", 100).Int("SpawnY", 64).Int("SpawnZ", -200)),
         {0, 0, 0}},
        {"SpawnY missing keeps SpawnX",
         DataWith(Nbt().Int("SpawnX", 100).Int("SpawnZ", -200)),
         {100, 0, 0}},
        {"SpawnZ as TAG_Long keeps X and Y",
         DataWith(Nbt().Int("SpawnX", 100).Int("SpawnY", 64).Long("SpawnZ", -200)),
         {100, 64, 0}},
        {"spawn only inside a nested compound",
         DataWith(
             Nbt().Compound("Player").Int("SpawnX", 5).Int("SpawnY", 6).Int("SpawnZ", 7).End()),
         {0, 0, 0}},
        {"Data a list, not a compound",
         Nbt().Compound("").List("Data", TAG_Int, 1).be32(5).Int("SpawnX", 5).End().bytes(),
         {0, 0, 0}},
        {"no Data", Nbt().Compound("").Int("SpawnX", 5).End().bytes(), {0, 0, 0}},
        {"file cut inside SpawnZ",
         Nbt()
             .Compound("")
             .Compound("Data")
             .Int("SpawnY", 64)
             .Int("SpawnX", 100)
             .tag(TAG_Int, "SpawnZ")
             .u8(0)
             .bytes(),
         {100, 64, 0}},
        {"empty file", Bytes{}, {0, 0, 0}},
    };
    for (const SpawnCase &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Spawn(WorldWithLevelNbt(c.nbt)), c.spawn);
    }
}

TEST(GetPlayerSpawn, ReadsThePlayersOwnSpawnInAnyOrder)
{
    for (bool yzx : {false, true}) {
        SCOPED_TRACE(yzx ? "Y, Z, X" : "X, Y, Z");
        fixture::LevelInfo info;
        info.spawnX = 1;
        info.spawnY = 2;
        info.spawnZ = 3;
        info.playerSpawnX = -40;
        info.playerSpawnY = 70;
        info.playerSpawnZ = 123456;
        info.spawnYZX = yzx;
        const std::string world = WorldWithLevelNbt(fixture::LevelDatNbt(info));
        EXPECT_EQ(PlayerSpawn(world), (Xyz{-40, 70, 123456}));
        EXPECT_EQ(Spawn(world), (Xyz{1, 2, 3}));
    }
}

TEST(GetPlayer, TruncatesThePositionTowardZero)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct PosCase {
        double x, y, z;
        Xyz expected;
    };
    const PosCase cases[] = {
        {-0.7, 64.5, 10.9, {0, 64, 10}},
        {-1.5, 0.0, -0.0, {-1, 0, 0}},
        {2147483647.9, -2147483648.9, 1e-300, {INT32_MAX, INT32_MIN, 0}},
        {2147483648.0, -2147483649.0, nan, {INT32_MIN, INT32_MIN, INT32_MIN}},
        {inf, -inf, 3e10, {INT32_MIN, INT32_MIN, INT32_MIN}},
    };
    for (const PosCase &c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << ", " << c.y << ", " << c.z);
        fixture::LevelInfo info;
        info.posX = c.x;
        info.posY = c.y;
        info.posZ = c.z;
        EXPECT_EQ(Player(WorldWithLevelNbt(fixture::LevelDatNbt(info))), c.expected);
    }
}

TEST(GetPlayer, ReadsTheThreeDoublesAfterAnyListHeader)
{
    // Pos declared as a list of two floats: the 24 bytes after its header are still read.
    const Bytes nbt = DataWith(
        Nbt().Compound("Player").List("Pos", TAG_Float, 2).f64(1.5).f64(2.5).f64(-3.5).End());
    EXPECT_EQ(Player(WorldWithLevelNbt(nbt)), (Xyz{1, 2, -3}));
}

TEST(LevelQueries, WithoutPlayerTheAnswersAboutThePlayerAreZero)
{
    fixture::LevelInfo info;
    info.hasPlayer = false;
    info.spawnX = 8;
    const std::string world = WorldWithLevelNbt(fixture::LevelDatNbt(info));
    EXPECT_EQ(Player(world), (Xyz{0, 0, 0}));
    EXPECT_EQ(PlayerSpawn(world), (Xyz{0, 0, 0}));
    EXPECT_EQ(Spawn(world).x, 8);
}

TEST(GetRandomSeed, ReturnsAndKeepsTheSeed)
{
    fixture::LevelInfo info;
    info.seed = -6022422484934062387LL;
    const std::string seeded = WorldWithLevelNbt(fixture::LevelDatNbt(info));
    long long seed = 1;
    GetRandomSeed(seeded.c_str(), &seed);
    EXPECT_EQ(seed, info.seed);
    EXPECT_EQ(Library.worldSeed, info.seed);

    const std::string unseeded =
        WorldWithLevelNbt(DataWith(Nbt().Int("RandomSeed", 77).Int("SpawnX", 1)));
    GetRandomSeed(unseeded.c_str(), &seed);
    EXPECT_EQ(seed, 0) << "a RandomSeed of another type is absent";
    EXPECT_EQ(Library.worldSeed, 0) << "the earlier seed is replaced";
}

// Every query on world answers zeros and GetRandomSeed clears the kept seed.
void ExpectAllZero(const std::string &world)
{
    EXPECT_EQ(Spawn(world), (Xyz{0, 0, 0}));
    EXPECT_EQ(PlayerSpawn(world), (Xyz{0, 0, 0}));
    EXPECT_EQ(Player(world), (Xyz{0, 0, 0}));
    Library.worldSeed = 99;
    long long seed = 99;
    GetRandomSeed(world.c_str(), &seed);
    EXPECT_EQ(seed, 0);
    EXPECT_EQ(Library.worldSeed, 0);
}

TEST(LevelQueries, WorldWithoutLevelDatAnswersZeros)
{
    ExpectAllZero(fixture::TempDir("gelvane-level"));
    ExpectAllZero(fixture::TempDir("gelvane-level") + "/no/such/world");
}

TEST(LevelQueries, LevelDatThatIsNoGzipNbtAnswersZeros)
{
    const std::string world = fixture::TempDir("gelvane-level");
    fixture::LevelInfo info;
    info.spawnX = 5;
    Bytes gz = fixture::GzipCompress(fixture::LevelDatNbt(info));
    for (size_t i = 12; i + 8 < gz.size(); i++)
        gz[i] = uint8_t(gz[i] ^ 0xA5);
    ASSERT_TRUE(fixture::WriteFile(world + "/level.dat", gz));
    ExpectAllZero(world);
}

TEST(LevelQueries, PathTooLongForItsBufferIsNotCutShort)
{
    // world + "/level.dat" is 260 characters; cut to 255 it would name world + "/leve",
    // which holds a readable level.dat.
    const std::string base = fixture::TempDir("gelvane-level");
    ASSERT_LT(base.size(), 200u);
    const std::string world = base + "/" + std::string(250 - base.size() - 1, 'w');
    ASSERT_EQ(world.size(), 250u);
    fixture::LevelInfo info;
    info.spawnX = 5;
    info.seed = 5;
    info.posX = 5;
    info.playerSpawnX = 5;
    ASSERT_TRUE(
        fixture::WriteFile(world + "/leve", fixture::GzipCompress(fixture::LevelDatNbt(info))));
    ExpectAllZero(world);
}

} // namespace
