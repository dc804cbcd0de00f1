// The one reader through which the library looks into NBT data, in memory or in a
// gzip file. It builds no tree: callers search forward for named tags, read the
// payloads they need and pass over the rest. No read ever leaves the data; reads past
// the end yield 0 bytes, so every search ends there.
#ifndef GELVANE_NBT_H
#define GELVANE_NBT_H

#include <cstdint>
#include <zlib.h>

enum NbtSourceKind { NBT_SOURCE_MEMORY = 0, NBT_SOURCE_GZIP = 1 };

enum NbtTagType {
    TAG_End = 0,
    TAG_Byte = 1,
    TAG_Short = 2,
    TAG_Int = 3,
    TAG_Long = 4,
    TAG_Float = 5,
    TAG_Double = 6,
    TAG_Byte_Array = 7,
    TAG_String = 8,
    TAG_List = 9,
    TAG_Compound = 10,
    TAG_Int_Array = 11,
    TAG_Long_Array = 12, // chunks since 1.13 store block states and height maps in them
};

// Lists and compounds nested deeper than this below the root (the root compound being the
// first level) are passed over as if the data ended there.
constexpr int NBT_MAX_DEPTH = 512;

// A small value that may be copied freely: all copies share the position, which lives in
// the caller's cursor (memory) or inside the gzip file (gzip).
struct NbtReader {
    NbtSourceKind kind;
    const uint8_t *data; // memory: the bytes
    int32_t size;        // memory: their count
    int32_t *cursor;     // memory: the caller's byte offset
    gzFile file;         // gzip: an open handle, possibly null
};

// A reader over size bytes at data whose position is *cursor (0 for the start).
NbtReader NbtMemoryReader(const uint8_t *data, int32_t size, int32_t *cursor);
// A reader over the decompressed stream of file, which may be null (then nothing is found).
NbtReader NbtGzipReader(gzFile file);

// The current position, for NbtSeek: the memory cursor or the gzip stream offset.
int64_t NbtTell(const NbtReader &r);
// Returns to a position that NbtTell gave; a gzip stream moving back decompresses again
// from its start. A position outside the data, or a failed seek, leaves the reader at
// the end of its data.
void NbtSeek(const NbtReader &r, int64_t position);
// 1 once the data is used up or a read has failed, else 0.
int NbtAtEnd(const NbtReader &r);

// The primitives read or pass over bytes at the position and advance it. Bytes past the
// end read as 0 and a skip stops at the end; numbers are big-endian.
void NbtReadBytes(const NbtReader &r, void *dst, int32_t n);
// Passes over the next n bytes of a memory reader and returns where they lie in its data,
// so that a caller can use them in place; null, the reader then at its end, when fewer
// than n bytes are left or the reader is not over memory.
const uint8_t *NbtReadSpan(const NbtReader &r, int32_t n);
void NbtSkip(const NbtReader &r, int64_t n);

// The n bytes at a memory reader's position, passed over; null when the reader is not over
// memory or fewer than n bytes are left, for the general read to deal with.
inline const uint8_t *NbtMemoryBytes(NbtReader r, int32_t n)
{
    if (r.kind != NBT_SOURCE_MEMORY || *r.cursor < 0 || r.size - *r.cursor < n)
        return nullptr;
    const uint8_t *bytes = r.data + *r.cursor;
    *r.cursor += n;
    return bytes;
}

// The small reads are inline, since a walk over a chunk's tags makes hundreds of them.
inline uint8_t NbtReadByte(NbtReader r)
{
    if (const uint8_t *b = NbtMemoryBytes(r, 1))
        return b[0];
    uint8_t b = 0;
    NbtReadBytes(r, &b, 1);
    return b;
}

inline uint16_t NbtReadShort(NbtReader r)
{
    uint8_t copy[2];
    const uint8_t *b = NbtMemoryBytes(r, 2);
    if (!b) {
        NbtReadBytes(r, copy, 2);
        b = copy;
    }
    return uint16_t(b[0] << 8 | b[1]);
}

inline int32_t NbtReadInt(NbtReader r)
{
    uint8_t copy[4];
    const uint8_t *b = NbtMemoryBytes(r, 4);
    if (!b) {
        NbtReadBytes(r, copy, 4);
        b = copy;
    }
    return int32_t(uint32_t(b[0]) << 24 | uint32_t(b[1]) << 16 | uint32_t(b[2]) << 8 | b[3]);
}
int64_t NbtReadLong(const NbtReader &r);
double NbtReadDouble(const NbtReader &r);

// Passes over the payload of a tag of type, the reader standing just after its name.
void NbtSkipPayload(const NbtReader &r, int type);
// NbtSkipPayload for a tag that lies depth levels below the root's level, counted as
// NbtFindTagAt counts them, for a caller that walks a compound's members itself.
void NbtSkipPayloadAt(const NbtReader &r, int type, int depth);
// Reads a tag name (length and bytes); 1 when it equals name byte for byte, else 0.
int NbtNameIs(const NbtReader &r, const char *name);
// Reads the bytes of a tag name whose length was already read into dst as a NUL-terminated
// text and returns the length; a name of capacity bytes or more is passed over and gives -1.
int NbtReadNameBytes(const NbtReader &r, int32_t length, char *dst, int capacity);

// Reads a tag name and returns its bytes: in place for a memory reader, else copied into
// copy as NbtReadNameBytes does; *length is the name's length, -1 for a copy that did not fit.
// A walk over many tags then compares names without copying them.
inline const char *NbtReadNameView(NbtReader r, char *copy, int capacity, int *length)
{
    const int32_t n = NbtReadShort(r);
    if (const uint8_t *bytes = NbtMemoryBytes(r, n)) {
        *length = n;
        return reinterpret_cast<const char *>(bytes);
    }
    *length = NbtReadNameBytes(r, n, copy, capacity);
    return copy;
}
// Searches the rest of the current compound for its direct member called name and
// returns its type, the reader standing at its payload; 0 when there is none, the
// reader then standing after the compound's TAG_End.
int NbtFindTag(const NbtReader &r, const char *name);
// NbtFindTag in a compound that lies depth levels below the root's level (1 for a member of
// the root, 2 for one of a compound in the root): the nesting of the members it passes over
// is counted from the root, so that NBT_MAX_DEPTH cuts the data at the same place wherever a
// search starts. NbtFindTag counts from the compound it searches.
int NbtFindTagAt(const NbtReader &r, const char *name, int depth);
// Passes over the root tag's type byte and name, to the first tag inside the root.
void NbtSkipRootHeader(const NbtReader &r);

#endif
