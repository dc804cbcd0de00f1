// The four level.dat queries, on level.dat files written for each case.
#include "library_state.h"
#include "world/gzip_file.h"
#include "world/level_info.h"
#include "world/nbt.h"

#include "gelvane.h"
#include "gelvane_ext.h"

#include "fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <string>

namespace
{

using fixture::Bytes;
using fixture::Nbt;

// Coordinates as a query answered them, gathered so that one EXPECT_EQ checks all three. The
// defaulted operator== compares x, y and z, and braces such as {100, 64, -200} build an expected
// value directly.
struct Xyz {
    int x, y, z;
    bool operator==(const Xyz &) const = default;
};

// GoogleTest finds this operator by argument-dependent lookup, so a failed comparison prints (100,
// 64, 0) rather than raw bytes. For that it has to stay in the namespace of Xyz.
std::ostream &operator<<(std::ostream &os, const Xyz &v)
{
    return os << "(" << v.x << ", " << v.y << ", " << v.z << ")";
}

// Writes level.dat holding the gzip of nbt into a fresh world folder.
std::string WorldWithLevelNbt(const Bytes &nbt)
{
    const std::string dir = fixture::TempDir("gelvane-level");
    // EXPECT_TRUE and not ASSERT_TRUE, because the ASSERT macros return without a value and cannot
    // be used in a function that returns one. After a failed write the calling test therefore goes
    // on.
    EXPECT_TRUE(fixture::WriteFile(dir + "/level.dat", fixture::GzipCompress(nbt)));
    return dir;
}

Xyz Spawn(const std::string &world)
{
    // No test here expects -9, so a query that leaves an output unwritten fails the comparison
    // instead of passing as 0. PlayerSpawn and Player start from the same value for the same
    // reason.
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
    // The bytes of members go in as they are, so members must hold complete tags and no End of its
    // own for Data. The two End calls close Data and then the root.
    return Nbt().Compound("").Compound("Data").raw(members.bytes()).End().End().bytes();
}

// nbt is the plain tag data, which WorldWithLevelNbt compresses. spawn is compared whole, so the
// zeros in it are expected answers too.
struct SpawnCase {
    const char *what;
    Bytes nbt;
    Xyz spawn;
};

// Members may stand in any order, but the answer is filled as X, Y, Z and ends at the first that
// is absent or no TAG_Int: SpawnX 100 and SpawnZ -200 without SpawnY give {100, 0, 0}, not {100,
// 0, -200}. Only direct members of Data count, so the SpawnY 99 inside GameRules is passed over
// for the 2 that follows.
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
        // Each case gets its own folder, so the answer cannot come from the level.dat that the
        // library kept from the case before.
        EXPECT_EQ(Spawn(WorldWithLevelNbt(c.nbt)), c.spawn);
    }
}

// The player's spawn uses the same member names inside Player as the world's spawn does in Data.
// The six values differ and both queries run on the same file, so reading from the wrong compound
// would show.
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
    // Truncation drops the fraction, so -0.7 gives 0 where rounding down would give -1. The range
    // is judged after truncation: 2147483647.9 still fits as INT32_MAX, while 2147483648.0 does
    // not. What does not fit, NaN and both infinities included, gives INT32_MIN whatever its sign;
    // a bare C++ cast would be undefined there.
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
    // Two floats, as the header declares, would account for only 8 bytes, yet the third double is
    // read as well: -3.5 becomes -3 by truncation toward zero.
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
    // The nonzero SpawnX proves that the file was read, so the zeros above come from the absent
    // Player and not from an unreadable level.dat.
    EXPECT_EQ(Spawn(world).x, 8);
}

TEST(GetRandomSeed, ReturnsAndKeepsTheSeed)
{
    fixture::LevelInfo info;
    info.seed = -6022422484934062387LL;
    const std::string seeded = WorldWithLevelNbt(fixture::LevelDatNbt(info));
    long long seed = 1;
    // The seed goes to two places, the caller's variable and Library.worldSeed, and both are
    // checked. This one needs more than 32 bits, so a narrowed copy would show.
    GetRandomSeed(seeded.c_str(), &seed);
    EXPECT_EQ(seed, info.seed);
    EXPECT_EQ(Library.worldSeed, info.seed);

    const std::string unseeded =
        WorldWithLevelNbt(DataWith(Nbt().Int("RandomSeed", 77).Int("SpawnX", 1)));
    // seed still holds the first world's value here, so reading 0 proves that an absent seed is
    // written as 0 and not left alone.
    GetRandomSeed(unseeded.c_str(), &seed);
    EXPECT_EQ(seed, 0) << "a RandomSeed of another type is absent";
    EXPECT_EQ(Library.worldSeed, 0) << "the earlier seed is replaced";
}

TEST(GetRandomSeed, ReadsTheSeedOfWorldGenSettingsWhereThereIsNoRandomSeed)
{
    const Bytes modern =
        DataWith(Nbt().Compound("WorldGenSettings").Byte("bonus_chest", 0).Long("seed", -42).End());
    long long seed = 0;
    GetRandomSeed(WorldWithLevelNbt(modern).c_str(), &seed);
    EXPECT_EQ(seed, -42);

    // WorldGenSettings comes first, so a walk that stopped at the first seed it met would answer
    // 1.
    const Bytes both =
        DataWith(Nbt().Compound("WorldGenSettings").Long("seed", 1).End().Long("RandomSeed", 2));
    GetRandomSeed(WorldWithLevelNbt(both).c_str(), &seed);
    EXPECT_EQ(seed, 2) << "RandomSeed is the seed wherever it stands";
}

// A bit needs the whole value, while the queries let partial answers stand: SpawnX and SpawnY
// without SpawnZ set no bit, though GetSpawn keeps the coordinates it reached. The bits also tell
// a stored 0 from an absent value, which the queries answer alike.
TEST(GvLevelValues, SetsABitExactlyWhereTheQueryReadsItsValue)
{
    const int all = GV_LEVEL_SPAWN | GV_LEVEL_PLAYER_SPAWN | GV_LEVEL_PLAYER | GV_LEVEL_SEED;
    fixture::LevelInfo zeros;
    zeros.spawnY = zeros.playerSpawnY = 0;
    zeros.posX = zeros.posY = zeros.posZ = 0.0;
    fixture::LevelInfo noPlayer;
    noPlayer.hasPlayer = false;
    const Bytes full = fixture::LevelDatNbt(fixture::LevelInfo{});
    struct ValuesCase {
        const char *what;
        Bytes nbt;
        int values;
    };
    // Player's two bits are independent, as the cases with only Pos and only the spawn show. In
    // the file cut inside Pos, the seed read before the cut still counts, but two doubles of three
    // make no position.
    const ValuesCase cases[] = {
        {"every value", full, all},
        {"every value 0 is still present", fixture::LevelDatNbt(zeros), all},
        {"no Player", fixture::LevelDatNbt(noPlayer), GV_LEVEL_SPAWN | GV_LEVEL_SEED},
        {"SpawnZ missing", DataWith(Nbt().Int("SpawnX", 1).Int("SpawnY", 2)), 0},
        {"SpawnX a TAG_Short", DataWith(Nbt().Short("SpawnX", 1).Int("SpawnY", 2).Int("SpawnZ", 3)),
         0},
        {"spawn in the order Y, Z, X",
         DataWith(Nbt().Int("SpawnY", 2).Int("SpawnZ", 3).Int("SpawnX", 1)), GV_LEVEL_SPAWN},
        {"the seed of 1.16 and later",
         DataWith(Nbt().Compound("WorldGenSettings").Long("seed", 0).End()), GV_LEVEL_SEED},
        {"RandomSeed a TAG_Int", DataWith(Nbt().Int("RandomSeed", 5)), 0},
        {"Player holding only Pos",
         DataWith(Nbt().Compound("Player").DoubleList("Pos", {1, 2, 3}).End()), GV_LEVEL_PLAYER},
        {"Player holding only its spawn",
         DataWith(
             Nbt().Compound("Player").Int("SpawnX", 1).Int("SpawnY", 2).Int("SpawnZ", 3).End()),
         GV_LEVEL_PLAYER_SPAWN},
        {"Pos a TAG_Int", DataWith(Nbt().Compound("Player").Int("Pos", 1).End()), 0},
        {"file cut inside Pos",
         Nbt()
             .Compound("")
             .Compound("Data")
             .Long("RandomSeed", 3)
             .Compound("Player")
             .List("Pos", TAG_Double, 3)
             .f64(1)
             .f64(2)
             .bytes(),
         GV_LEVEL_SEED},
        {"no Data",
         Nbt().Compound("").Int("SpawnX", 1).Int("SpawnY", 2).Int("SpawnZ", 3).End().bytes(), 0},
        {"empty file", Bytes{}, 0},
    };
    for (const ValuesCase &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(GvLevelValues(WorldWithLevelNbt(c.nbt).c_str()), c.values);
    }
    EXPECT_EQ(GvLevelValues(fixture::TempDir("gelvane-level").c_str()), 0) << "no level.dat";
    EXPECT_EQ(GvLevelValues(nullptr), 0);
}

// level.dat with SpawnX = spawnX, gzip-compressed to the same size whatever spawnX is.
Bytes LevelWithSpawnX(int32_t spawnX)
{
    return fixture::GzipCompress(
        DataWith(Nbt().Int("SpawnX", spawnX).Int("SpawnY", 0).Int("SpawnZ", 0)));
}

// After a rewrite that changes none of the three, each later step changes just one of time,
// identity and size, to show that it forces a new read by itself. SpawnX rises by one with each
// write, which tells the answers apart. The steps build on one another, so their order matters.
TEST(LevelFile, IsKeptWhileItsSizeTimeAndIdentityStay)
{
    namespace fs = std::filesystem;
    const std::string world = fixture::TempDir("gelvane-level");
    const std::string path = world + "/level.dat";
    ASSERT_TRUE(fixture::WriteFile(path, LevelWithSpawnX(1)));
    // A time that reads back as it was set, which on some systems' std::filesystem is a
    // whole second.
    fs::last_write_time(path, fs::last_write_time(path));
    EXPECT_EQ(Spawn(world).x, 1);
    const fs::file_time_type written = fs::last_write_time(path);

    // Were the sizes different, the library would read the file again and the next check could not
    // show the kept answer.
    ASSERT_EQ(LevelWithSpawnX(2).size(), LevelWithSpawnX(1).size());
    ASSERT_TRUE(fixture::WriteFile(path, LevelWithSpawnX(2)));
    // With the time set back, size, time and file are as they were at the first query, while the
    // content now says 2. Only a kept copy can still answer 1.
    fs::last_write_time(path, written);
    EXPECT_EQ(Spawn(world).x, 1) << "rewritten in place at the same size and time: kept";

    fs::last_write_time(path, written + std::chrono::seconds(1));
    EXPECT_EQ(Spawn(world).x, 2) << "a new time";

    ASSERT_TRUE(fixture::WriteFile(path + ".new", LevelWithSpawnX(3)));
    // The new file gets the time that the old one already has, and the rename preserves it. As the
    // size is equal too, only the file's identity is left to tell them apart.
    fs::last_write_time(path + ".new", written + std::chrono::seconds(1));
    fs::rename(path + ".new", path);
    EXPECT_EQ(Spawn(world).x, 3) << "replaced by a rename, as the game saves it";

    Bytes longer = LevelWithSpawnX(4);
    longer.push_back(0); // bytes after the gzip stream are passed over
    ASSERT_TRUE(fixture::WriteFile(path, longer));
    // The time is again that of the file before, so the one added byte is what has to be noticed.
    fs::last_write_time(path, written + std::chrono::seconds(1));
    EXPECT_EQ(Spawn(world).x, 4) << "a new size";

    fs::remove(path);
    // A kept copy must not answer for a file that no longer exists.
    EXPECT_EQ(Spawn(world).x, 0) << "gone";
    const std::string other = WorldWithLevelNbt(DataWith(Nbt().Int("SpawnX", 5)));
    EXPECT_EQ(Spawn(other).x, 5) << "another world";
}

TEST(LevelFile, InflatedPastTheBoundIsUnreadable)
{
    // The two sizes sit on either side of the bound: GZIP_FILE_MAX bytes must still be read, and
    // one more must not.
    for (const int64_t inflated : {int64_t(GZIP_FILE_MAX), int64_t(GZIP_FILE_MAX) + 1}) {
        SCOPED_TRACE(inflated);
        // root { Data { SpawnX 7 } pad[n] }: Data comes first, so only the bound stops it.
        const Bytes head = Nbt().Compound("").Compound("Data").Int("SpawnX", 7).End().bytes();
        // Built with length 0 only to be measured. The length field takes four bytes whatever it
        // holds, so the real header below has the same size.
        const Bytes padHeader = Nbt().tag(TAG_Byte_Array, "pad").be32(0).bytes();
        // The 1 is the End byte that closes the root after the padding. head is 24 bytes and
        // padHeader 10, so pad is inflated - 35, and all the parts together come to exactly
        // inflated.
        const int64_t pad = inflated - int64_t(head.size() + padHeader.size()) - 1;
        Bytes prefix = head;
        Nbt header = Nbt().tag(TAG_Byte_Array, "pad").be32(int32_t(pad));
        prefix.insert(prefix.end(), header.bytes().begin(), header.bytes().end());
        const std::string world = fixture::TempDir("gelvane-level");
        ASSERT_TRUE(fixture::WriteFile(world + "/level.dat",
                                       fixture::GzipWithZeros(prefix, pad, Nbt().End().bytes())));
        EXPECT_EQ(Spawn(world).x, inflated <= GZIP_FILE_MAX ? 7 : 0);
    }
}

// Every query on world answers zeros and GetRandomSeed clears the kept seed.
void ExpectAllZero(const std::string &world)
{
    EXPECT_EQ(Spawn(world), (Xyz{0, 0, 0}));
    EXPECT_EQ(PlayerSpawn(world), (Xyz{0, 0, 0}));
    EXPECT_EQ(Player(world), (Xyz{0, 0, 0}));
    // Both seeds start at 99, so a GetRandomSeed that gave up early without writing would be
    // caught.
    Library.worldSeed = 99;
    long long seed = 99;
    GetRandomSeed(world.c_str(), &seed);
    EXPECT_EQ(seed, 0);
    EXPECT_EQ(Library.worldSeed, 0);
}

TEST(LevelQueries, WorldWithoutLevelDatAnswersZeros)
{
    ExpectAllZero(fixture::TempDir("gelvane-level"));
    // Here the world folder itself is missing, whereas the line above has a folder without the
    // file.
    ExpectAllZero(fixture::TempDir("gelvane-level") + "/no/such/world");
}

TEST(LevelQueries, LevelDatThatIsNoGzipNbtAnswersZeros)
{
    const std::string world = fixture::TempDir("gelvane-level");
    fixture::LevelInfo info;
    info.spawnX = 5;
    Bytes gz = fixture::GzipCompress(fixture::LevelDatNbt(info));
    // Damages the compressed data but leaves the last 8 bytes, the gzip trailer, and the start,
    // where a header without optional fields takes 10 bytes. The file still begins like a gzip
    // file and fails only while inflating. Writing i + 8 < size avoids an unsigned size - 8 that
    // could wrap.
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
    // The count of w's below is unsigned and would wrap for a base of 250 characters or more.
    // Staying under 200 rules that out and leaves at least 50 of them.
    ASSERT_LT(base.size(), 200u);
    const std::string world = base + "/" + std::string(250 - base.size() - 1, 'w');
    ASSERT_EQ(world.size(), 250u);
    // One nonzero value for each of the four queries, so whichever of them opened the shortened
    // path would fail ExpectAllZero.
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
