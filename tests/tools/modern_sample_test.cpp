// The sample world written as 1.18 writes it: every chunk draws, and IDBlock names the block
// and biome that the generator put where each column's scan stopped.
#include "block_light.h"
#include "fixture.h"
#include "modern_sample.h"
#include "overworld.h"
#include "sample_world.h"

#include "gelvane.h"
#include "world/chunk_cache.h"

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace
{

// The game's English name of a block or biome: its words capitalised, but for the few
// whose names say something else.
std::string DisplayName(const std::string &name)
{
    // The keys are full ids with their prefix, and a match returns before the general rule runs.
    // By that rule "minecraft:gold_block" would come out as "Gold Block".
    static const std::map<std::string, std::string> kOwnNames = {
        {"minecraft:lapis_ore", "Lapis Lazuli Ore"},
        {"minecraft:deepslate_lapis_ore", "Deepslate Lapis Lazuli Ore"},
        {"minecraft:gold_block", "Block of Gold"},
        {"minecraft:wheat", "Wheat Crops"},
        {"minecraft:amethyst_block", "Block of Amethyst"},
        {"minecraft:copper_block", "Block of Copper"},
        {"minecraft:raw_iron_block", "Block of Raw Iron"},
        {"minecraft:raw_copper_block", "Block of Raw Copper"},
        {"minecraft:raw_gold_block", "Block of Raw Gold"},
        {"minecraft:netherite_block", "Block of Netherite"},
    };
    const auto own = kOwnNames.find(name);
    if (own != kOwnNames.end())
        return own->second;
    std::string out;
    bool start = true;
    // An id without a colon is handled too: find gives npos, and adding 1 wraps it to 0, so the
    // whole string is taken.
    for (char c : name.substr(name.find(':') + 1)) {
        // An underscore becomes a space and makes the next letter a capital:
        // "minecraft:grass_block" gives "Grass Block". The cast is needed because toupper is
        // undefined for negative char values.
        out += c == '_' ? ' ' : start ? char(std::toupper(static_cast<unsigned char>(c))) : c;
        start = c == '_';
    }
    return out;
}

// Blocks that cover their whole cell and stop every scan.
bool Opaque(const std::string &name)
{
    // A covering block missing from this list only loses the exact check of its column. One
    // wrongly added would fail the test wherever a scan passes through it.
    return name == "minecraft:grass_block" || name == "minecraft:sand" ||
           name == "minecraft:stone" || name == "minecraft:gravel" || name == "minecraft:dirt";
}

TEST(ModernSampleWorld, DrawsWholeAndNamesItsBlocks)
{
    const std::string dir = fixture::TempDir("gelvane-modern-sample");
    sample::SampleOptions options;
    options.size = 6;
    options.modern = true;
    sample::SampleReport report;
    ASSERT_TRUE(sample::WriteSampleWorld(dir, options, &report)) << report.failedPath;
    const sample::ChunkSquare square = sample::OverworldSquare(options.size);
    const int side = (square.last - square.first + 1) * 16;
    // At zoom 1.0 this puts the square's first block at pixel 0. Chunks -3 to 2, for example, give
    // side 96 and centre 0.
    const double centre = square.first * 16 + side / 2.0;

    for (const char *dimension : {"", "/DIM-1", "/DIM1"}) {
        SCOPED_TRACE(dimension);
        std::vector<unsigned char> bits(size_t(side) * side * 4);
        DrawMap((dir + dimension).c_str(), centre, centre, 319, side, side, 1.0, bits.data(), 0,
                nullptr);
        int unfilled = 0;
        // The buffer starts zeroed, so a pixel that was never drawn has alpha 0 and is counted
        // here.
        for (size_t i = 3; i < bits.size(); i += 4)
            unfilled += bits[i] != 255;
        EXPECT_EQ(unfilled, 0);
    }

    // At the top, and cut through the deep layer, its caves of air and of cave air.
    const sample::Overworld world = sample::MakeOverworld(uint64_t(options.seed));
    for (int depth : {319, -30}) {
        SCOPED_TRACE(depth);
        // FindChunk takes neither a directory nor a depth, so the records read below must come
        // from the draw that follows, not from /DIM1 or the previous depth.
        CloseAll();
        std::vector<unsigned char> bits(size_t(side) * side * 4);
        DrawMap(dir.c_str(), centre, centre, depth, side, side, 1.0, bits.data(), 0, nullptr);
        int named = 0, stoppedAtTop = 0;
        for (int cz = square.first; cz <= square.last; cz++)
            for (int cx = square.first; cx <= square.last; cx++) {
                fixture::ChunkContent content;
                // The expected blocks are generated again from the same seed, so they don't depend
                // on the library's reading of the files.
                sample::GenerateOverworldChunk(world, cx, cz, content);
                sample::SpreadBlockLight(content);
                const fixture::ModernChunk model =
                    sample::ModernOverworldChunk(world, cx, cz, content);
                const ChunkData *chunk = FindChunk(cx, cz);
                ASSERT_NE(chunk, nullptr);
                for (int z = 0; z < 16; z++)
                    for (int x = 0; x < 16; x++) {
                        const int stop = chunk->heightMap[z * 16 + x];
                        int top = depth;
                        // State 0 and cave air are passed over. The bound ends an empty column at
                        // -64, the lowest level of the model.
                        while (top > -64 &&
                               (model.At(x, top, z) == 0 ||
                                model.states[model.At(x, top, z)].name == "minecraft:cave_air"))
                            top--;
                        // The scan may pass through blocks that don't cover their cell, so it can
                        // end below the first block found, but not above it.
                        ASSERT_LE(stop, top);
                        const std::string state = model.states[model.At(x, stop, z)].name;
                        if (Opaque(model.states[model.At(x, top, z)].name)) {
                            EXPECT_EQ(stop, top);
                            stoppedAtTop++;
                        }
                        const int above = stop + 64;
                        // Biomes are kept per 4x4x4 cell, 64 to a section, counted from y -64. For
                        // stop 70, z 5, x 9: above is 134, and 512 + 16 + 4 + 2 gives cell 534.
                        const std::string biome = model.biomes[model.cells[size_t(
                            above / 16 * 64 + above / 4 % 4 * 16 + z / 4 * 4 + x / 4)]];
                        int bx = 0, bz = 0;
                        const char *biomeName = nullptr;
                        // IDBlock takes pixels counted from the picture's corner and hands back
                        // world coordinates, hence the subtraction here and the bx and bz checks
                        // after it.
                        const char *name = IDBlock(cx * 16 + x - square.first * 16,
                                                   cz * 16 + z - square.first * 16, centre, centre,
                                                   side, side, 1.0, &bx, &bz, &biomeName);
                        ASSERT_EQ(bx, cx * 16 + x);
                        ASSERT_EQ(bz, cz * 16 + z);
                        EXPECT_EQ(name, DisplayName(state))
                            << "at " << bx << " " << stop << " " << bz;
                        EXPECT_EQ(biomeName, DisplayName(biome)) << "at " << bx << " " << bz;
                        named++;
                    }
            }
        EXPECT_EQ(named, side * side);
        if (depth == 319) {
            // Keeps the exact check from passing merely because hardly any column reached it.
            EXPECT_GT(stoppedAtTop, side * side / 2);
        }
    }
    // Held region files must be closed before the folder goes, since on Windows they would prevent
    // its removal.
    CloseAll();
    std::filesystem::remove_all(dir);
}

} // namespace
