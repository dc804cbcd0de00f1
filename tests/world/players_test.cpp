// GvGetPlayers over player folders written for each case.
#include "gelvane_ext.h"
#include "world/nbt.h"

#include "fixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

namespace
{

using fixture::Bytes;
using fixture::Nbt;

// A player file: root { <before> Pos <after> }, gzip-compressed.
Bytes PlayerFile(const Nbt &before, const Nbt &pos, const Nbt &after = Nbt())
{
    // The parts are joined as raw bytes in the order given, so a case can put Dimension before or
    // after Pos and show that the reader depends on neither order.
    return fixture::GzipCompress(
        Nbt().Compound("").raw(before.bytes()).raw(pos.bytes()).raw(after.bytes()).End().bytes());
}

Nbt Pos(double x, double y, double z)
{
    return Nbt().DoubleList("Pos", {x, y, z});
}

// One file and what must come of it. dimension is -1, 0 or 1 for the three known ones and 2 for a
// missing or other one; it is not looked at when readable is false.
struct PlayerCase {
    const char *name;
    Bytes file;
    bool readable;
    int dimension;
};

// The files are written out of name order, so a sorted result cannot come from the order of
// writing.
TEST(GvGetPlayers, ReadsEachReadableFileSortedByUuid)
{
    const std::string world = fixture::TempDir("gelvane-players");
    const std::string folder = world + "/playerdata/";
    const PlayerCase cases[] = {
        {"f-int-nether.dat", PlayerFile(Nbt().Int("Dimension", -1), Pos(1.5, 2, -3.25)), true, -1},
        {"e-named-end.dat",
         PlayerFile(Nbt(), Pos(1, 2, 3), Nbt().String("Dimension", "minecraft:the_end")), true, 1},
        {"d-named-overworld.dat",
         PlayerFile(Nbt().String("Dimension", "minecraft:overworld"), Pos(4, 5, 6)), true, 0},
        {"c-named-nether.dat",
         PlayerFile(Nbt().String("Dimension", "minecraft:the_nether"), Pos(7, 8, 9)), true, -1},
        {"b-int-overworld.dat", PlayerFile(Nbt().Int("Dimension", 0), Pos(0, 0, 0)), true, 0},
        {"g-int-end.dat", PlayerFile(Nbt().Int("Dimension", 1), Pos(0, 0, 0)), true, 1},
        {"h-int-other.dat", PlayerFile(Nbt().Int("Dimension", 7), Pos(0, 0, 0)), true, 2},
        {"i-named-other.dat", PlayerFile(Nbt().String("Dimension", "mymod:mining"), Pos(0, 0, 0)),
         true, 2},
        {"j-no-dimension.dat", PlayerFile(Nbt(), Pos(0, 0, 0)), true, 2},
        {"k-dimension-a-byte.dat", PlayerFile(Nbt().Byte("Dimension", 0), Pos(0, 0, 0)), true, 2},
        {"l-pos-of-two.dat", PlayerFile(Nbt(), Nbt().DoubleList("Pos", {1, 2})), false, 0},
        {"m-pos-of-floats.dat",
         PlayerFile(Nbt(), Nbt().List("Pos", TAG_Float, 3).f32(1).f32(2).f32(3)), false, 0},
        {"n-pos-nested.dat",
         PlayerFile(Nbt().Compound("Inner").raw(Pos(1, 2, 3).bytes()).End(), Nbt()), false, 0},
        {"o-pos-cut-short.dat",
         fixture::GzipCompress(Nbt().Compound("").List("Pos", TAG_Double, 3).f64(1).f64(2).bytes()),
         false, 0},
        {"p-not-gzip.dat", Bytes(100, 0xA5), false, 0},
        {"q-empty.dat", Bytes{}, false, 0},
        {"a-backup.dat_old", PlayerFile(Nbt(), Pos(0, 0, 0)), false, 0},
        {".dat", PlayerFile(Nbt(), Pos(0, 0, 0)), false, 0},
    };
    // The expected count comes from the table's flags, so a new row needs no other change as long
    // as the total fits the 32 places below.
    int readable = 0;
    for (const PlayerCase &c : cases) {
        ASSERT_TRUE(fixture::WriteFile(folder + c.name, c.file));
        readable += c.readable;
    }
    // A folder whose name ends like a player file must not be counted.
    std::filesystem::create_directory(folder + "a-folder.dat");

    GvPlayer players[32];
    ASSERT_EQ(GvGetPlayers(world.c_str(), players, 32), readable);
    // Without a buffer the call still returns the count, which lets a caller size its array first.
    EXPECT_EQ(GvGetPlayers(world.c_str(), nullptr, 0), readable);
    std::map<std::string, const GvPlayer *> byUuid;
    for (int i = 0; i < readable; i++) {
        if (i > 0) {
            // Strictly less, so the same player listed twice fails too.
            EXPECT_LT(std::string(players[i - 1].uuid), std::string(players[i].uuid));
        }
        byUuid[players[i].uuid] = &players[i];
    }
    for (const PlayerCase &c : cases) {
        SCOPED_TRACE(c.name);
        const std::string name = c.name;
        // Cuts the last four characters: "f-int-nether.dat" becomes "f-int-nether", and ".dat"
        // becomes an empty name that must not be found.
        const auto found = byUuid.find(name.substr(0, name.size() - 4));
        // Fatal on purpose: the line that reads found->second relies on the entry being there
        // whenever the case is readable.
        ASSERT_EQ(found != byUuid.end(), c.readable);
        if (c.readable) {
            EXPECT_EQ(found->second->dimension, c.dimension);
        }
    }
    const GvPlayer &nether = *byUuid.at("f-int-nether");
    EXPECT_EQ(nether.x, 1.5);
    EXPECT_EQ(nether.y, 2.0);
    EXPECT_EQ(nether.z, -3.25);
}

// The return value counts all the players while capacity limits only what is written.
TEST(GvGetPlayers, WritesNoMoreThanCapacity)
{
    const std::string world = fixture::TempDir("gelvane-players");
    const std::string longName(60, 'u');
    for (const std::string &name : {std::string("b"), std::string("a"), longName})
        ASSERT_TRUE(fixture::WriteFile(world + "/playerdata/" + name + ".dat",
                                       PlayerFile(Nbt(), Pos(1, 2, 3))));
    GvPlayer players[3];
    // A marker in the second place, which a call with capacity 1 must leave alone.
    players[1].dimension = 99;
    EXPECT_EQ(GvGetPlayers(world.c_str(), players, 1), 3);
    // "b" was written first, yet "a" fills the only place: the sorting comes before the cut to
    // capacity.
    EXPECT_STREQ(players[0].uuid, "a");
    EXPECT_EQ(players[1].dimension, 99) << "written past capacity";
    // A negative capacity is treated like 0 and still gives the count.
    EXPECT_EQ(GvGetPlayers(world.c_str(), players, -5), 3);
    ASSERT_EQ(GvGetPlayers(world.c_str(), players, 3), 3);
    // A name of 60 characters is cut to its first 39.
    EXPECT_EQ(std::string(players[2].uuid), longName.substr(0, 39));
}

TEST(GvGetPlayers, WorldWithoutPlayersHasNone)
{
    const std::string base = fixture::TempDir("gelvane-players");
    GvPlayer player;
    EXPECT_EQ(GvGetPlayers(base.c_str(), &player, 1), 0) << "no playerdata folder";
    EXPECT_EQ(GvGetPlayers(nullptr, &player, 1), 0);
    // world + "/playerdata/p.dat" of 255 bytes is read, of 256 bytes is not opened at all.
    for (const size_t pathLength : {size_t(255), size_t(256)}) {
        SCOPED_TRACE(pathLength);
        // "/playerdata/p.dat" has 17 characters and the slash after base is one more. For a base
        // of 30, length 255 leaves 207 letters: 30 + 1 + 207 + 17 = 255. The base must be short
        // enough for the subtraction not to wrap round.
        const std::string world = base + "/" + std::string(pathLength - 17 - base.size() - 1, 'w');
        ASSERT_TRUE(
            fixture::WriteFile(world + "/playerdata/p.dat", PlayerFile(Nbt(), Pos(1, 2, 3))));
        // The file exists in both rounds, so a 0 can only come from the length of the path.
        EXPECT_EQ(GvGetPlayers(world.c_str(), &player, 1), pathLength <= GV_PATH_MAX ? 1 : 0);
    }
}

} // namespace
