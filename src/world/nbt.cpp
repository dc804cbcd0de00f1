#include "world/nbt.h"

#include <cstdint>
#include <cstring>

namespace
{

// Bytes left between a memory reader's cursor and the end; 0 for a cursor outside the data.
int32_t Remaining(const NbtReader &r)
{
    const int32_t at = *r.cursor;
    return at >= 0 && at <= r.size ? r.size - at : 0;
}

// Decompresses and discards up to n bytes of a gzip stream, stopping at its end or at a
// failed read; reading instead of seeking leaves no skip pending past the end.
void DiscardGzip(gzFile file, int64_t n)
{
    uint8_t discard[4096];
    while (n > 0) {
        const unsigned want = n < int64_t(sizeof discard) ? unsigned(n) : unsigned(sizeof discard);
        const int got = gzread(file, discard, want);
        if (got <= 0)
            return;
        n -= got;
    }
}

// Puts the reader at the end of its data, so that every later read yields 0 and every
// search stops; a gzip stream is read out to its end, which its size bounds.
void SkipToEnd(const NbtReader &r)
{
    if (r.kind == NBT_SOURCE_MEMORY)
        *r.cursor = r.size;
    else if (r.file)
        DiscardGzip(r.file, INT64_MAX);
}

// Payload sizes of the fixed-size types 1 to 6; 0 for the others.
int64_t ScalarSize(int type)
{
    static const int64_t kSizes[7] = {0, 1, 2, 4, 8, 4, 8};
    return type >= 1 && type <= 6 ? kSizes[type] : 0;
}

void SkipPayloadAt(const NbtReader &r, int type, int depth);

// Passes over a list payload; depth counts the lists and compounds that enclose it.
void SkipListAt(const NbtReader &r, int depth)
{
    if (depth >= NBT_MAX_DEPTH) {
        SkipToEnd(r);
        return;
    }
    const int type = NbtReadByte(r);
    const int32_t count = NbtReadInt(r);
    if (count <= 0)
        return;
    if (type >= 1 && type <= 6) {
        NbtSkip(r, int64_t(count) * ScalarSize(type));
        return;
    }
    if (type < TAG_Byte_Array || type > TAG_Long_Array)
        return;
    for (int32_t i = 0; i < count && !NbtAtEnd(r); i++)
        SkipPayloadAt(r, type, depth + 1);
}

// Passes over a compound payload, its end tag included.
void SkipCompoundAt(const NbtReader &r, int depth)
{
    if (depth >= NBT_MAX_DEPTH) {
        SkipToEnd(r);
        return;
    }
    for (;;) {
        const int type = NbtReadByte(r);
        if (type == TAG_End)
            return;
        NbtSkip(r, NbtReadShort(r));
        SkipPayloadAt(r, type, depth + 1);
    }
}

void SkipPayloadAt(const NbtReader &r, int type, int depth)
{
    switch (type) {
    case TAG_Byte:
    case TAG_Short:
    case TAG_Int:
    case TAG_Long:
    case TAG_Float:
    case TAG_Double:
        NbtSkip(r, ScalarSize(type));
        break;
    case TAG_Byte_Array:
        NbtSkip(r, NbtReadInt(r));
        break;
    case TAG_String:
        NbtSkip(r, NbtReadShort(r));
        break;
    case TAG_List:
        SkipListAt(r, depth);
        break;
    case TAG_Compound:
        SkipCompoundAt(r, depth);
        break;
    case TAG_Int_Array:
        NbtSkip(r, int64_t(NbtReadInt(r)) * 4);
        break;
    case TAG_Long_Array:
        NbtSkip(r, int64_t(NbtReadInt(r)) * 8);
        break;
    default:
        break; // TAG_End and the unknown types 13 to 255 have no payload
    }
}

} // namespace

NbtReader NbtMemoryReader(const uint8_t *data, int32_t size, int32_t *cursor)
{
    NbtReader r{};
    r.kind = NBT_SOURCE_MEMORY;
    r.data = data;
    r.size = data && size > 0 ? size : 0;
    r.cursor = cursor;
    return r;
}

NbtReader NbtGzipReader(gzFile file)
{
    NbtReader r{};
    r.kind = NBT_SOURCE_GZIP;
    r.file = file;
    return r;
}

int64_t NbtTell(const NbtReader &r)
{
    if (r.kind == NBT_SOURCE_MEMORY)
        return *r.cursor;
    return r.file ? int64_t(gztell(r.file)) : -1;
}

void NbtSeek(const NbtReader &r, int64_t position)
{
    if (r.kind == NBT_SOURCE_MEMORY) {
        *r.cursor = position >= 0 && position <= r.size ? int32_t(position) : r.size;
        return;
    }
    if (!r.file)
        return;
    if (position < 0 || z_off_t(position) != position ||
        gzseek(r.file, z_off_t(position), SEEK_SET) < 0)
        SkipToEnd(r);
}

int NbtAtEnd(const NbtReader &r)
{
    if (r.kind == NBT_SOURCE_MEMORY)
        return Remaining(r) == 0;
    if (!r.file)
        return 1;
    // Peeks one byte: zlib reports a stream cut short as soon as it has inflated the last
    // input it has, while the bytes it inflated before the cut are still there to read.
    const int c = gzgetc(r.file);
    if (c < 0)
        return 1;
    return gzungetc(c, r.file) < 0;
}

void NbtReadBytes(const NbtReader &r, void *dst, int32_t n)
{
    if (n <= 0)
        return;
    int32_t got = 0;
    if (r.kind == NBT_SOURCE_MEMORY) {
        const int32_t left = Remaining(r);
        got = n < left ? n : left;
        if (got > 0) {
            memcpy(dst, r.data + *r.cursor, size_t(got));
            *r.cursor += got;
        }
    } else if (r.file) {
        const int read = gzread(r.file, dst, unsigned(n));
        got = read > 0 ? read : 0;
    }
    if (got < n)
        memset(static_cast<uint8_t *>(dst) + got, 0, size_t(n - got));
}

const uint8_t *NbtReadSpan(const NbtReader &r, int32_t n)
{
    const uint8_t *span = n >= 0 ? NbtMemoryBytes(r, n) : nullptr;
    if (!span)
        SkipToEnd(r);
    return span;
}

void NbtSkip(const NbtReader &r, int64_t n)
{
    if (n <= 0)
        return;
    if (r.kind == NBT_SOURCE_MEMORY) {
        const int32_t left = Remaining(r);
        *r.cursor += n < left ? int32_t(n) : left;
        return;
    }
    if (r.file)
        DiscardGzip(r.file, n);
}

int64_t NbtReadLong(const NbtReader &r)
{
    uint8_t b[8];
    NbtReadBytes(r, b, sizeof b);
    uint64_t v = 0;
    for (uint8_t byte : b)
        v = v << 8 | byte;
    return int64_t(v);
}

double NbtReadDouble(const NbtReader &r)
{
    const uint64_t bits = uint64_t(NbtReadLong(r));
    double v;
    memcpy(&v, &bits, sizeof v);
    return v;
}

void NbtSkipPayload(const NbtReader &r, int type)
{
    SkipPayloadAt(r, type, 0);
}

void NbtSkipPayloadAt(const NbtReader &r, int type, int depth)
{
    SkipPayloadAt(r, type, depth);
}

// Compares the name piece by piece through a small buffer, so that no name, however
// long, needs an allocation.
int NbtNameIs(const NbtReader &r, const char *name)
{
    const int32_t length = NbtReadShort(r);
    if (size_t(length) != strlen(name)) {
        NbtSkip(r, length);
        return 0;
    }
    char piece[64];
    for (int32_t at = 0; at < length; at += int32_t(sizeof piece)) {
        const int32_t n = length - at < int32_t(sizeof piece) ? length - at : int32_t(sizeof piece);
        NbtReadBytes(r, piece, n);
        if (memcmp(piece, name + at, size_t(n)) != 0) {
            NbtSkip(r, length - at - n);
            return 0;
        }
    }
    return 1;
}

int NbtReadNameBytes(const NbtReader &r, int32_t length, char *dst, int capacity)
{
    if (length >= capacity) {
        NbtSkip(r, length);
        if (capacity > 0)
            dst[0] = '\0';
        return -1;
    }
    NbtReadBytes(r, dst, length);
    dst[length] = '\0';
    return length;
}

int NbtFindTag(const NbtReader &r, const char *name)
{
    return NbtFindTagAt(r, name, 0);
}

int NbtFindTagAt(const NbtReader &r, const char *name, int depth)
{
    for (;;) {
        const int type = NbtReadByte(r);
        if (type == TAG_End)
            return 0;
        if (NbtNameIs(r, name))
            return type;
        SkipPayloadAt(r, type, depth);
    }
}

void NbtSkipRootHeader(const NbtReader &r)
{
    NbtReadByte(r);
    NbtSkip(r, NbtReadShort(r));
}
