/*
 * Serialises a generated chunk as NBT, with the members of its Level compound and of each section
 * in a shuffled but repeatable order. Heights and the list of used sections are worked out first,
 * because several members need them and any of these may be written first. Block light is copied
 * as it stands, so it must be spread before the chunk is passed in.
 */
#include "chunk_writer.h"

#include "blocks.h"
#include "noise.h"

#include <algorithm>
#include <vector>

namespace sample
{

namespace
{

using fixture::Bytes;
using fixture::Nbt;

// The count must stay last, since it sizes the shuffle. A new member also needs a case in the
// switch, or it is silently left out.
enum LevelMember {
    X_POS,
    Z_POS,
    LAST_UPDATE,
    POPULATED,
    INHABITED,
    HEIGHT_MAP,
    ENTITIES,
    TILE_ENTITIES,
    BIOMES,
    SECTIONS,
    LEVEL_MEMBER_COUNT
};
enum SectionMember { Y, BLOCKS, DATA, SKY_LIGHT, BLOCK_LIGHT, SECTION_MEMBER_COUNT };

// A Fisher-Yates shuffle of 0 .. count - 1 driven by our own hash.
std::vector<int> Order(int count, uint32_t seed, int stream)
{
    std::vector<int> order(size_t(count), 0);
    for (int i = 0; i < count; i++)
        order[size_t(i)] = i;
    // Slot i swaps with a slot from 0 to i, so the result stays a permutation and each member is
    // written exactly once.
    for (int i = count - 1; i > 0; i--)
        std::swap(order[size_t(i)], order[Hash3(i, stream, 0, seed) % uint32_t(i + 1)]);
    return order;
}

// A section of nothing but air is kept if light reaches it, or that light would be lost.
bool SectionUsed(const fixture::ChunkContent &c, int s)
{
    for (int i = s * 4096; i < (s + 1) * 4096; i++)
        if (c.blocks[size_t(i)] != 0 || c.blockLight[size_t(i) / 2] != 0)
            return true;
    return false;
}

// Sky light: full above each column's highest block that stops light, none below it.
Bytes SkyLight(const std::vector<int> &heights, int s)
{
    Bytes out(2048, 0);
    for (int i = 0; i < 4096; i++) {
        int y = s * 16 + i / 256;
        // With a height of 64, y 64 and up get 15 and y 63 gets 0.
        if (y >= heights[size_t(i % 256)])
            out[size_t(i) / 2] |= uint8_t(i % 2 ? 0xF0 : 0x0F);
    }
    return out;
}

// Writes the bare members and the closing End, because compounds in an NBT list carry no tag type
// or name. The stream 100 + s gives each section a shuffle of its own.
void WriteSection(Nbt &n, const fixture::ChunkContent &c, const std::vector<int> &heights, int s,
                  uint32_t order)
{
    for (int member : Order(SECTION_MEMBER_COUNT, order, 100 + s)) {
        switch (member) {
        case Y:
            n.Byte("Y", int8_t(s));
            break;
        case BLOCKS:
            n.ByteArray("Blocks",
                        Bytes(c.blocks.begin() + s * 4096, c.blocks.begin() + (s + 1) * 4096));
            break;
        case DATA:
            n.ByteArray("Data", Bytes(2048, 0));
            break;
        case SKY_LIGHT:
            n.ByteArray("SkyLight", SkyLight(heights, s));
            break;
        case BLOCK_LIGHT:
            n.ByteArray("BlockLight", Bytes(c.blockLight.begin() + s * 2048,
                                            c.blockLight.begin() + (s + 1) * 2048));
            break;
        }
    }
    n.End();
}

} // namespace

Bytes SampleChunkNbt(int cx, int cz, const fixture::ChunkContent &c, uint32_t order)
{
    std::vector<int> heights(256, 0);
    for (int i = 0; i < 256; i++)
        for (int y = 255; y >= 0; y--)
            if (!PassesLight(c.blocks[size_t(y * 256 + i)])) {
                // One above the highest block that stops light; a column without one keeps 0 and
                // is lit all the way down.
                heights[size_t(i)] = y + 1;
                break;
            }
    std::vector<int> sections;
    for (int s = 0; s < 16; s++)
        if (SectionUsed(c, s))
            sections.push_back(s);

    Nbt n;
    n.Compound("").Compound("Level");
    for (int member : Order(LEVEL_MEMBER_COUNT, order, 0)) {
        switch (member) {
        case X_POS:
            n.Int("xPos", cx);
            break;
        case Z_POS:
            n.Int("zPos", cz);
            break;
        case LAST_UPDATE:
            // The masks keep negative coordinates in 0 to 255: chunk (-1, -1) gets 2000 + 1785 +
            // 255 = 4040.
            n.Long("LastUpdate", 2000 + (cx & 255) * 7 + (cz & 255));
            break;
        case POPULATED:
            n.Byte("TerrainPopulated", 1);
            break;
        case INHABITED:
            n.Long("InhabitedTime", 0);
            break;
        case HEIGHT_MAP:
            n.IntArray("HeightMap", std::vector<int32_t>(heights.begin(), heights.end()));
            break;
        case ENTITIES:
            n.List("Entities", 0, 0);
            break;
        case TILE_ENTITIES:
            n.List("TileEntities", 0, 0);
            break;
        case BIOMES:
            n.ByteArray("Biomes", c.biomes);
            break;
        case SECTIONS:
            // The list header states its length up front, so exactly that many sections must
            // follow. Type 10 is a compound; an empty list uses type 0.
            n.List("Sections", sections.empty() ? 0 : 10, int32_t(sections.size()));
            for (int s : sections)
                WriteSection(n, c, heights, s, order);
            break;
        }
    }
    n.End().End();
    return n.bytes();
}

} // namespace sample
