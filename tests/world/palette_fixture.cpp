/*
 * Turns a Chunk description into NBT bytes. ChunkNbt writes the chunk's frame and passes each
 * section to WriteSection, which packs block and biome indices with PackIndices and writes them
 * through LongArray. The helpers append to one shared writer, so the order of calls is the order
 * of the bytes, and each compound opened needs its own End.
 */
#include "palette_fixture.h"

namespace palette_fixture
{

namespace
{

// Smallest bits for which 2^bits reaches n: 16 gives 4, 17 gives 5, and both 0 and 1 give 0.
int CeilLog2(size_t n)
{
    int bits = 0;
    while ((size_t(1) << bits) < n)
        bits++;
    return bits;
}

void LongArray(fixture::Nbt &nbt, const char *name, const std::vector<int64_t> &longs, int extra)
{
    std::vector<int64_t> written = longs;
    // The count below is taken after this change, so the array stays well formed and only
    // disagrees with the indices it should hold. Dropping more longs than there are leaves an
    // empty array.
    if (extra > 0)
        written.insert(written.end(), size_t(extra), 0);
    else if (extra < 0)
        written.resize(written.size() - std::min(written.size(), size_t(-extra)));
    nbt.tag(12, name).be32(int32_t(written.size()));
    for (int64_t v : written)
        nbt.be64(v);
}

void Palette(fixture::Nbt &nbt, const char *name, const std::vector<State> &palette)
{
    nbt.List(name, 10, int32_t(palette.size()));
    for (const State &state : palette) {
        if (!state.properties.empty()) {
            nbt.Compound("Properties");
            for (const auto &[key, value] : state.properties)
                nbt.String(key, value);
            nbt.End();
        }
        // List entries carry no tag or name of their own, so no Compound opens one, yet each still
        // needs this End.
        nbt.String("Name", state.name).End();
    }
}

void WriteSection(fixture::Nbt &nbt, const Chunk &chunk, const palette_fixture::Section &s)
{
    // A Level chunk with dataVersion 0 also counts as older than 2527 and so gets spanning
    // indices.
    const bool spanning = !chunk.root && chunk.dataVersion < 2527;
    const int bits = s.bits ? s.bits : StateBits(s.palette.size());
    if (!s.blockLight.empty())
        nbt.ByteArray("BlockLight", s.blockLight);
    if (chunk.root) {
        if (!s.palette.empty()) {
            nbt.Compound("block_states");
            if (!s.indices.empty())
                LongArray(nbt, "data", PackIndices(s.indices, bits, false), s.extraLongs);
            Palette(nbt, "palette", s.palette);
            nbt.End();
        }
        if (!s.biomes.empty()) {
            nbt.Compound("biomes");
            nbt.List("palette", 8, int32_t(s.biomes.size()));
            for (const std::string &b : s.biomes)
                nbt.be16(uint16_t(b.size())).raw(b);
            // Needs at least two biomes: a palette of one gives a width of 0, which PackIndices
            // cannot divide by.
            if (!s.biomeIndices.empty()) {
                std::vector<uint16_t> wide(s.biomeIndices.begin(), s.biomeIndices.end());
                LongArray(nbt, "data", PackIndices(wide, BiomeBits(s.biomes.size()), false), 0);
            }
            nbt.End();
        }
    } else {
        if (!s.indices.empty())
            LongArray(nbt, "BlockStates", PackIndices(s.indices, bits, spanning), s.extraLongs);
        if (!s.palette.empty())
            Palette(nbt, "Palette", s.palette);
    }
    nbt.Byte("Y", int8_t(s.y)).End();
}

} // namespace

int StateBits(size_t n)
{
    return std::max(4, CeilLog2(n));
}

int BiomeBits(size_t n)
{
    return CeilLog2(n);
}

std::vector<int64_t> PackIndices(const std::vector<uint16_t> &indices, int bits, bool spanning)
{
    const size_t perLong = size_t(64 / bits);
    // Both round up to whole longs: 4096 indices of 5 bits take 320 longs when spanning, and 342
    // at 12 per long otherwise.
    const size_t count = spanning ? (indices.size() * size_t(bits) + 63) / 64
                                  : (indices.size() + perLong - 1) / perLong;
    std::vector<uint64_t> longs(count, 0);
    for (size_t i = 0; i < indices.size(); i++)
        for (int b = 0; b < bits; b++) {
            if (!(indices[i] >> b & 1))
                continue;
            // With 5 bits, index 12 starts at bit 60 when spanning and runs on into the next long;
            // otherwise it starts at bit 64, leaving the top 4 bits of the first long at zero.
            const size_t pos = spanning ? i * size_t(bits) + size_t(b)
                                        : i / perLong * 64 + i % perLong * size_t(bits) + size_t(b);
            longs[pos / 64] |= uint64_t(1) << (pos % 64);
        }
    return std::vector<int64_t>(longs.begin(), longs.end());
}

fixture::Bytes ChunkNbt(const Chunk &chunk)
{
    fixture::Nbt nbt;
    nbt.Compound("");
    // A Level layout chunk holds DataVersion beside Level, not in it, so it goes either here or
    // after Level's End.
    if (!chunk.root && chunk.dataVersion && !chunk.dataVersionAfterLevel)
        nbt.Int("DataVersion", chunk.dataVersion);
    if (!chunk.root)
        nbt.Compound("Level");
    else if (chunk.dataVersion)
        nbt.Int("DataVersion", chunk.dataVersion);
    nbt.Int("xPos", chunk.x).Int("zPos", chunk.z);
    if (!chunk.status.empty())
        nbt.String("Status", chunk.status);
    if (chunk.root && chunk.hasYPos)
        nbt.Int("yPos", chunk.yPos);
    if (!chunk.biomeIds.empty())
        nbt.IntArray("Biomes", chunk.biomeIds);
    // Height maps are long arrays in a compound, which a walk must pass over whole.
    nbt.Compound("Heightmaps");
    LongArray(nbt, "WORLD_SURFACE", std::vector<int64_t>(37, -1), 0);
    nbt.End();
    nbt.List(chunk.root ? "sections" : "Sections", 10, int32_t(chunk.sections.size()));
    for (const palette_fixture::Section &s : chunk.sections)
        WriteSection(nbt, chunk, s);
    if (!chunk.root) {
        // Closes Level, so that a late DataVersion lands in the root compound.
        nbt.End();
        if (chunk.dataVersion && chunk.dataVersionAfterLevel)
            nbt.Int("DataVersion", chunk.dataVersion);
    }
    nbt.End();
    return nbt.bytes();
}

} // namespace palette_fixture
