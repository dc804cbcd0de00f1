#include "world/region.h"

#include "library_state.h"
#include "world/palette_ids.h"
#include "world/palette_scratch.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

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

// Reads the chunk's record at place into regionBuffer and returns the count of bytes
// read, or -1 when the read failed.
int64_t ReadChunkRecord(ChunkLoader *loader, const ChunkPlace &place)
{
    const int64_t got =
        ReadRegionAt(place.file, place.firstSector * REGION_SECTOR_SIZE, loader->regionBuffer,
                     size_t(place.sectorCount) * REGION_SECTOR_SIZE);
    Library.regions.reads.fetch_add(1, std::memory_order_relaxed);
    return got;
}

// True when the name of length bytes at text is key; a key of known size compares without
// a call.
template <size_t N> bool NameIs(const char *text, int length, const char (&key)[N])
{
    return length == int(N - 1) && memcmp(text, key, N - 1) == 0;
}

// Takes the byte array payload at the reader, of at most full bytes, as the section's
// array, in place; 0 for a negative, too long or cut short array, which the record cannot
// take. A later array of the same section counts as copied over the earlier one.
int ReadSectionArray(NbtReader r, SectionArray *array, int32_t full, uint8_t *composed)
{
    const int32_t n = NbtReadInt(r);
    if (n < 0 || n > full)
        return 0;
    if (n == 0)
        return 1;
    const uint8_t *bytes = NbtReadSpan(r, n);
    if (!bytes)
        return 0;
    if (array->length == 0 || n == full) {
        array->bytes = bytes;
        array->length = n;
        return 1;
    }
    if (array->bytes != composed) {
        memcpy(composed, array->bytes, size_t(array->length));
        memset(composed + array->length, 0, size_t(full - array->length));
    }
    memcpy(composed, bytes, size_t(n));
    array->bytes = composed;
    array->length = full;
    return 1;
}

// Takes the Add array payload at the reader as the section's high id nibbles when it has
// exactly one nibble per block; an array of any other length is passed over and left out,
// so that the section reads as if it had none. 0 for a negative length or an array cut
// short, as for the other arrays.
int ReadAddArray(NbtReader r, SectionArray *array)
{
    const int32_t n = NbtReadInt(r);
    if (n < 0)
        return 0;
    if (n != SECTION_NIBBLES) {
        NbtSkip(r, n);
        return !NbtAtEnd(r);
    }
    const uint8_t *bytes = NbtReadSpan(r, n);
    if (!bytes)
        return 0;
    *array = SectionArray{bytes, n};
    return 1;
}

// The section index in a Y member of type, the reader at its payload; -1 when it is not a
// byte or too high.
int ReadSectionY(NbtReader r, int type)
{
    if (type != TAG_Byte)
        return -1;
    const int s = NbtReadByte(r);
    return s < NUMERIC_SECTION_COUNT ? s : -1;
}

// Reads the section at the reader into chunk in one walk over its members. The arrays need
// the section's Y, which may stand anywhere: an array met before it looks ahead for Y, and
// the walk goes on from the array. 0 when the section is unfit.
int ReadSection(NbtReader r, ChunkScratch *chunk)
{
    int s = -1;
    for (;;) {
        const int type = NbtReadByte(r);
        if (type == TAG_End)
            return s >= 0;
        char copy[16];
        int length;
        const char *name = NbtReadNameView(r, copy, sizeof copy, &length);
        const bool isY = NameIs(name, length, "Y");
        const bool blocks = type == TAG_Byte_Array && NameIs(name, length, "Blocks");
        const bool light = type == TAG_Byte_Array && NameIs(name, length, "BlockLight");
        const bool data = type == TAG_Byte_Array && NameIs(name, length, "Data");
        const bool add = type == TAG_Byte_Array && NameIs(name, length, "Add");
        if (s < 0 && isY) {
            if ((s = ReadSectionY(r, type)) < 0)
                return 0;
        } else if (blocks || light || data || add) {
            if (s < 0) {
                const int64_t array = NbtTell(r);
                NbtSkipPayload(r, type);
                if ((s = ReadSectionY(r, NbtFindTag(r, "Y"))) < 0)
                    return 0;
                NbtSeek(r, array);
            }
            if (add) {
                if (!ReadAddArray(r, &chunk->add[s]))
                    return 0;
                continue;
            }
            const int ok = blocks  ? ReadSectionArray(r, &chunk->blocks[s], SECTION_BLOCKS,
                                                      chunk->composed + ComposedBlocks(s))
                           : light ? ReadSectionArray(r, &chunk->blockLight[s], SECTION_LIGHT,
                                                      chunk->composed + ComposedLight(s))
                                   : ReadSectionArray(r, &chunk->data[s], SECTION_NIBBLES,
                                                      chunk->composed + ComposedData(s));
            if (!ok)
                return 0;
        } else {
            NbtSkipPayload(r, type);
        }
    }
}

// Reads the Sections list at the reader; 0 when it is unfit or the data ends inside it.
int ReadSections(NbtReader r, ChunkScratch *chunk)
{
    const int elementType = NbtReadByte(r);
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

// Copies the first CHUNK_COLUMN_COUNT bytes of the Biomes array at the reader and passes
// over any more; columns that a shorter array leaves out get biome 0. 0 when the data
// ends inside it.
int ReadBiomes(NbtReader r, ChunkScratch *chunk)
{
    const int32_t n = NbtReadInt(r);
    const int32_t copied = n < 0 ? 0 : n < CHUNK_COLUMN_COUNT ? n : CHUNK_COLUMN_COUNT;
    NbtReadBytes(r, chunk->biomes, copied);
    memset(chunk->biomes + copied, 0, size_t(CHUNK_COLUMN_COUNT - copied));
    NbtSkip(r, int64_t(n) - copied);
    return !NbtAtEnd(r);
}

// The McRegion array at the reader, of full bytes, or null when it has another length or
// the data ends inside it.
const uint8_t *ReadColumnArray(NbtReader r, int32_t full)
{
    return NbtReadInt(r) == full ? NbtReadSpan(r, full) : nullptr;
}

// Copies McRegion's blocks, kept column by column at y + z * 128 + x * 2048, into the
// scratch's sections 0 to 7 in the record's layout.
void ComposeColumnBlocks(const uint8_t *blocks, ChunkScratch *chunk)
{
    uint8_t *out = chunk->composed + ComposedBlocks(0);
    for (int x = 0; x < 16; x++)
        for (int z = 0; z < 16; z++)
            for (int y = 0; y < MCREGION_HEIGHT; y++)
                out[y * 256 + z * 16 + x] = blocks[y + z * MCREGION_HEIGHT + x * 2048];
    for (int s = 0; s < MCREGION_HEIGHT / 16; s++)
        chunk->blocks[s] = {out + ComposedBlocks(s), SECTION_BLOCKS};
}

// Copies one of McRegion's nibble arrays, in the order of its blocks, into out in the
// record's order, and points arrays 0 to 7 at its sections.
void ComposeColumnNibbles(const uint8_t *nibbles, uint8_t *out, SectionArray *arrays)
{
    memset(out, 0, MCREGION_HEIGHT * CHUNK_COLUMN_COUNT / 2);
    for (int x = 0; x < 16; x++)
        for (int z = 0; z < 16; z++)
            for (int y = 0; y < MCREGION_HEIGHT; y++) {
                const int from = y + z * MCREGION_HEIGHT + x * 2048;
                const int to = y * 256 + z * 16 + x;
                const int value = nibbles[from >> 1] >> (from & 1) * 4 & 0x0f;
                out[to >> 1] = uint8_t(out[to >> 1] | value << (to & 1) * 4);
            }
    for (int s = 0; s < MCREGION_HEIGHT / 16; s++)
        arrays[s] = {out + s * SECTION_NIBBLES, SECTION_NIBBLES};
}

// The members of Level that a load reads: Anvil's, then McRegion's arrays.
enum LevelMember {
    MEMBER_X_POS,
    MEMBER_Z_POS,
    MEMBER_BIOMES,
    MEMBER_SECTIONS,
    MEMBER_BLOCKS,
    MEMBER_DATA,
    MEMBER_BLOCK_LIGHT,
    MEMBER_COUNT
};

int MemberOf(const char *name, int length, RegionFormat format)
{
    if (NameIs(name, length, "xPos"))
        return MEMBER_X_POS;
    if (NameIs(name, length, "zPos"))
        return MEMBER_Z_POS;
    if (format == REGION_MCREGION) {
        if (NameIs(name, length, "Blocks"))
            return MEMBER_BLOCKS;
        if (NameIs(name, length, "Data"))
            return MEMBER_DATA;
        if (NameIs(name, length, "BlockLight"))
            return MEMBER_BLOCK_LIGHT;
        return -1;
    }
    if (NameIs(name, length, "Biomes"))
        return MEMBER_BIOMES;
    if (NameIs(name, length, "Sections"))
        return MEMBER_SECTIONS;
    return -1;
}

// Reads McRegion's array member at the reader into chunk; 0 when it is unfit.
int ReadColumnMember(NbtReader r, int member, int type, ChunkScratch *chunk)
{
    if (type != TAG_Byte_Array)
        return 0;
    const int32_t full = member == MEMBER_BLOCKS ? MCREGION_HEIGHT * CHUNK_COLUMN_COUNT
                                                 : MCREGION_HEIGHT * CHUNK_COLUMN_COUNT / 2;
    const uint8_t *array = ReadColumnArray(r, full);
    if (!array)
        return 0;
    if (member == MEMBER_BLOCKS)
        ComposeColumnBlocks(array, chunk);
    else if (member == MEMBER_DATA)
        ComposeColumnNibbles(array, chunk->composed + ComposedData(0), chunk->data);
    else
        ComposeColumnNibbles(array, chunk->composed + ComposedLight(0), chunk->blockLight);
    return 1;
}

// Where a chunk's Level says it lies: xPos and zPos, each only when present as an int.
struct LevelPosition {
    int32_t at[2];
    bool has[2];
};

// Walks Level's members once, reading the first of each name that the load needs, since
// the game stores the members of a compound in no fixed order. With position set, xPos and
// zPos are read into it. Data that runs out inside Biomes or the sections fails the load
// instead of passing its zero fill off as the chunk's content: a whole chunk still has the
// end tags of Level and the root after either. A McRegion chunk needs its Blocks; its
// Data and BlockLight are 0 where it lacks them, and its columns have no biome.
int ParseLevel(NbtReader r, ChunkScratch *chunk, LevelPosition *position, RegionFormat format)
{
    NbtSkipRootHeader(r);
    if (NbtFindTag(r, "Level") != TAG_Compound)
        return 0;
    memset(chunk->blocks, 0, sizeof chunk->blocks);
    memset(chunk->blockLight, 0, sizeof chunk->blockLight);
    memset(chunk->data, 0, sizeof chunk->data);
    memset(chunk->add, 0, sizeof chunk->add);
    const bool mcregion = format == REGION_MCREGION;
    if (mcregion)
        memset(chunk->biomes, NO_BIOME, sizeof chunk->biomes);
    chunk->bottomY = 0;
    chunk->sectionCount = mcregion ? MCREGION_SECTION_COUNT : NUMERIC_SECTION_COUNT;
    bool seen[MEMBER_COUNT] = {};
    int needed = (mcregion ? 3 : 2) + (position ? 2 : 0);
    if (position)
        *position = {};
    while (needed > 0) {
        const int type = NbtReadByte(r);
        if (type == TAG_End)
            break;
        char copy[16];
        int length;
        const char *name = NbtReadNameView(r, copy, sizeof copy, &length);
        const int member = MemberOf(name, length, format);
        if (member < 0 || seen[member] || (!position && member <= MEMBER_Z_POS)) {
            NbtSkipPayload(r, type);
            continue;
        }
        seen[member] = true;
        needed--;
        if (member == MEMBER_BIOMES) {
            if (type != TAG_Byte_Array || !ReadBiomes(r, chunk))
                return 0;
        } else if (member == MEMBER_SECTIONS) {
            if (type != TAG_List || !ReadSections(r, chunk))
                return 0;
        } else if (member >= MEMBER_BLOCKS) {
            if (!ReadColumnMember(r, member, type, chunk))
                return 0;
        } else if (type == TAG_Int) {
            position->at[member] = NbtReadInt(r);
            position->has[member] = true;
        } else {
            NbtSkipPayload(r, type);
        }
    }
    return mcregion ? seen[MEMBER_BLOCKS] : seen[MEMBER_BIOMES] && seen[MEMBER_SECTIONS];
}

// The first sector of the location entry at entryOffset of the table place was read
// from, 0 for none.
int64_t FirstSector(const ChunkPlace &place, int32_t entryOffset)
{
    if (entryOffset + 4 > place.locationsLength)
        return 0;
    const uint8_t *entry = place.locations + entryOffset;
    return int64_t(entry[0]) << 16 | int64_t(entry[1]) << 8 | entry[2];
}

// Whether the record of chunk (x, z) at place, whose Level names other coordinates, is
// another chunk's left under this entry while the file is rewritten: another entry of the
// file points at the same first sector, or the chunk it names belongs to this file and has
// an entry of its own. A table read before the game writes its new one leads to sectors
// that already hold another chunk, which then has a place in the table too; a record whose
// chunk has no place of its own in the file, such as one of a region file moved or
// renamed, is this slot's.
bool StoredForAnotherSlot(const ChunkPlace &place, int32_t x, int32_t z,
                          const LevelPosition &position)
{
    const int32_t slot = ((z & 31) * 32 + (x & 31)) * 4;
    for (int32_t other = 0; other < REGION_SECTOR_SIZE; other += 4)
        if (other != slot && FirstSector(place, other) == place.firstSector)
            return true;
    const int32_t namedX = position.has[MEMBER_X_POS] ? position.at[MEMBER_X_POS] : x;
    const int32_t namedZ = position.has[MEMBER_Z_POS] ? position.at[MEMBER_Z_POS] : z;
    return namedX >> 5 == x >> 5 && namedZ >> 5 == z >> 5 &&
           FirstSector(place, ((namedZ & 31) * 32 + (namedX & 31)) * 4) != 0;
}

// Walks a chunk of named blocks, 1.13 and later, into the loader's scratch; returns the
// walk's PaletteChunkResult, PALETTE_CHUNK_UNFIT when memory ran out.
int ReadPaletteChunkWith(ChunkLoader *loader, const uint8_t *nbt, size_t size, const int32_t *at)
{
    if (!loader->palette)
        loader->palette = static_cast<PaletteChunk *>(malloc(sizeof(PaletteChunk)));
    if (!loader->palette)
        return PALETTE_CHUNK_UNFIT;
    int32_t cursor = 0;
    const int read =
        ReadPaletteChunk(NbtMemoryReader(nbt, int32_t(size), &cursor), loader->palette, at);
    if (read == PALETTE_CHUNK_READ)
        PaletteChunkToScratch(loader->palette, loader->scratch, PaletteBlockOf, PaletteBiomeId,
                              true);
    return read;
}

// True when the root compound's first member is the compound Level, as in every chunk the
// game wrote before 1.18 and in none after: those chunks are tried as numeric ones first.
bool LevelFirst(const uint8_t *nbt, size_t size)
{
    int32_t cursor = 0;
    const NbtReader r = NbtMemoryReader(nbt, int32_t(size), &cursor);
    NbtSkipRootHeader(r);
    if (NbtReadByte(r) != TAG_Compound)
        return false;
    char copy[8];
    int length;
    const char *name = NbtReadNameView(r, copy, sizeof copy, &length);
    return NameIs(name, length, "Level");
}

// Walks a chunk's NBT into the loader's scratch, each chunk by its own tags. Chunks of
// numeric ids are read as they always were, within the bound they always had. A chunk the
// game has not finished counts as absent, as the game itself treats it.
ChunkReadResult ParseNbt(ChunkLoader *loader, const uint8_t *nbt, size_t size,
                         const ChunkPlace *place, int32_t x, int32_t z)
{
    const int32_t coordinates[2] = {x, z};
    const int32_t *at = place ? coordinates : nullptr;
    loader->scratch->namedBlocks = 0;
    memset(loader->scratch->data, 0, sizeof loader->scratch->data);
    LevelPosition position;
    const auto numeric = [&] {
        int32_t cursor = 0;
        return size <= INFLATE_BUFFER_SIZE &&
               ParseLevel(NbtMemoryReader(nbt, int32_t(size), &cursor), loader->scratch,
                          place ? &position : nullptr, place ? place->format : REGION_ANVIL);
    };
    // A numeric chunk whose Level names another slot is drawn where it is stored, unless
    // the file says the record is another chunk's.
    const auto placed = [&] {
        const bool elsewhere =
            place && ((position.has[MEMBER_X_POS] && position.at[MEMBER_X_POS] != x) ||
                      (position.has[MEMBER_Z_POS] && position.at[MEMBER_Z_POS] != z));
        return elsewhere && StoredForAnotherSlot(*place, x, z, position) ? CHUNK_UNREADABLE
                                                                         : CHUNK_READ;
    };
    const bool levelFirst = LevelFirst(nbt, size);
    if (levelFirst && numeric())
        return placed();
    const int read = ReadPaletteChunkWith(loader, nbt, size, at);
    if (read == PALETTE_CHUNK_NUMERIC && !levelFirst && numeric())
        return placed();
    return read == PALETTE_CHUNK_READ         ? CHUNK_READ
           : read == PALETTE_CHUNK_UNFINISHED ? CHUNK_ABSENT
                                              : CHUNK_UNREADABLE;
}

} // namespace

ChunkReadResult ReadChunkAt(ChunkLoader *loader, const ChunkPlace &place, int32_t x, int32_t z)
{
    if (!GetScratch(loader))
        return CHUNK_UNREADABLE;
    const int64_t got = ReadChunkRecord(loader, place);
    if (got < 0)
        return CHUNK_UNREADABLE;
    const uint8_t *nbt = nullptr;
    size_t size = 0;
    if (!DecodeChunkPayload(&loader->inflater, &loader->payload, loader->regionBuffer, got,
                            loader->inflateBuffer, INFLATE_BUFFER_SIZE, place.dir, x, z, &nbt,
                            &size))
        return CHUNK_UNREADABLE;
    return ParseNbt(loader, nbt, size, &place, x, z);
}

void FreeLoader(ChunkLoader *loader)
{
    free(loader->regionBuffer);
    free(loader->inflateBuffer);
    free(loader->scratch);
    loader->regionBuffer = nullptr;
    loader->inflateBuffer = nullptr;
    loader->scratch = nullptr;
    free(loader->palette);
    loader->palette = nullptr;
    FreeChunkPayloadScratch(&loader->payload);
    FreeInflater(&loader->inflater);
}

int ParseChunk(NbtReader r, ChunkData *chunk)
{
    ChunkLoader *loader = &Library.callerLoader;
    if (r.kind != NBT_SOURCE_MEMORY || !GetScratch(loader))
        return 0;
    const int32_t start = *r.cursor;
    if (start < 0 || start > r.size)
        return 0;
    return ParseNbt(loader, r.data + start, size_t(r.size - start), nullptr, 0, 0) == CHUNK_READ &&
           StoreChunk(loader->scratch, chunk, &loader->fillSlab);
}
