#include "render/chunk_renderer.h"

#include "gelvane.h"
#include "library_state.h"

// Mixes the chunk coordinates into the world seed and draws one value from a 48-bit
// linear congruential generator; one chunk in ten is selected. The coordinate products
// wrap in 32 bits and the sums in 64 bits, so all arithmetic is done unsigned.
bool SeedChunkTest(int32_t x, int32_t z)
{
    const uint32_t ux = uint32_t(x);
    const uint32_t uz = uint32_t(z);
    const int64_t a = int32_t(ux * ux * 4987142u);
    const int64_t b = int32_t(ux * 5947611u);
    const int64_t c = int64_t(int32_t(uz * uz)) * 4392871;
    const int64_t d = int32_t(uz * 389711u);

    uint64_t s =
        uint64_t(Library.worldSeed) + uint64_t(a) + uint64_t(b) + uint64_t(c) + uint64_t(d);
    s ^= 987234911u;

    const uint64_t mask = (uint64_t(1) << 48) - 1;
    const uint64_t multiplier = 0x5DEECE66Du;
    uint64_t state = (s ^ multiplier) & mask;
    state = (state * multiplier + 11) & mask;
    const uint32_t v = uint32_t(state >> 17);
    return v % 10 == 0;
}

// Only overworld chunks get the tint.
bool SeedTinted(int32_t x, int32_t z, uint32_t flags)
{
    return (flags & (RF_SEED_CHUNKS | RF_NETHER | RF_END)) == RF_SEED_CHUNKS && SeedChunkTest(x, z);
}
