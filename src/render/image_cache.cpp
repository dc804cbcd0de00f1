#include "render/image_cache.h"

#include "gelvane.h"
#include "library_state.h"
#include "render/draw_map.h"
#include "world/chunk_cache.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace
{

constexpr ImageCacheState &cache = Library.images;

constexpr int BUCKET_COUNT = IMAGE_HASH_SIDE * IMAGE_HASH_SIDE;
constexpr uint32_t DIMENSION_BITS = RF_NETHER | RF_END;

int64_t LevelOffset(int level)
{
    int64_t offset = 0;
    for (int l = IMAGE_LEVEL_FIRST; l < level; l++)
        offset += PageLevelBytes(l);
    return offset;
}

int BucketOf(int32_t rx, int32_t rz)
{
    return int(uint32_t(rx) & (IMAGE_HASH_SIDE - 1)) * IMAGE_HASH_SIDE +
           int(uint32_t(rz) & (IMAGE_HASH_SIDE - 1));
}

ImagePage *FindPage(int32_t rx, int32_t rz)
{
    if (!cache.buckets)
        return nullptr;
    for (ImagePage *page = cache.buckets[BucketOf(rx, rz)]; page; page = page->next)
        if (page->regionX == rx && page->regionZ == rz)
            return page;
    return nullptr;
}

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
    for (ImagePage **link = &cache.buckets[BucketOf(page->regionX, page->regionZ)]; *link;
         link = &(*link)->next) {
        if (*link == page) {
            *link = page->next;
            break;
        }
    }
    Unlist(page);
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
        if (!victim || victim->lastDraw == cache.draws)
            return false;
        FreePage(victim);
    }
    return true;
}

// The page of chunk (x, z) for a draw of the dimension of flags, made when missing and
// emptied when it holds another dimension; null when the bound or memory does not allow it.
ImagePage *PageFor(int32_t x, int32_t z, uint32_t flags, bool make)
{
    const int32_t rx = x >> 5, rz = z >> 5;
    ImagePage *page = FindPage(rx, rz);
    if (!page && make) {
        if (!cache.buckets) {
            cache.buckets = static_cast<ImagePage **>(calloc(BUCKET_COUNT, sizeof(ImagePage *)));
            if (!cache.buckets)
                return nullptr;
        }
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
        memset(page->state, SLOT_UNKNOWN, sizeof page->state);
        page->absentCount = 0;
        page->dimension = flags & DIMENSION_BITS;
    }
    if (page->lastDraw != cache.draws) {
        page->lastDraw = cache.draws;
        Unlist(page);
        ListNewest(page);
    }
    return page;
}

int SlotOf(int32_t x, int32_t z)
{
    return (z & 31) * IMAGE_PAGE_SIDE + (x & 31);
}

void SetSlot(ImagePage *page, int slot, uint8_t state)
{
    page->absentCount += (state == SLOT_ABSENT) - (page->state[slot] == SLOT_ABSENT);
    page->state[slot] = state;
}

// The slot's images when it holds an image of the dimension of flags, else null.
const PageImages *ImagesOf(int32_t x, int32_t z, uint32_t flags)
{
    const ImagePage *page = FindPage(x >> 5, z >> 5);
    if (!page || page->dimension != (flags & DIMENSION_BITS) ||
        page->state[SlotOf(x, z)] != SLOT_IMAGE)
        return nullptr;
    return page->images;
}

// The source pixel that tile pixel c of runs shows: the k whose run holds c.
int SampleOf(const BlitRuns &runs, int64_t c)
{
    int k = 0;
    while (k < 15 && runs.start[k + 1] <= c)
        k++;
    return k;
}

// The coarsest level whose pixels hold every source pixel the zoom of runs shows, or 0
// when there is none or the zoom is not below 1.
int LevelOf(const BlitRuns &runs)
{
    if (runs.tile >= 16 || runs.tile < 1)
        return 0;
    int level = IMAGE_LEVEL_LAST;
    for (int64_t c = 0; c < runs.tile; c++)
        while (level > 0 && SampleOf(runs, c) % (1 << level) != 0)
            level--;
    return level < IMAGE_LEVEL_FIRST ? 0 : level;
}

// The kind of draw a grid position gets from the cache.
enum CellKind : uint8_t { CELL_WALK, CELL_IMAGE, CELL_ABSENT };

// Positions from to to - 1 of a grid row that take the same kind of draw; for images,
// neighbours in one page, source the first pixel of the top row of the first at the
// draw's level.
struct CellRun {
    int64_t from;
    int64_t to;
    const uint8_t *source;
    uint8_t kind;
};

// The runs of one grid row as ClassifyRow finds them.
struct RowRuns {
    CellRun *runs; // room for a run per position
    int64_t count;
};

// Whether an image drawn without its western neighbour still stands, as the chunk cache
// would keep it: the neighbour is neither cached in either cache nor loaded by this walk
// before it (westWalked).
bool MarkStands(int32_t x, int32_t z, uint32_t flags, bool westWalked)
{
    if (x == INT32_MIN)
        return true;
    return !westWalked && !FindChunk(x - 1, z) && !ImageCacheHolds(x - 1, z, flags);
}

// Adds position j of the given kind to the row, joining it to the last run when that is
// of the same kind and, for images, ends with the slot before this one in the same page.
void AddCell(RowRuns *row, int64_t j, int64_t end, uint8_t kind, const uint8_t *source, int t)
{
    CellRun *last = row->count > 0 ? &row->runs[row->count - 1] : nullptr;
    if (last && last->kind == kind && last->to == j &&
        (kind != CELL_IMAGE || source == last->source + (j - last->from) * t * 4)) {
        last->to = end;
        return;
    }
    row->runs[row->count++] = {j, end, source, kind};
}

// Finds the runs of grid row i, a page at a time: a page of absent chunks, or none, is
// one run. pages holds the page of each region the row crosses, west to east.
void ClassifyRow(const ViewGeometry &g, int64_t i, const CachedView &view,
                 const ImagePage *const *pages, RowRuns *row)
{
    const int32_t z = int32_t(g.cz + i);
    const int t = 16 >> view.level;
    const int64_t side = IMAGE_PAGE_SIDE * t;
    const uint16_t generation = Library.palette.generation;
    const int64_t levelOffset = LevelOffset(view.level);
    row->count = 0;
    for (int64_t j = 0; j <= g.countX;) {
        const int32_t x0 = int32_t(g.cx + j);
        const int64_t end = std::min(g.countX + 1, j + (IMAGE_PAGE_SIDE - (x0 & 31)));
        const ImagePage *page = pages[(x0 >> 5) - (g.cx >> 5)];
        if (!page || page->absentCount == IMAGE_PAGE_SLOTS) {
            AddCell(row, j, end, page ? CELL_ABSENT : CELL_WALK, nullptr, t);
            j = end;
            continue;
        }
        const uint8_t *pixels = page->images ? page->images->pixels + levelOffset : nullptr;
        for (; j < end; j++) {
            const int32_t x = int32_t(g.cx + j);
            const int slot = SlotOf(x, z);
            uint8_t kind = CELL_WALK;
            const uint8_t *source = nullptr;
            if (page->state[slot] == SLOT_ABSENT) {
                kind = CELL_ABSENT;
            } else if (page->state[slot] == SLOT_IMAGE) {
                const ImageStamp &s = page->images->stamps[slot];
                const bool westWalked =
                    row->count > 0 && row->runs[row->count - 1].kind == CELL_WALK;
                if (s.depth == view.depth && s.flags == view.flags && s.generation == generation &&
                    (!s.missingNeighbour || MarkStands(x, z, view.flags, westWalked))) {
                    kind = CELL_IMAGE;
                    source = pixels + ((int64_t(z & 31) * t) * side + (x & 31) * t) * 4;
                }
            }
            AddCell(row, j, j + 1, kind, source, t);
        }
    }
}

// Writes the pixels of one buffer row that the runs of its grid row take from the cache.
// levelRow is the level row the buffer row shows; columnSample[c] the level column of tile
// pixel c; missing the row of the missing-chunk image it shows, laid over the whole
// buffer row.
void ComposeRow(const ViewGeometry &g, const CachedView &view, const RowRuns &row, int levelRow,
                const int *columnSample, bool identity, const uint8_t *missing, uint8_t *out,
                int width)
{
    const int64_t tile = g.tile;
    const int64_t t = 16 >> view.level;
    const int64_t rowOffset = levelRow * IMAGE_PAGE_SIDE * t * 4;
    for (int64_t n = 0; n < row.count; n++) {
        const CellRun &run = row.runs[n];
        const int64_t px = run.from * tile - g.ox;
        const int64_t from = std::max<int64_t>(px, 0);
        const int64_t to = std::min<int64_t>(run.to * tile - g.ox, width);
        if (run.kind == CELL_WALK || from >= to)
            continue;
        if (run.kind == CELL_ABSENT) {
            memcpy(out + from * 4, missing + from * 4, size_t(to - from) * 4);
        } else if (identity) {
            memcpy(out + from * 4, run.source + rowOffset + (from - px) * 4, size_t(to - from) * 4);
        } else {
            for (int64_t x = from; x < to; x++) {
                const int64_t cell = (x - px) / tile;
                const int64_t c = (x - px) % tile;
                memcpy(out + x * 4, run.source + rowOffset + (cell * t + columnSample[c]) * 4, 4);
            }
        }
    }
}

// Writes level images of a 16 x 16 chunk image into a page's levels.
void StoreLevels(PageImages *images, int32_t x, int32_t z, const uint8_t *image)
{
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
    if (images->stamps[slot].depth != depth || images->stamps[slot].flags != flags)
        return false;
    for (int row = 0; row < 16; row++)
        heights[row * 16 + 15] = images->eastHeights[slot][row];
    return true;
}

// Each grid row is classified once, then written buffer row by buffer row: runs of
// absent positions from one row of the missing-chunk pattern laid over the buffer, runs of
// neighbouring images at a zoom of their level straight from the page, one copy each.
void ComposeCachedView(const ViewGeometry &g, const BlitRuns &runs, int depth, uint32_t flags,
                       uint8_t *bits, int width, int height, CachedView *view)
{
    *view = {};
    view->level = cache.off ? 0 : LevelOf(runs);
    view->depth = depth;
    view->flags = flags;
    if (view->level == 0)
        return;
    const int64_t cells = (g.countX + 1) * (g.countZ + 1);
    if (cache.servedCapacity < cells) {
        free(cache.served);
        cache.served = static_cast<uint8_t *>(malloc(size_t(cells)));
        cache.servedCapacity = cache.served ? cells : 0;
    }
    const int64_t columns = g.countX + 1;
    const int64_t tile = g.tile;
    RowRuns row = {static_cast<CellRun *>(malloc(size_t(columns) * sizeof(CellRun))), 0};
    uint8_t *missing = static_cast<uint8_t *>(malloc(size_t(width) * 4 + 4));
    const int64_t regionColumns = ((g.cx + g.countX) >> 5) - (g.cx >> 5) + 1;
    ImagePage **pages =
        static_cast<ImagePage **>(malloc(size_t(regionColumns) * sizeof(ImagePage *)));
    if (!cache.served || !row.runs || !missing || !pages) {
        free(row.runs);
        free(missing);
        free(pages);
        view->level = 0;
        return;
    }
    view->active = true;
    cache.draws++;
    int samples[16];
    bool identity = true;
    for (int64_t c = 0; c < tile; c++) {
        samples[c] = SampleOf(runs, c);
        identity = identity && samples[c] == int(c) << view->level;
    }
    int columnSample[16];
    for (int64_t c = 0; c < tile; c++)
        columnSample[c] = samples[c] >> view->level;
    const uint8_t *missingImage = Library.palette.missingChunkImage;
    int lastMissingRow = -1;

    for (int64_t i = 0; i <= g.countZ; i++) {
        const int32_t z = int32_t(g.cz + i);
        if (i == 0 || (z & 31) == 0)
            for (int64_t r = 0; r < regionColumns; r++)
                pages[r] = PageFor(int32_t((g.cx >> 5) + r) * IMAGE_PAGE_SIDE, z, flags, false);
        ClassifyRow(g, i, *view, pages, &row);
        uint8_t *served = cache.served + i * columns;
        for (int64_t n = 0; n < row.count; n++) {
            const CellRun &run = row.runs[n];
            memset(served + run.from, run.kind != CELL_WALK, size_t(run.to - run.from));
            (run.kind == CELL_IMAGE    ? view->images
             : run.kind == CELL_ABSENT ? view->absent
                                       : view->walked) += run.to - run.from;
        }
        const int64_t py = i * tile - g.oz;
        for (int64_t y = std::max<int64_t>(py, 0); y < std::min<int64_t>(py + tile, height); y++) {
            const int r = samples[y - py];
            if (r != lastMissingRow) {
                for (int64_t x = 0; x < width; x++) {
                    const int64_t c = (x + g.ox) % tile;
                    memcpy(missing + x * 4, missingImage + (r * 16 + samples[c]) * 4, 4);
                }
                lastMissingRow = r;
            }
            ComposeRow(g, *view, row, r >> view->level, columnSample, identity, missing,
                       bits + y * int64_t(width) * 4, width);
        }
    }
    view->served = cache.served;
    view->complete = view->walked == 0;
    free(row.runs);
    free(missing);
    free(pages);
}

void NoteChunkImage(const CachedView &view, int32_t x, int32_t z, const ChunkData *record,
                    ChunkReadResult read, bool cached)
{
    if (!view.active) {
        ImagePage *page = cached ? nullptr : PageFor(x, z, view.flags, false);
        if (page)
            SetSlot(page, SlotOf(x, z), SLOT_UNKNOWN);
        return;
    }
    if (read == CHUNK_UNREADABLE || (read == CHUNK_READ && !record)) {
        if (ImagePage *page = PageFor(x, z, view.flags, false))
            SetSlot(page, SlotOf(x, z), SLOT_UNKNOWN);
        return;
    }
    ImagePage *page = PageFor(x, z, view.flags, true);
    if (!page)
        return;
    const int slot = SlotOf(x, z);
    if (read == CHUNK_ABSENT) {
        SetSlot(page, slot, SLOT_ABSENT);
        return;
    }
    if (!page->images) {
        if (!MakeRoom(sizeof(PageImages)) ||
            !(page->images = static_cast<PageImages *>(malloc(sizeof(PageImages))))) {
            SetSlot(page, slot, SLOT_UNKNOWN);
            return;
        }
        cache.bytes += sizeof(PageImages);
    }
    PageImages *images = page->images;
    StoreLevels(images, x, z, record->image);
    images->stamps[slot] = {record->renderFlags, record->paletteGeneration,
                            uint8_t(record->renderDepth), record->missingNeighbour};
    for (int row = 0; row < 16; row++)
        images->eastHeights[slot][row] = record->heightMap[row * 16 + 15];
    SetSlot(page, slot, SLOT_IMAGE);
}

void ForgetRegionImages(int32_t rx, int32_t rz)
{
    if (ImagePage *page = FindPage(rx, rz)) {
        memset(page->state, SLOT_UNKNOWN, sizeof page->state);
        page->absentCount = 0;
    }
}

void ClearImageCache()
{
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
