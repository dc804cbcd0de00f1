#include "world/palette_chunk.h"

#include "world/chunk_status.h"
#include "world/palette_indices.h"

#include <algorithm>
#include <cstring>
#include <type_traits>

namespace
{

constexpr int kMaxProperties = 32;
constexpr int32_t kSectionBlocks = 4096;
constexpr int32_t kSectionLight = 2048;
constexpr int32_t kMaxStatePalette = 8192; // the most that 13 bits index

// A text in the walked data.
struct View {
    const char *text;
    int32_t length;
};

template <size_t N> bool Is(View v, const char (&key)[N])
{
    return v.length == int32_t(N - 1) && memcmp(v.text, key, N - 1) == 0;
}

// NbtAtEnd of the memory reader that every walk here reads through, inline since the walk
// asks it before every member.
bool AtEnd(NbtReader r)
{
    return *r.cursor < 0 || *r.cursor >= r.size;
}

// Reads the next member's type and name: TAG_End at the compound's end, -1 when the data
// ends inside the compound.
int NextMember(NbtReader r, View *name)
{
    if (AtEnd(r))
        return -1;
    const int type = NbtReadByte(r);
    if (type == TAG_End)
        return TAG_End;
    char copy[64];
    int length = 0;
    name->text = NbtReadNameView(r, copy, sizeof copy, &length);
    name->length = length;
    // A name read into the local copy would not outlive this call; memory readers give views.
    if (name->text == copy)
        name->length = -1;
    return type;
}

// A string payload, in place; false when it is cut short.
bool ReadString(NbtReader r, View *v)
{
    const int32_t n = NbtReadShort(r);
    const uint8_t *bytes = n ? NbtReadSpan(r, n) : reinterpret_cast<const uint8_t *>("");
    if (!bytes)
        return false;
    v->text = reinterpret_cast<const char *>(bytes);
    v->length = n;
    return true;
}

// Where a member's payload lies, found by a walk that reads it later: 0 for none.
struct Place {
    int64_t at;
    int type;
};

void Note(NbtReader r, Place *place, int type)
{
    place->at = NbtTell(r);
    place->type = type;
    NbtSkipPayload(r, type);
}

bool Found(const Place &p, int type)
{
    return p.type == type;
}

// Appends the texts of parts to the chunk's text and makes them one name; its index, or
// -1 when the tables are full.
int32_t AddName(PaletteChunk *chunk, const View *parts, int count)
{
    int64_t length = 0;
    for (int i = 0; i < count; i++)
        length += parts[i].length;
    if (chunk->nameCount >= PALETTE_NAME_CAPACITY ||
        length > PALETTE_TEXT_CAPACITY - chunk->textLength)
        return -1;
    PaletteName *name = &chunk->names[chunk->nameCount];
    name->offset = chunk->textLength;
    name->length = int32_t(length);
    for (int i = 0; i < count; i++) {
        memcpy(chunk->text + chunk->textLength, parts[i].text, size_t(parts[i].length));
        chunk->textLength += parts[i].length;
    }
    return chunk->nameCount++;
}

bool KeyBefore(View a, View b)
{
    const int c = memcmp(a.text, b.text, size_t(a.length < b.length ? a.length : b.length));
    return c < 0 || (c == 0 && a.length < b.length);
}

// Reads one palette entry (a compound of Name and Properties) as a name; false when unfit.
bool ReadStateEntry(NbtReader r, PaletteChunk *chunk)
{
    View name{nullptr, 0};
    View keys[kMaxProperties], values[kMaxProperties];
    int properties = 0;
    View member;
    int type;
    while ((type = NextMember(r, &member)) > TAG_End) {
        if (type == TAG_String && Is(member, "Name")) {
            if (!ReadString(r, &name))
                return false;
        } else if (type == TAG_Compound && Is(member, "Properties")) {
            View key;
            int t;
            while ((t = NextMember(r, &key)) > TAG_End) {
                if (t != TAG_String || key.length < 0 || properties == kMaxProperties)
                    return false;
                if (!ReadString(r, &values[properties]))
                    return false;
                keys[properties++] = key;
            }
            if (t < 0)
                return false;
        } else {
            NbtSkipPayload(r, type);
        }
    }
    if (type < 0 || !name.text || name.length < 0)
        return false;
    for (int i = 1; i < properties; i++)
        for (int j = i; j > 0 && KeyBefore(keys[j], keys[j - 1]); j--) {
            const View k = keys[j], v = values[j];
            keys[j] = keys[j - 1], values[j] = values[j - 1];
            keys[j - 1] = k, values[j - 1] = v;
        }
    View parts[2 + kMaxProperties * 4];
    int count = 0;
    parts[count++] = name;
    for (int i = 0; i < properties; i++) {
        parts[count++] = View{i == 0 ? "[" : ",", 1};
        parts[count++] = keys[i];
        parts[count++] = View{"=", 1};
        parts[count++] = values[i];
    }
    if (properties)
        parts[count++] = View{"]", 1};
    return AddName(chunk, parts, count) >= 0;
}

// Reads a list of palette entries at place: compounds of block states, or strings of
// biome names. Stores the first name and the count; false when unfit.
bool ReadPalette(NbtReader r, const Place &place, bool states, int32_t limit, int32_t *first,
                 int32_t *count, PaletteChunk *chunk)
{
    NbtSeek(r, place.at);
    const int elementType = NbtReadByte(r);
    const int32_t n = NbtReadInt(r);
    *first = chunk->nameCount;
    *count = 0;
    if (n == 0)
        return !AtEnd(r);
    if (n < 0 || n > limit || elementType != (states ? TAG_Compound : TAG_String))
        return false;
    for (int32_t i = 0; i < n; i++) {
        View biome;
        const bool read = states ? ReadStateEntry(r, chunk)
                                 : ReadString(r, &biome) && AddName(chunk, &biome, 1) >= 0;
        if (!read)
            return false;
    }
    *count = n;
    return !AtEnd(r);
}

// Unpacks the long array at place into count indices of the palette's width and checks
// each against the palette size; false when unfit.
template <typename T>
bool ReadIndices(NbtReader r, const Place &place, int bits, bool spanning, int32_t paletteSize,
                 int32_t count, T *out)
{
    uint16_t wide[kSectionBlocks];
    uint16_t *indices = std::is_same_v<T, uint16_t> ? reinterpret_cast<uint16_t *>(out) : wide;
    NbtSeek(r, place.at);
    const int32_t longs = NbtReadInt(r);
    if (longs < 0 || longs > kSectionBlocks)
        return false;
    const uint8_t *bytes = NbtReadSpan(r, longs * 8);
    if (!bytes || longs != PackedLongCount(count, bits, spanning))
        return false;
    // Most sections of the Level layout hold one state and indices that are all 0, which
    // need no unpacking (nor any out): any other bit would be an index past the palette.
    if (paletteSize == 1) {
        uint64_t any = 0;
        for (int32_t i = 0; i < longs; i++) {
            uint64_t word;
            memcpy(&word, bytes + int64_t(i) * 8, 8);
            any |= word;
        }
        return any == 0;
    }
    uint16_t highest = 0;
    if (!UnpackIndices(bytes, longs, bits, spanning, count, indices, &highest))
        return false;
    if (highest >= paletteSize)
        return false;
    if constexpr (!std::is_same_v<T, uint16_t>)
        for (int32_t i = 0; i < count; i++)
            out[i] = T(wide[i]);
    return true;
}

// The four-bit indices of a palette of n states, 2 to 16, at place, used where they lie;
// null when their count is not a section's or one is past the palette.
const uint8_t *NibbleIndicesAt(NbtReader r, const Place &place, int32_t n)
{
    NbtSeek(r, place.at);
    if (NbtReadInt(r) != NIBBLE_INDEX_LONGS)
        return nullptr;
    const uint8_t *longs = NbtReadSpan(r, NIBBLE_INDEX_LONGS * 8);
    // Every four-bit index is within a palette of 16.
    return longs && (n == 16 || HighestNibbleIndex(longs) < n) ? longs : nullptr;
}

// The section slot for Y: the one that already has it, or the next free one; null when full.
PaletteSection *SectionFor(PaletteChunk *chunk, int32_t y)
{
    for (int32_t i = 0; i < chunk->sectionCount; i++)
        if (chunk->sections[i].y == y)
            return &chunk->sections[i];
    if (chunk->sectionCount == PALETTE_SECTION_CAPACITY)
        return nullptr;
    return &chunk->sections[chunk->sectionCount++];
}

// A palette of a section read where the walk meets it, so that its entries are walked once.
struct PaletteRead {
    int type; // 0 for none
    int32_t first, count;
};

// Reads the palette list whose payload the walk stands at; false when it is unfit.
bool ReadPaletteHere(NbtReader r, int type, bool states, int32_t limit, PaletteRead *read,
                     PaletteChunk *chunk)
{
    read->type = type;
    return type == TAG_List && ReadPalette(r, Place{NbtTell(r), type}, states, limit, &read->first,
                                           &read->count, chunk);
}

// Reads the palette of block_states or biomes (root layout) and notes where its data lies;
// false when the palette is unfit or the data ends inside.
bool ReadContainer(NbtReader r, bool states, PaletteRead *palette, Place *data, PaletteChunk *chunk)
{
    View member;
    int type;
    while ((type = NextMember(r, &member)) > TAG_End) {
        if (Is(member, "palette")) {
            if (!ReadPaletteHere(r, type, states, states ? kMaxStatePalette : SECTION_CELL_COUNT,
                                 palette, chunk))
                return false;
        } else if (Is(member, "data")) {
            Note(r, data, type);
        } else {
            NbtSkipPayload(r, type);
        }
    }
    return type == TAG_End;
}

// Reads one section compound; false when unfit.
bool ReadSection(NbtReader r, PaletteChunk *chunk)
{
    Place y{}, states{}, light{}, biomeData{};
    PaletteRead palette{}, biomePalette{};
    View member;
    const bool root = chunk->format == PALETTE_FORMAT_ROOT;
    int type;
    while ((type = NextMember(r, &member)) > TAG_End) {
        if (Is(member, "Y"))
            Note(r, &y, type);
        else if (Is(member, "BlockLight"))
            Note(r, &light, type);
        else if (!root && Is(member, "Palette")) {
            if (!ReadPaletteHere(r, type, true, kMaxStatePalette, &palette, chunk))
                return false;
        } else if (!root && Is(member, "BlockStates"))
            Note(r, &states, type);
        else if (root && type == TAG_Compound && Is(member, "block_states")) {
            if (!ReadContainer(r, true, &palette, &states, chunk))
                return false;
        } else if (root && type == TAG_Compound && Is(member, "biomes")) {
            if (!ReadContainer(r, false, &biomePalette, &biomeData, chunk))
                return false;
        } else {
            NbtSkipPayload(r, type);
        }
    }
    if (type < 0 || !Found(y, TAG_Byte))
        return false;
    const int64_t end = NbtTell(r);
    NbtSeek(r, y.at);
    const int32_t sectionY = int8_t(NbtReadByte(r));
    if (!palette.type && !light.type && !biomePalette.type) {
        NbtSeek(r, end);
        return true; // only a Y: nothing to keep
    }
    PaletteSection *section = SectionFor(chunk, sectionY);
    if (!section)
        return false;
    section->y = sectionY;
    section->stateCount = section->biomeCount = 0;
    section->stateFirst = section->biomeFirst = chunk->nameCount;
    section->blockLight = nullptr;
    section->nibbleIndices = nullptr;

    if (light.type) {
        NbtSeek(r, light.at);
        if (light.type != TAG_Byte_Array || NbtReadInt(r) != kSectionLight ||
            !(section->blockLight = NbtReadSpan(r, kSectionLight)))
            return false;
    }
    if (palette.type) {
        section->stateFirst = palette.first;
        section->stateCount = palette.count;
        const int32_t n = section->stateCount;
        // A palette of one state needs no indices: the Level layout still writes them
        // (all 0), the root layout leaves them out.
        if (n == 1 && (root || !states.type)) {
            // One state needs no indices.
        } else if (n > 1 && BlockStateBits(n) == 4) {
            if (!Found(states, TAG_Long_Array) ||
                !(section->nibbleIndices = NibbleIndicesAt(r, states, n)))
                return false;
        } else if (n > 0) {
            const bool spanning = !root && chunk->dataVersion < NON_SPANNING_DATA_VERSION;
            if (!Found(states, TAG_Long_Array) ||
                !ReadIndices(r, states, BlockStateBits(n), spanning, n, kSectionBlocks,
                             section->states))
                return false;
        }
    }
    if (biomePalette.type) {
        section->biomeFirst = biomePalette.first;
        section->biomeCount = biomePalette.count;
        const int bits = BiomeBits(section->biomeCount);
        if (bits == 0) {
            memset(section->biomes, 0, sizeof section->biomes);
        } else if (bits > 0) {
            if (!Found(biomeData, TAG_Long_Array) ||
                !ReadIndices(r, biomeData, bits, false, section->biomeCount, SECTION_CELL_COUNT,
                             section->biomes))
                return false;
        }
    }
    NbtSeek(r, end);
    return true;
}

bool ReadSections(NbtReader r, const Place &place, PaletteChunk *chunk)
{
    NbtSeek(r, place.at);
    const int elementType = NbtReadByte(r);
    const int32_t count = NbtReadInt(r);
    if (count == 0)
        return !AtEnd(r);
    if (elementType != TAG_Compound || count < 0)
        return false;
    for (int32_t i = 0; i < count; i++)
        if (!ReadSection(r, chunk))
            return false;
    return !AtEnd(r);
}

// Copies the Level layout's numeric Biomes; a length of another layout leaves none.
void ReadBiomeIds(NbtReader r, const Place &place, PaletteChunk *chunk)
{
    NbtSeek(r, place.at);
    const int32_t n = NbtReadInt(r);
    if (n != 256 && n != 1024)
        return;
    const uint8_t *bytes = NbtReadSpan(r, n * 4);
    if (!bytes)
        return;
    for (int32_t i = 0; i < n; i++, bytes += 4)
        chunk->biomeIds[i] = int32_t(uint32_t(bytes[0]) << 24 | uint32_t(bytes[1]) << 16 |
                                     uint32_t(bytes[2]) << 8 | bytes[3]);
    chunk->biomeIdCount = n;
}

// The places a chunk's walk looks for, at the root or inside Level.
struct ChunkPlaces {
    Place level, dataVersion, status, sections, biomes, yPos, xPos, zPos;
    int64_t readSections; // where the root's sections that the walk read lie, -1 for none
    bool sectionsFit;     // whether they were fit
};

// Notes the members of the root compound, or of Level, that the walk reads; false when the
// data ends inside. The root's sections are read where the walk meets them, as those of the
// layout of 1.18 on, since the game writes DataVersion after them and a walk that passed
// over them first would walk every palette twice.
bool NoteChunkMembers(NbtReader r, ChunkPlaces *p, bool inLevel, PaletteChunk *chunk)
{
    View member;
    int type;
    while ((type = NextMember(r, &member)) > TAG_End) {
        if (!inLevel && type == TAG_Compound && Is(member, "Level")) {
            p->level = Place{NbtTell(r), type};
            if (!NoteChunkMembers(r, p, true, chunk))
                return false;
        } else if (!inLevel && Is(member, "DataVersion")) {
            Note(r, &p->dataVersion, type);
        } else if (Is(member, "Status")) {
            Note(r, &p->status, type);
        } else if (!inLevel && type == TAG_List && Is(member, "sections")) {
            p->sections = Place{NbtTell(r), type};
            chunk->format = PALETTE_FORMAT_ROOT;
            chunk->sectionCount = chunk->nameCount = chunk->textLength = 0;
            p->readSections = p->sections.at;
            p->sectionsFit = ReadSections(r, p->sections, chunk);
            if (!p->sectionsFit) {
                NbtSeek(r, p->sections.at);
                NbtSkipPayload(r, type);
            }
        } else if (Is(member, inLevel ? "Sections" : "sections")) {
            Note(r, &p->sections, type);
        } else if (inLevel && Is(member, "Biomes")) {
            Note(r, &p->biomes, type);
        } else if (!inLevel && Is(member, "yPos")) {
            Note(r, &p->yPos, type);
        } else if (Is(member, "xPos")) {
            Note(r, &p->xPos, type);
        } else if (Is(member, "zPos")) {
            Note(r, &p->zPos, type);
        } else {
            NbtSkipPayload(r, type);
        }
    }
    return type == TAG_End;
}

int32_t IntAt(NbtReader r, const Place &place)
{
    NbtSeek(r, place.at);
    return NbtReadInt(r);
}

} // namespace

int ReadPaletteChunk(NbtReader r, PaletteChunk *chunk, const int32_t *at)
{
    if (r.kind != NBT_SOURCE_MEMORY)
        return PALETTE_CHUNK_UNFIT;
    chunk->sectionCount = 0;
    chunk->biomeIdCount = 0;
    chunk->nameCount = 0;
    chunk->textLength = 0;
    chunk->hasYPos = 0;
    chunk->yPos = 0;

    ChunkPlaces p{};
    if (NbtReadByte(r) != TAG_Compound)
        return PALETTE_CHUNK_UNFIT;
    NbtSkip(r, NbtReadShort(r));
    p.readSections = -1;
    if (!NoteChunkMembers(r, &p, false, chunk))
        return PALETTE_CHUNK_UNFIT;
    chunk->dataVersion = Found(p.dataVersion, TAG_Int) ? IntAt(r, p.dataVersion) : 0;
    if (p.level.type) {
        if (chunk->dataVersion < PALETTE_DATA_VERSION)
            return PALETTE_CHUNK_NUMERIC;
        chunk->format = PALETTE_FORMAT_LEVEL;
    } else if (p.dataVersion.type) {
        chunk->format = PALETTE_FORMAT_ROOT;
    } else {
        return PALETTE_CHUNK_UNFIT;
    }

    if (at && ((Found(p.xPos, TAG_Int) && IntAt(r, p.xPos) != at[0]) ||
               (Found(p.zPos, TAG_Int) && IntAt(r, p.zPos) != at[1])))
        return PALETTE_CHUNK_UNFIT;

    View status{nullptr, 0};
    if (Found(p.status, TAG_String)) {
        NbtSeek(r, p.status.at);
        if (!ReadString(r, &status))
            return PALETTE_CHUNK_UNFIT;
    }
    if (!status.text || !ChunkStatusFinished(status.text, status.length))
        return PALETTE_CHUNK_UNFINISHED;

    if (Found(p.yPos, TAG_Int)) {
        chunk->hasYPos = 1;
        chunk->yPos = IntAt(r, p.yPos);
    }
    if (p.sections.type && p.sections.at == p.readSections &&
        chunk->format == PALETTE_FORMAT_ROOT) {
        if (!p.sectionsFit)
            return PALETTE_CHUNK_UNFIT;
    } else if (p.sections.type) {
        chunk->sectionCount = chunk->nameCount = chunk->textLength = 0;
        if (p.sections.type != TAG_List || !ReadSections(r, p.sections, chunk))
            return PALETTE_CHUNK_UNFIT;
    }
    if (chunk->format == PALETTE_FORMAT_LEVEL && Found(p.biomes, TAG_Int_Array))
        ReadBiomeIds(r, p.biomes, chunk);
    return PALETTE_CHUNK_READ;
}

int PaletteStateIndex(const PaletteSection &section, int32_t i)
{
    if (section.stateCount == 1)
        return 0;
    return section.nibbleIndices ? NibbleIndexAt(section.nibbleIndices, i) : section.states[i];
}
