// Every search and skip operation of the NBT reader over arbitrary bytes in memory. Each
// walk starts again at the start of the data and must leave the cursor inside it.
#include "nbt_walk.h"
#include "world/nbt.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace
{

void CheckCursor(int32_t cursor, int32_t size, const char *walk)
{
    if (cursor < 0 || cursor > size) {
        fprintf(stderr, "%s left the cursor at %d of %d bytes\n", walk, cursor, size);
        abort();
    }
}

// A value taken from the first bytes of the data, for the lengths given to the primitives.
int64_t Lead(const uint8_t *data, size_t size)
{
    int64_t v = 0;
    for (size_t i = 0; i < 8 && i < size; i++)
        v = v << 8 | data[i];
    return v;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > size_t(INT32_MAX))
        return 0;
    const int32_t n = int32_t(size);
    int32_t cursor = 0;
    NbtReader r = NbtMemoryReader(data, n, &cursor);

    SearchChain(r);
    CheckCursor(cursor, n, "search chain");

    cursor = 0;
    NbtSkipRootHeader(r);
    WalkCompound(r, 0);
    CheckCursor(cursor, n, "full walk");

    cursor = 0;
    NbtSkipPayload(r, TAG_Compound);
    CheckCursor(cursor, n, "compound skip");

    cursor = 0;
    NbtSkipPayload(r, TAG_List);
    CheckCursor(cursor, n, "list skip");

    cursor = n > 0 ? 1 : 0;
    NbtSkipPayload(r, size > 0 ? data[0] : 0);
    CheckCursor(cursor, n, "payload skip");

    cursor = 0;
    NbtNameIs(r, "Sections");
    char name[8];
    int length = 0;
    const char *view = NbtReadNameView(r, name, sizeof name, &length);
    CheckCursor(cursor, n, "names");
    // A name seen in place lies wholly inside the data; any other is the copy.
    const bool inPlace = view != name;
    if (inPlace && (length < 0 || reinterpret_cast<const uint8_t *>(view) < data ||
                    reinterpret_cast<const uint8_t *>(view) + length > data + size)) {
        fprintf(stderr, "a name of %d bytes seen outside the data\n", length);
        abort();
    }

    // The primitives with lengths and positions from the data itself, negative and huge
    // ones included.
    const int64_t lead = Lead(data, size);
    cursor = 0;
    NbtSkip(r, lead);
    CheckCursor(cursor, n, "skip");
    NbtSeek(r, lead >> 8);
    CheckCursor(cursor, n, "seek");
    uint8_t bytes[64];
    NbtReadBytes(r, bytes, int32_t(lead & 63));
    NbtReadLong(r);
    NbtReadDouble(r);
    NbtReadShort(r);
    NbtReadInt(r);
    CheckCursor(cursor, n, "reads");
    NbtSeek(r, NbtTell(r));
    NbtAtEnd(r);
    CheckCursor(cursor, n, "tell");
    return 0;
}
