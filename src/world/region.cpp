#include "world/region.h"

#include "library_state.h"
#include "world/palette_ids.h"
#include "world/palette_scratch.h"
#include "world/world_file.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#if !defined(_WIN32)
#include <cerrno>
#include <unistd.h>
#endif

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

#if defined(_WIN32)

int OpenRegionFile(RegionFile *region)
{
    region->file = OpenWorldFile(region->path);
    if (!region->file)
        return 0;
    setvbuf(region->file, nullptr, _IONBF, 0); // exact reads: a location entry, then sectors
    return 1;
}

void CloseRegionFile(RegionFile *region)
{
    fclose(region->file);
}

// Reads up to n bytes at the absolute offset into dst; the count that arrived, or -1
// when the move or the read failed.
int64_t ReadAt(RegionFile *region, int64_t offset, uint8_t *dst, size_t n)
{
    if (_fseeki64(region->file, offset, SEEK_SET) != 0)
        return -1;
    const size_t got = fread(dst, 1, n, region->file);
    return ferror(region->file) ? -1 : int64_t(got);
}

#else

int OpenRegionFile(RegionFile *region)
{
    region->fd = OpenRegularFile(region->path);
    return region->fd >= 0;
}

void CloseRegionFile(RegionFile *region)
{
    close(region->fd);
}

int64_t ReadAt(RegionFile *region, int64_t offset, uint8_t *dst, size_t n)
{
    if (off_t(offset) != offset)
        return -1;
    size_t got = 0;
    while (got < n) {
        const ssize_t r = pread(region->fd, dst + got, n - got, off_t(offset) + off_t(got));
        if (r < 0 && errno == EINTR)
            continue;
        if (r < 0)
            return -1;
        if (r == 0)
            break;
        got += size_t(r);
    }
    return int64_t(got);
}

#endif

// Makes the loader hold the file of region (rx, rz) of dir, reusing the one it holds when
// it is the same, which a walk finds without building the path; 0 when the file cannot be
// opened.
int HoldRegionFile(ChunkLoader *loader, const char *dir, int32_t rx, int32_t rz)
{
    RegionFile *region = &loader->region;
    const size_t dirLength = strlen(dir);
    if (region->isOpen && region->regionX == rx && region->regionZ == rz &&
        region->dirLength == dirLength && memcmp(region->path, dir, dirLength) == 0)
        return 1;
    ReleaseRegionFile(loader);
    char name[40];
    snprintf(name, sizeof name, "region" PATH_SEPARATOR "r.%d.%d.mca", int(rx), int(rz));
    if (!JoinPath(region->path, sizeof region->path, dir, name))
        return 0;
    region->dirLength = dirLength;
    region->regionX = rx;
    region->regionZ = rz;
    region->isOpen = OpenRegionFile(region);
    if (!region->isOpen)
        return 0;
    // The table once for all the chunks that the walk takes from the file, instead of a
    // read of each chunk's entry.
    const int64_t got = ReadAt(region, 0, region->locations, sizeof region->locations);
    if (got < 0) {
        ReleaseRegionFile(loader); // a failed read opens the file afresh next time
        return 0;
    }
    region->locationsLength = int32_t(got);
    return 1;
}

// Reads the chunk's record from its region file into regionBuffer and returns the count of
// bytes read; CHUNK_ABSENT or CHUNK_UNREADABLE, as negative numbers, when there is none or
// the read failed.
int64_t ReadChunkRecord(ChunkLoader *loader, const char *dir, int32_t x, int32_t z)
{
    if (!HoldRegionFile(loader, dir, x >> 5, z >> 5))
        return -CHUNK_ABSENT;
    RegionFile *region = &loader->region;
    const int32_t entryOffset = ((z & 31) * 32 + (x & 31)) * 4;
    if (entryOffset + 4 > region->locationsLength)
        return -CHUNK_ABSENT;
    const uint8_t *entry = region->locations + entryOffset;
    const int64_t first = int64_t(entry[0]) << 16 | int64_t(entry[1]) << 8 | entry[2];
    const size_t count = entry[3];
    if (first == 0)
        return -CHUNK_ABSENT;
    const int64_t got = ReadAt(region, first * REGION_SECTOR_SIZE, loader->regionBuffer,
                               count * REGION_SECTOR_SIZE);
    if (got < 0) {
        ReleaseRegionFile(loader);
        return -CHUNK_UNREADABLE;
    }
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
        if (s < 0 && isY) {
            if ((s = ReadSectionY(r, type)) < 0)
                return 0;
        } else if (blocks || light) {
            if (s < 0) {
                const int64_t array = NbtTell(r);
                NbtSkipPayload(r, type);
                if ((s = ReadSectionY(r, NbtFindTag(r, "Y"))) < 0)
                    return 0;
                NbtSeek(r, array);
            }
            const int ok =
                blocks ? ReadSectionArray(r, &chunk->blocks[s], SECTION_BLOCKS,
                                          chunk->composed + s * SECTION_BLOCKS)
                       : ReadSectionArray(r, &chunk->blockLight[s], SECTION_LIGHT,
                                          chunk->composed + CHUNK_BLOCK_COUNT + s * SECTION_LIGHT);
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

// The members of Level that a load reads.
enum LevelMember { MEMBER_X_POS, MEMBER_Z_POS, MEMBER_BIOMES, MEMBER_SECTIONS, MEMBER_COUNT };

int MemberOf(const char *name, int length)
{
    if (NameIs(name, length, "xPos"))
        return MEMBER_X_POS;
    if (NameIs(name, length, "zPos"))
        return MEMBER_Z_POS;
    if (NameIs(name, length, "Biomes"))
        return MEMBER_BIOMES;
    if (NameIs(name, length, "Sections"))
        return MEMBER_SECTIONS;
    return -1;
}

// Walks Level's members once, reading the first of each name that the load needs, since
// the game stores the members of a compound in no fixed order. With at set, a Level that
// names other coordinates in xPos or zPos fails: a location entry read while the game
// moves chunks, or left behind by a crash, can lead to another chunk's record, which must
// not be drawn in this one's place; data without them is taken as is. Data that runs out
// inside Biomes or the sections fails the load instead of passing its zero fill off as the
// chunk's content: a whole chunk still has the end tags of Level and the root after either.
int ParseLevel(NbtReader r, ChunkScratch *chunk, const int32_t *at)
{
    NbtSkipRootHeader(r);
    if (NbtFindTag(r, "Level") != TAG_Compound)
        return 0;
    memset(chunk->blocks, 0, sizeof chunk->blocks);
    memset(chunk->blockLight, 0, sizeof chunk->blockLight);
    chunk->bottomY = 0;
    chunk->sectionCount = NUMERIC_SECTION_COUNT;
    bool seen[MEMBER_COUNT] = {};
    int needed = at ? MEMBER_COUNT : 2;
    while (needed > 0) {
        const int type = NbtReadByte(r);
        if (type == TAG_End)
            break;
        char copy[16];
        int length;
        const char *name = NbtReadNameView(r, copy, sizeof copy, &length);
        const int member = MemberOf(name, length);
        if (member < 0 || seen[member] || (!at && member <= MEMBER_Z_POS)) {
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
        } else if (type == TAG_Int) {
            if (NbtReadInt(r) != at[member])
                return 0;
        } else {
            NbtSkipPayload(r, type);
        }
    }
    return seen[MEMBER_BIOMES] && seen[MEMBER_SECTIONS];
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
        PaletteChunkToScratch(loader->palette, loader->scratch, PaletteBlockId, PaletteBiomeId,
                              PaletteBlockDisplayName);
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
ChunkReadResult ParseNbt(ChunkLoader *loader, const uint8_t *nbt, size_t size, const int32_t *at)
{
    loader->scratch->namedBlocks = 0;
    const auto numeric = [&] {
        int32_t cursor = 0;
        return size <= INFLATE_BUFFER_SIZE &&
               ParseLevel(NbtMemoryReader(nbt, int32_t(size), &cursor), loader->scratch, at);
    };
    const bool levelFirst = LevelFirst(nbt, size);
    if (levelFirst && numeric())
        return CHUNK_READ;
    const int read = ReadPaletteChunkWith(loader, nbt, size, at);
    if (read == PALETTE_CHUNK_NUMERIC && !levelFirst && numeric())
        return CHUNK_READ;
    return read == PALETTE_CHUNK_READ         ? CHUNK_READ
           : read == PALETTE_CHUNK_UNFINISHED ? CHUNK_ABSENT
                                              : CHUNK_UNREADABLE;
}

} // namespace

ChunkReadResult ReadRegionChunk(ChunkLoader *loader, const char *dir, int32_t x, int32_t z)
{
    if (!dir)
        return CHUNK_ABSENT;
    if (!GetScratch(loader))
        return CHUNK_UNREADABLE;
    const int64_t got = ReadChunkRecord(loader, dir, x, z);
    if (got < 0)
        return ChunkReadResult(-got);
    const uint8_t *nbt = nullptr;
    size_t size = 0;
    if (!DecodeChunkPayload(&loader->inflater, &loader->payload, loader->regionBuffer, got,
                            loader->inflateBuffer, INFLATE_BUFFER_SIZE, dir, x, z, &nbt, &size))
        return CHUNK_UNREADABLE;
    const int32_t at[2] = {x, z};
    return ParseNbt(loader, nbt, size, at);
}

void ReleaseRegionFile(ChunkLoader *loader)
{
    if (loader->region.isOpen)
        CloseRegionFile(&loader->region);
    loader->region.isOpen = 0;
}

void FreeLoader(ChunkLoader *loader)
{
    ReleaseRegionFile(loader);
    free(loader->regionBuffer);
    free(loader->inflateBuffer);
    free(loader->scratch);
    loader->regionBuffer = nullptr;
    loader->inflateBuffer = nullptr;
    loader->scratch = nullptr;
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
    return ParseNbt(loader, r.data + start, size_t(r.size - start), nullptr) == CHUNK_READ &&
           StoreChunk(loader->scratch, chunk, &loader->fillSlab);
}
