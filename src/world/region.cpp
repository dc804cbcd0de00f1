#include "world/region.h"

#include "world/chunk_cache.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

ChunkLoader callerLoader = {};

namespace
{

// Allocates both scratch buffers on first use; 0 when memory ran out, so a later load
// tries again.
int GetScratch(ChunkLoader *loader)
{
    if (!loader->regionBuffer)
        loader->regionBuffer = static_cast<uint8_t *>(malloc(REGION_BUFFER_SIZE));
    if (!loader->inflateBuffer)
        loader->inflateBuffer = static_cast<uint8_t *>(malloc(INFLATE_BUFFER_SIZE));
    if (!loader->scratch)
        loader->scratch = static_cast<ChunkScratch *>(calloc(1, sizeof(ChunkScratch)));
    return loader->regionBuffer && loader->inflateBuffer && loader->scratch;
}

// Moves to the absolute offset and reads up to n bytes into dst; the count that arrived,
// or -1 when the move or the read failed.
int64_t ReadAt(FILE *file, int64_t offset, uint8_t *dst, size_t n)
{
#if defined(_WIN32)
    const int moved = _fseeki64(file, offset, SEEK_SET);
#else
    const int moved = off_t(offset) == offset ? fseeko(file, off_t(offset), SEEK_SET) : -1;
#endif
    if (moved != 0)
        return -1;
    const size_t got = fread(dst, 1, n, file);
    return ferror(file) ? -1 : int64_t(got);
}

// Reads the chunk's record from the region file into regionBuffer and returns the length
// of its compressed data (after the compression byte), or -1 when it is absent or unfit.
int32_t ReadChunkRecord(uint8_t *regionBuffer, const char *dir, int32_t x, int32_t z)
{
    char path[REGION_PATH_SIZE];
    const int length =
        snprintf(path, sizeof path, "%s/region/r.%d.%d.mca", dir, int(x >> 5), int(z >> 5));
    if (length < 0 || length >= REGION_PATH_SIZE)
        return -1;
    FILE *file = fopen(path, "rb");
    if (!file)
        return -1;
    setvbuf(file, nullptr, _IONBF, 0); // two exact reads: the location entry, then the sectors

    uint8_t entry[4];
    const int64_t entryOffset = ((int64_t(z) & 31) * 32 + (int64_t(x) & 31)) * 4;
    int32_t data = -1;
    if (ReadAt(file, entryOffset, entry, sizeof entry) == int64_t(sizeof entry)) {
        const int64_t first = int64_t(entry[0]) << 16 | int64_t(entry[1]) << 8 | entry[2];
        const size_t count = entry[3];
        const int64_t got = first == 0 ? -1
                                       : ReadAt(file, first * REGION_SECTOR_SIZE, regionBuffer,
                                                count * REGION_SECTOR_SIZE);
        if (got >= 5) {
            const int64_t l =
                int32_t(uint32_t(regionBuffer[0]) << 24 | uint32_t(regionBuffer[1]) << 16 |
                        uint32_t(regionBuffer[2]) << 8 | regionBuffer[3]);
            if (l >= 1 && 4 + l <= got && regionBuffer[4] == 2)
                data = int32_t(l - 1);
        }
    }
    fclose(file);
    return data;
}

// True when the name read into text (length bytes) is key.
bool NameEquals(const char *text, int length, const char *key)
{
    return length >= 0 && size_t(length) == strlen(key) && memcmp(text, key, size_t(length)) == 0;
}

// Copies a byte array payload of at most limit bytes to dst; 0 for a negative or too
// long array, which the record cannot take.
int ReadSectionArray(NbtReader r, uint8_t *dst, int32_t limit)
{
    const int32_t n = NbtReadInt(r);
    if (n < 0 || n > limit)
        return 0;
    NbtReadBytes(r, dst, n);
    return 1;
}

// Reads the section at the reader into chunk: its Y first, wherever it stands, then a walk
// over all its members from the start for the two arrays; 0 when the section is unfit.
int ReadSection(NbtReader r, ChunkScratch *chunk)
{
    const int64_t start = NbtTell(r);
    if (NbtFindTag(r, "Y") != TAG_Byte)
        return 0;
    const int s = NbtReadByte(r);
    if (s >= CHUNK_SECTION_COUNT)
        return 0;
    chunk->writtenSections |= uint16_t(1u << s);
    NbtSeek(r, start);
    for (;;) {
        const int type = NbtReadByte(r);
        if (type == TAG_End)
            return 1;
        char name[16];
        const int length = NbtReadName(r, name, sizeof name);
        if (type == TAG_Byte_Array && NameEquals(name, length, "Blocks")) {
            if (!ReadSectionArray(r, chunk->blocks + s * SECTION_BLOCKS, SECTION_BLOCKS))
                return 0;
        } else if (type == TAG_Byte_Array && NameEquals(name, length, "BlockLight")) {
            if (!ReadSectionArray(r, chunk->blockLight + s * SECTION_LIGHT, SECTION_LIGHT))
                return 0;
        } else {
            NbtSkipPayload(r, type);
        }
    }
}

// Copies the first CHUNK_COLUMN_COUNT bytes of the Biomes array at the reader and passes
// over any more; columns that a shorter array leaves out get biome 0.
void ReadBiomes(NbtReader r, ChunkScratch *chunk)
{
    const int32_t n = NbtReadInt(r);
    const int32_t copied = n < 0 ? 0 : n < CHUNK_COLUMN_COUNT ? n : CHUNK_COLUMN_COUNT;
    NbtReadBytes(r, chunk->biomes, copied);
    memset(chunk->biomes + copied, 0, size_t(CHUNK_COLUMN_COUNT - copied));
    NbtSkip(r, int64_t(n) - copied);
}

// 0 when the chunk's Level names other coordinates in xPos or zPos. A location entry read
// while the game moves chunks, or left behind by a crash, can lead to another chunk's
// record, which must not be drawn in this one's place; data without them is taken as is.
int IsChunkAt(NbtReader r, int32_t x, int32_t z)
{
    NbtSkipRootHeader(r);
    if (NbtFindTag(r, "Level") != TAG_Compound)
        return 0;
    const int64_t level = NbtTell(r);
    if (NbtFindTag(r, "xPos") == TAG_Int && NbtReadInt(r) != x)
        return 0;
    NbtSeek(r, level);
    return NbtFindTag(r, "zPos") != TAG_Int || NbtReadInt(r) == z;
}

} // namespace

ChunkData *LoadChunk(const char *dir, int32_t x, int32_t z)
{
    ChunkData *chunk = AcquireChunk();
    if (!chunk)
        return nullptr;
    if (ReadRegionChunk(dir, x, z, chunk))
        return chunk;
    DiscardChunk(chunk);
    return nullptr;
}

int ReadRegionChunk(const char *dir, int32_t x, int32_t z, ChunkData *chunk)
{
    return ReadRegionChunkWith(&callerLoader, dir, x, z) && StoreChunk(callerLoader.scratch, chunk);
}

int ReadRegionChunkWith(ChunkLoader *loader, const char *dir, int32_t x, int32_t z)
{
    if (!dir || !GetScratch(loader))
        return 0;
    const int32_t compressed = ReadChunkRecord(loader->regionBuffer, dir, x, z);
    if (compressed < 0)
        return 0;
    size_t produced = 0;
    if (!InflateChunk(&loader->inflater, loader->regionBuffer + 5, size_t(compressed),
                      loader->inflateBuffer, INFLATE_BUFFER_SIZE, &produced))
        return 0;
    int32_t cursor = 0;
    const NbtReader r = NbtMemoryReader(loader->inflateBuffer, int32_t(produced), &cursor);
    if (!IsChunkAt(r, x, z))
        return 0;
    cursor = 0;
    return ParseChunkInto(r, loader->scratch);
}

int ParseChunk(NbtReader r, ChunkData *chunk)
{
    return GetScratch(&callerLoader) && ParseChunkInto(r, callerLoader.scratch) &&
           StoreChunk(callerLoader.scratch, chunk);
}

// Biomes and Sections are searched for from the start of Level each, since the game
// stores the members of a compound in no fixed order. Data that runs out inside Biomes or
// the sections fails the load instead of passing its zero fill off as the chunk's content:
// a whole chunk still has the end tags of Level and the root after either.
int ParseChunkInto(NbtReader r, ChunkScratch *chunk)
{
    NbtSkipRootHeader(r);
    if (NbtFindTag(r, "Level") != TAG_Compound)
        return 0;
    const int64_t level = NbtTell(r);

    if (NbtFindTag(r, "Biomes") != TAG_Byte_Array)
        return 0;
    ReadBiomes(r, chunk);
    if (NbtAtEnd(r))
        return 0;

    NbtSeek(r, level);
    if (NbtFindTag(r, "Sections") != TAG_List)
        return 0;
    const int elementType = NbtReadByte(r);
    // Only the sections an earlier parse wrote can hold anything but zeros.
    for (int s = 0; s < CHUNK_SECTION_COUNT; s++) {
        if ((chunk->writtenSections >> s) & 1) {
            memset(chunk->blocks + s * SECTION_BLOCKS, 0, SECTION_BLOCKS);
            memset(chunk->blockLight + s * SECTION_LIGHT, 0, SECTION_LIGHT);
        }
    }
    chunk->writtenSections = 0;
    const int32_t count = NbtReadInt(r);
    if (count == 0)
        return !NbtAtEnd(r); // an empty list is an empty chunk, whatever element type it declares
    if (elementType != TAG_Compound || count < 0)
        return 0;
    for (int32_t i = 0; i < count; i++)
        if (!ReadSection(r, chunk))
            return 0;
    return !NbtAtEnd(r);
}
