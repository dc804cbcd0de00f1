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
};

// Lists and compounds nested deeper than this are passed over as if the data ended there.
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

NbtReader NbtMemoryReader(const uint8_t *data, int32_t size, int32_t *cursor);
NbtReader NbtGzipReader(gzFile file);

uint8_t NbtReadByte(NbtReader r);
void NbtReadBytes(NbtReader r, void *dst, int32_t n);
void NbtSkip(NbtReader r, int64_t n);
uint16_t NbtReadShort(NbtReader r);
int32_t NbtReadInt(NbtReader r);
int64_t NbtReadLong(NbtReader r);
double NbtReadDouble(NbtReader r);

void NbtSkipPayload(NbtReader r, int type);
void NbtSkipList(NbtReader r);
void NbtSkipCompound(NbtReader r);
int NbtNameIs(NbtReader r, const char *name);
int NbtFindTag(NbtReader r, const char *name);
void NbtSkipRootHeader(NbtReader r);

#endif
