// The image cache: the small images of chunks drawn below zoom 1, kept apart from the
// chunk cache so that they outlive the chunks' sections. A view far wider than the chunk
// cache can hold is then redrawn without reading a chunk from disk. It lives in
// Library.images; only the calling thread touches it.
//
// Below zoom 1, DrawMap shows of each chunk image only the pixels at the source columns
// and rows trunc(c / zoom) (BlitRuns). At zooms where all of those are multiples of 2^L,
// level L of the image, its pixels (r * 2^L, c * 2^L), is all a tile needs. The cache
// keeps levels 1 to 4 (8 x 8 down to 1 x 1 pixels a chunk) of every chunk it holds, so
// that moving between zooms 1/2, 1/4, 1/8 and 1/16 keeps every image; a zoom that needs
// odd columns draws from the chunk cache alone.
#ifndef GELVANE_IMAGE_CACHE_H
#define GELVANE_IMAGE_CACHE_H

#include "render/view_geometry.h"
#include "world/chunk_data.h"
#include "world/region.h"

#include <cstdint>

struct BlitRuns;

constexpr int64_t IMAGE_CACHE_BYTES = int64_t(256) << 20; // the bound of a default run
constexpr int IMAGE_PAGE_SIDE = 32;                       // chunks a page covers per side
constexpr int IMAGE_PAGE_SLOTS = IMAGE_PAGE_SIDE * IMAGE_PAGE_SIDE;
constexpr int IMAGE_LEVEL_FIRST = 1; // 8 x 8 pixels a chunk
constexpr int IMAGE_LEVEL_LAST = 4;  // 1 x 1 pixel a chunk
constexpr int IMAGE_HASH_SIDE = 32;

// What a page knows of one chunk position: nothing (the walk asks the chunk cache or the
// disk), the chunk's levels drawn as its stamp says, or that there was no region file or an
// empty location entry when last asked.
enum ImageSlotState : uint8_t { SLOT_UNKNOWN, SLOT_IMAGE, SLOT_ABSENT };

// How a slot's image was drawn, as ChunkData's stamp.
struct ImageStamp {
    uint32_t flags;
    uint16_t generation;
    uint8_t depth;
    uint8_t missingNeighbour;
};

// Bytes of level level's pixels in a page: 32 chunks of 16 >> level pixels per side.
constexpr int64_t PageLevelBytes(int level)
{
    return int64_t(IMAGE_PAGE_SIDE * (16 >> level)) * (IMAGE_PAGE_SIDE * (16 >> level)) * 4;
}

constexpr int64_t PAGE_PIXEL_BYTES =
    PageLevelBytes(1) + PageLevelBytes(2) + PageLevelBytes(3) + PageLevelBytes(4);

// The slots of each page row that show their image in a draw of one depth, flags and
// palette generation: bit x of row z for slot z * 32 + x.
struct CurrentRows {
    uint64_t version; // the page's version when they were found
    int32_t depth;
    uint32_t flags;
    uint16_t generation;
    bool valid;
    uint32_t plain[IMAGE_PAGE_SIDE];  // images drawn as the draw would draw them
    uint32_t marked[IMAGE_PAGE_SIDE]; // the same, drawn without their western neighbour
};

// Whether the chunk cache held each marked slot's western neighbour when it stood at
// changes, the chunk cache's count of changes; a lookup answers the same until that moves.
struct WestLookups {
    int64_t changes;
    uint32_t looked[IMAGE_PAGE_SIDE];
    uint32_t cached[IMAGE_PAGE_SIDE];
};

// The images of a page's chunks. Each level is the picture of the whole region at that
// level, row by row, so that a row of chunks drawn at a zoom of that level is one copy.
struct PageImages {
    ImageStamp stamps[IMAGE_PAGE_SLOTS];
    CurrentRows current;
    WestLookups west;
    // Heights of column 15 of each chunk, rows 0 to 15: what its eastern neighbour is
    // shaded against.
    int16_t eastHeights[IMAGE_PAGE_SLOTS][16];
    uint8_t pixels[PAGE_PIXEL_BYTES]; // levels 1 to 4, one after the other
};

// The chunks of one region: slot z * 32 + x for chunk (x, z) of the region.
struct ImagePage {
    int32_t regionX;
    int32_t regionZ;
    uint32_t dimension; // the RF_NETHER and RF_END bits the page's chunks were read with
    ImagePage *next;    // in its bucket
    ImagePage *older;   // in the list of pages by last use
    ImagePage *newer;
    int64_t lastDraw;    // the draw that last used it, which evicts it last
    PageImages *images;  // null until the first image
    int32_t absentCount; // slots in state SLOT_ABSENT
    uint64_t version;    // advanced by every change of a slot's state or stamp
    // The slots in state SLOT_IMAGE and SLOT_ABSENT, a word per page row as in CurrentRows;
    // the others are SLOT_UNKNOWN.
    uint32_t imageRows[IMAGE_PAGE_SIDE];
    uint32_t absentRows[IMAGE_PAGE_SIDE];
};

struct ImageCacheState {
    ImagePage **buckets; // IMAGE_HASH_SIDE squared lists, null until the first page
    ImagePage *newest;   // pages by last use
    ImagePage *oldest;
    int64_t bytes; // of every page and its images
    int64_t draws; // DrawMap calls that used the cache
    // One byte per grid position of the draw under way, 1 for those the cache drew, written
    // when the draw leaves any to the walk; kept for the process, as a progress function
    // may call CloseAll during the walk that reads it.
    uint8_t *served;
    int64_t servedCapacity;
    // Set by tests and benchmarks alone: the bound in bytes, and 1 to draw without the cache.
    int64_t byteLimit = IMAGE_CACHE_BYTES;
    int off;
};

// The image cache's part in one DrawMap, from ComposeCachedView to the end of the walk.
struct CachedView {
    bool active; // the zoom is one the cache serves
    // Per grid position, 1 when drawn from the cache; null when inactive or complete.
    const uint8_t *served;
    int64_t images; // positions drawn from cached images
    int64_t absent; // positions known to be absent
    int64_t walked; // positions left to the walk
    bool complete;  // every position was drawn
    int level;      // the level the zoom draws from, 0 when the cache is inactive
    int depth;      // the depth and flags of the draw
    uint32_t flags;
};

// Draws every position of grid g that the cache holds as it would be drawn now into bits
// and tells in *view which those are. The zoom of runs decides whether the cache serves
// the draw at all.
void ComposeCachedView(const ViewGeometry &g, const BlitRuns &runs, int depth, uint32_t flags,
                       uint8_t *bits, int width, int height, CachedView *view);

// Tells the cache what the walk took at (x, z), a position the cache did not draw: the
// record it drew (null unless read is CHUNK_READ) and whether that record was read now,
// cached being false. Below zoom 1 the cache keeps the image or the absence; at other
// zooms a chunk read again makes the cached image stale.
void NoteChunkImage(const CachedView &view, int32_t x, int32_t z, const ChunkData *record,
                    ChunkReadResult read, bool cached);

// Whether the cache holds an image of chunk (x, z) of the dimension of flags.
bool ImageCacheHolds(int32_t x, int32_t z, uint32_t flags);

// Writes into column 15 of heights the heights of chunk (x, z) when the cache holds its
// image drawn at depth with flags, as its record's heightMap would have them; else false.
bool CachedEastHeights(int32_t x, int32_t z, int depth, uint32_t flags,
                       int16_t (&heights)[CHUNK_COLUMN_COUNT]);

// Forgets what the cache holds of the chunks of region (rx, rz), whose file changed.
void ForgetRegionImages(int32_t rx, int32_t rz);

// For the composition of a view (cached_view.cpp):

// Where level's pixels begin in PageImages::pixels.
int64_t LevelOffset(int level);

// Asks the processor for the first page of the bucket of region (rx, rz), for a UsePage of
// it a little later.
void PrefetchPage(int32_t rx, int32_t rz);

// The page of region (rx, rz), emptied when it holds another dimension than that of flags
// and marked used by the draw under way, so that the bound does not evict it; null when
// the cache has none.
ImagePage *UsePage(int32_t rx, int32_t rz, uint32_t flags);

// The slots of page, which has images, drawn as a draw of depth and flags at the
// palette's generation would draw them; found again only after the page or the draw changed.
const CurrentRows &CurrentRowsOf(ImagePage *page, int depth, uint32_t flags);

// Whether the chunk cache holds chunk (x - 1, z), for chunk (x, z) of page, which has
// images; looked up once while the chunk cache stands.
bool WestChunkCached(ImagePage *page, int32_t x, int32_t z);

// Frees every page; the served array stays.
void ClearImageCache();

// Frees every page and the served array: all the memory the cache holds.
void FreeImageCache();

#endif
