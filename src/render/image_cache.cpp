/*
 * Keeps small copies of drawn chunk images in pages of 32 x 32 chunks, found through a hash of
 * region coordinates and evicted by last use under a byte bound. The walk reports each chunk
 * through NoteChunkImage, which stores its levels, stamp and eastern heights, or its absence, in
 * the region's page. A later draw takes pages by UsePage and learns from CurrentRowsOf which slots
 * it may show. Each change of a slot advances the page's version, which is what makes the
 * remembered rows go stale. Eviction spares pages whose lastDraw equals the cache's draws.
 */
#include "render/image_cache.h"

#include "gelvane.h"
#include "library_state.h"
#include "world/chunk_cache.h"
#include "world/prefetch.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>

namespace
{

constexpr ImageCacheState &cache = Library.images;

constexpr int BUCKET_COUNT = IMAGE_HASH_SIDE * IMAGE_HASH_SIDE;
constexpr uint32_t DIMENSION_BITS = RF_NETHER | RF_END;

// Masking the unsigned value keeps negative regions in range: region (-1, 2) gives 31 * 32 + 2 =
// 994. Regions of any 32 x 32 square fall in different buckets. The mask needs IMAGE_HASH_SIDE to
// be a power of two.
int BucketOf(int32_t rx, int32_t rz)
{
    return int(uint32_t(rx) & (IMAGE_HASH_SIDE - 1)) * IMAGE_HASH_SIDE +
           int(uint32_t(rz) & (IMAGE_HASH_SIDE - 1));
}

// Leaves the order of use alone, so a mere question does not protect a page from eviction.
ImagePage *FindPage(int32_t rx, int32_t rz)
{
    if (!cache.buckets)
        return nullptr;
    for (ImagePage *page = cache.buckets[BucketOf(rx, rz)]; page; page = page->next)
        if (page->regionX == rx && page->regionZ == rz)
            return page;
    return nullptr;
}

// A missing neighbour means that page is an end of the list, so the cache's own end pointer moves
// instead. The page must be listed: with both links null, this would empty the whole list.
void Unlist(ImagePage *page)
{
    (page->older ? page->older->newer : cache.oldest) = page->newer;
    (page->newer ? page->newer->older : cache.newest) = page->older;
    page->older = page->newer = nullptr;
}

void ListNewest(ImagePage *page)
{
    page->older = cache.newest;
    page->newer = nullptr;
    (cache.newest ? cache.newest->newer : cache.oldest) = page;
    cache.newest = page;
}

void FreePage(ImagePage *page)
{
    // Walks the links rather than the pages, so the head of the bucket is unhooked like any other
    // entry.
    for (ImagePage **link = &cache.buckets[BucketOf(page->regionX, page->regionZ)]; *link;
         link = &(*link)->next) {
        if (*link == page) {
            *link = page->next;
            break;
        }
    }
    Unlist(page);
    // Takes off what PageFor and NoteChunkImage added, and must read page->images before it is
    // freed.
    cache.bytes -= int64_t(sizeof(ImagePage)) + (page->images ? int64_t(sizeof(PageImages)) : 0);
    free(page->images);
    free(page);
}

// Makes room for bytes more by evicting the pages least recently used, never one the
// draw under way has used; false when that does not make enough.
bool MakeRoom(int64_t bytes)
{
    while (cache.bytes + bytes > cache.byteLimit) {
        ImagePage *victim = cache.oldest;
        // The list is in order of last use, so once the oldest page belongs to this draw, all the
        // others do too. Pages evicted before that stay evicted even though the answer is false.
        if (!victim || victim->lastDraw == cache.draws)
            return false;
        FreePage(victim);
    }
    return true;
}

// Forgets every slot of page.
void EmptyPage(ImagePage *page)
{
    // The PageImages block stays allocated and counted; with the bits cleared, its old pixels and
    // stamps are no longer reached.
    memset(page->imageRows, 0, sizeof page->imageRows);
    memset(page->absentRows, 0, sizeof page->absentRows);
    page->absentCount = 0;
    page->version++;
}

// The page of region (rx, rz) for a draw of the dimension of flags, made when missing and
// make is set, emptied when it holds another dimension, and marked used by the draw under
// way; null when there is none or the bound or memory does not allow it.
ImagePage *PageFor(int32_t rx, int32_t rz, uint32_t flags, bool make)
{
    ImagePage *page = FindPage(rx, rz);
    if (!page && make) {
        if (!cache.buckets) {
            cache.buckets = static_cast<ImagePage **>(calloc(BUCKET_COUNT, sizeof(ImagePage *)));
            if (!cache.buckets)
                return nullptr;
        }
        // Room is made before the page is linked, so a refusal leaves nothing to undo.
        if (!MakeRoom(sizeof(ImagePage)))
            return nullptr;
        page = static_cast<ImagePage *>(calloc(1, sizeof(ImagePage)));
        if (!page)
            return nullptr;
        page->regionX = rx;
        page->regionZ = rz;
        page->dimension = flags & DIMENSION_BITS;
        const int bucket = BucketOf(rx, rz);
        page->next = cache.buckets[bucket];
        cache.buckets[bucket] = page;
        ListNewest(page);
        cache.bytes += sizeof(ImagePage);
    }
    if (!page)
        return nullptr;
    if (page->dimension != (flags & DIMENSION_BITS)) {
        EmptyPage(page);
        page->dimension = flags & DIMENSION_BITS;
    }
    // Only the first use in a draw moves the page, so pages of one draw stand in order of first
    // use.
    if (page->lastDraw != cache.draws) {
        page->lastDraw = cache.draws;
        Unlist(page);
        ListNewest(page);
    }
    return page;
}

int SlotOf(int32_t x, int32_t z)
{
    // The mask agrees with the shift by 5 that picks the page, for negatives too: chunk (-1, 33)
    // is slot 1 * 32 + 31 = 63 of page (-1, 1).
    return (z & 31) * IMAGE_PAGE_SIDE + (x & 31);
}

void SetSlot(ImagePage *page, int32_t x, int32_t z, ImageSlotState state)
{
    const uint32_t bit = 1u << (x & 31);
    uint32_t &image = page->imageRows[z & 31];
    uint32_t &absent = page->absentRows[z & 31];
    // Counts from the old absent bit, so it must come before the rows are written; marking an
    // absent slot absent again adds 1 - 1 = 0.
    page->absentCount += (state == SLOT_ABSENT) - ((absent & bit) != 0);
    image = state == SLOT_IMAGE ? image | bit : image & ~bit;
    absent = state == SLOT_ABSENT ? absent | bit : absent & ~bit;
    // Advances even when the state stays the same, since an image stored over another brings a new
    // stamp.
    page->version++;
}

// The slot's images when it holds an image of the dimension of flags, else null.
const PageImages *ImagesOf(int32_t x, int32_t z, uint32_t flags)
{
    const ImagePage *page = FindPage(x >> 5, z >> 5);
    if (!page || page->dimension != (flags & DIMENSION_BITS) ||
        !(page->imageRows[z & 31] >> (x & 31) & 1))
        return nullptr;
    return page->images;
}

// Writes level images of a 16 x 16 chunk image into a page's levels.
void StoreLevels(PageImages *images, int32_t x, int32_t z, const uint8_t *image)
{
    // Level 2, for instance, has t = 4 and side = 128: pixel (1, 3) of the chunk comes from source
    // row 4, column 12. For slot column 5, row 2, its row starts at byte ((2 * 4 + 1) * 128 + 5 *
    // 4) * 4 = 4688 of the level.
    for (int level = IMAGE_LEVEL_FIRST; level <= IMAGE_LEVEL_LAST; level++) {
        const int t = 16 >> level;
        const int64_t side = IMAGE_PAGE_SIDE * t;
        uint8_t *pixels = images->pixels + LevelOffset(level);
        for (int r = 0; r < t; r++) {
            uint8_t *dst = pixels + ((int64_t(z & 31) * t + r) * side + int64_t(x & 31) * t) * 4;
            for (int c = 0; c < t; c++)
                memcpy(dst + c * 4, image + ((r << level) * 16 + (c << level)) * 4, 4);
        }
    }
}

} // namespace

// Level 1 starts at 0, level 2 at 256 * 256 * 4 = 262144 and level 3 at 65536 more.
int64_t LevelOffset(int level)
{
    int64_t offset = 0;
    for (int l = IMAGE_LEVEL_FIRST; l < level; l++)
        offset += PageLevelBytes(l);
    return offset;
}

void PrefetchPage(int32_t rx, int32_t rz)
{
    if (cache.buckets && cache.buckets[BucketOf(rx, rz)])
        PrefetchWrite(cache.buckets[BucketOf(rx, rz)]);
}

ImagePage *UsePage(int32_t rx, int32_t rz, uint32_t flags)
{
    return PageFor(rx, rz, flags, false);
}

// A slot counts when its image was drawn as the draw would draw it; those drawn without
// their western neighbour are told apart, as that neighbour may have come since.
const CurrentRows &CurrentRowsOf(ImagePage *page, int depth, uint32_t flags)
{
    // The result lives in the page and is overwritten by a call with another depth, flags or
    // generation. page->images must not be null.
    CurrentRows &current = page->images->current;
    const uint16_t generation = Library.palette.generation;
    if (current.valid && current.version == page->version && current.depth == depth &&
        current.flags == flags && current.generation == generation)
        return current;
    for (int row = 0; row < IMAGE_PAGE_SIDE; row++) {
        uint32_t plain = 0, marked = 0;
        for (uint32_t bits = page->imageRows[row]; bits; bits &= bits - 1) {
            const int column = std::countr_zero(bits);
            const ImageStamp &s = page->images->stamps[row * IMAGE_PAGE_SIDE + column];
            if (s.depth == depth && s.flags == flags && s.generation == generation)
                (s.missingNeighbour ? marked : plain) |= 1u << column;
        }
        current.plain[row] = plain;
        current.marked[row] = marked;
    }
    current.version = page->version;
    current.depth = depth;
    current.flags = flags;
    current.generation = generation;
    current.valid = true;
    return current;
}

bool WestChunkCached(ImagePage *page, int32_t x, int32_t z)
{
    WestLookups &west = page->images->west;
    if (west.changes != Library.cache.changes) {
        // Clearing looked is enough, as a cached bit is read only once its looked bit is set.
        memset(west.looked, 0, sizeof west.looked);
        west.changes = Library.cache.changes;
    }
    const uint32_t bit = 1u << (x & 31);
    uint32_t &looked = west.looked[z & 31];
    uint32_t &cached = west.cached[z & 31];
    if (!(looked & bit)) {
        looked |= bit;
        cached = FindChunk(x - 1, z) ? cached | bit : cached & ~bit;
    }
    return (cached & bit) != 0;
}

bool ImageCacheHolds(int32_t x, int32_t z, uint32_t flags)
{
    return ImagesOf(x, z, flags) != nullptr;
}

bool CachedEastHeights(int32_t x, int32_t z, int depth, uint32_t flags,
                       int16_t (&heights)[CHUNK_COLUMN_COUNT])
{
    const PageImages *images = ImagesOf(x, z, flags);
    if (!images)
        return false;
    const int slot = SlotOf(x, z);
    // The stamp's palette generation is not compared, so heights are served even when the image's
    // colours are out of date.
    if (images->stamps[slot].depth != depth || images->stamps[slot].flags != flags)
        return false;
    for (int row = 0; row < 16; row++)
        heights[row * 16 + 15] = images->eastHeights[slot][row];
    return true;
}

void NoteChunkImage(const CachedView &view, int32_t x, int32_t z, const ChunkData *record,
                    ChunkReadResult read, bool cached)
{
    if (!view.active) {
        // A record that was already in the chunk cache leaves the slot as it is; one newly read
        // drops it to unknown.
        ImagePage *page = cached ? nullptr : PageFor(x >> 5, z >> 5, view.flags, false);
        if (page)
            SetSlot(page, x, z, SLOT_UNKNOWN);
        return;
    }
    // With no image to keep and no proof of absence, the slot becomes unknown, so that a later
    // draw asks again.
    if (read == CHUNK_UNREADABLE || (read == CHUNK_READ && !record)) {
        if (ImagePage *page = PageFor(x >> 5, z >> 5, view.flags, false))
            SetSlot(page, x, z, SLOT_UNKNOWN);
        return;
    }
    ImagePage *page = PageFor(x >> 5, z >> 5, view.flags, true);
    if (!page)
        return;
    const int slot = SlotOf(x, z);
    if (read == CHUNK_ABSENT) {
        SetSlot(page, x, z, SLOT_ABSENT);
        return;
    }
    if (!page->images) {
        // PageFor has just marked this page used, so MakeRoom cannot evict it here.
        if (!MakeRoom(sizeof(PageImages)) ||
            !(page->images = static_cast<PageImages *>(malloc(sizeof(PageImages))))) {
            SetSlot(page, x, z, SLOT_UNKNOWN);
            return;
        }
        // malloc leaves the block unset; these two fields keep the remembered rows and lookups
        // from being believed before they are filled.
        page->images->current.valid = false;
        page->images->west.changes = -1;
        cache.bytes += sizeof(PageImages);
    }
    PageImages *images = page->images;
    StoreLevels(images, x, z, record->image);
    images->stamps[slot] = {record->renderFlags, record->paletteGeneration,
                            uint8_t(record->renderDepth), record->missingNeighbour};
    for (int row = 0; row < 16; row++)
        images->eastHeights[slot][row] = record->heightMap[row * 16 + 15];
    // Comes after the stamp is written, and its version step makes CurrentRowsOf read that stamp.
    SetSlot(page, x, z, SLOT_IMAGE);
}

void ForgetRegionImages(int32_t rx, int32_t rz)
{
    // Applies whichever dimension the page holds, and keeps the page itself listed.
    if (ImagePage *page = FindPage(rx, rz))
        EmptyPage(page);
}

void ClearImageCache()
{
    // FreePage moves cache.oldest on, which ends the loop, and it searches the buckets, so they
    // are freed only afterwards.
    while (cache.oldest)
        FreePage(cache.oldest);
    free(cache.buckets);
    cache.buckets = nullptr;
    cache.bytes = 0;
}

void FreeImageCache()
{
    ClearImageCache();
    free(cache.served);
    cache.served = nullptr;
    cache.servedCapacity = 0;
}
