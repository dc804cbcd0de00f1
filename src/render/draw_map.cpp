#include "render/draw_map.h"

#include "library_state.h"
#include "render/chunk_image.h"
#include "render/chunk_prefetch.h"
#include "render/image_cache.h"
#include "render/view_geometry.h"
#include "world/prefetch.h"
#include "world/region_table.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <cstring>

// Each run start is the first pixel whose quotient by zoom truncates to k. Division by a
// positive number is monotone, so a first guess of k * zoom is moved until the division
// that the per-pixel rule uses agrees on both sides of the boundary.
void BuildBlitRuns(double zoom, BlitRuns *runs)
{
    const int64_t tile = int64_t(zoom * 16.0);
    runs->tile = tile;
    runs->identity = zoom == 1.0;
    for (int k = 0; k <= 16; k++) {
        int64_t c = std::min(tile, int64_t(std::ceil(k * zoom)));
        while (c > 0 && int64_t(double(c - 1) / zoom) >= k)
            c--;
        while (c < tile && int64_t(double(c) / zoom) < k)
            c++;
        runs->start[k] = k == 16 ? tile : c;
    }
}

namespace
{

// Writes tile pixels first to end - 1 of one row from the 16-pixel source row along the
// runs; dst is where tile pixel first goes.
void ScaleRow(uint8_t *dst, const uint8_t *src, const BlitRuns &runs, int64_t first, int64_t end)
{
    for (int k = 0; k < 16; k++) {
        const int64_t from = std::max(runs.start[k], first);
        const int64_t to = std::min(runs.start[k + 1], end);
        uint32_t pixel;
        memcpy(&pixel, src + k * 4, 4);
        for (int64_t c = from; c < to; c++)
            memcpy(dst + (c - first) * 4, &pixel, 4);
    }
}

// Writes a whole tile row from the 16-pixel source row along the runs, four pixels at a
// time: each run may write up to three pixels past its end, which the next run, or the
// next tile, overwrites. dst is where tile pixel 0 goes.
void ScaleRowOver(uint8_t *dst, const uint8_t *src, const BlitRuns &runs)
{
    for (int k = 0; k < 16; k++) {
        uint32_t quad[4];
        memcpy(&quad[0], src + k * 4, 4);
        quad[1] = quad[2] = quad[3] = quad[0];
        for (int64_t c = runs.start[k]; c < runs.start[k + 1]; c += 4)
            memcpy(dst + c * 4, quad, 16);
    }
}

// The lines of a record that hold its stamp and its image.
constexpr int RECORD_LINES = int(offsetof(ChunkData, heightMap) + 63) / 64;

// Asks the processor for lines lineFrom to lineTo - 1 of record, if any.
void PrefetchLines(const ChunkData *record, int lineFrom, int lineTo)
{
    if (record)
        for (int line = lineFrom; line < lineTo; line++)
            PrefetchRead(reinterpret_cast<const char *>(record) + line * 64);
}

// Writes the part inside the buffer of one row of the tile at x from the 16-pixel source
// row; row is the start of the buffer row.
void ClippedTileRow(uint8_t *row, int64_t x, const uint8_t *source, const BlitRuns &runs, int width)
{
    const int64_t skip = x < 0 ? -x : 0;
    const int64_t cols = std::min(runs.tile, int64_t(width) - x);
    if (runs.identity)
        memcpy(row + (x + skip) * 4, source + skip * 4, size_t(cols - skip) * 4);
    else
        ScaleRow(row + (x + skip) * 4, source, runs, skip, cols);
}

} // namespace

// A tile row is built once per source row and copied to the other tile rows that show
// the same source row; at zoom 1 a row is the visible part of the source row itself.
void BlitChunkRuns(int64_t px, int64_t py, const uint8_t *image, uint8_t *bits,
                   const BlitRuns &runs, int width, int height)
{
    const int64_t tile = runs.tile;
    const int64_t skipX = px < 0 ? -px : 0;
    const int64_t cols = px + tile >= width ? width - px : tile;
    if (cols <= 0 || skipX >= cols)
        return;
    const int64_t skipY = py < 0 ? -py : 0;
    const int64_t rows = py + tile >= height ? height - py : tile;
    if (rows <= 0 || skipY >= rows)
        return;

    const size_t rowBytes = size_t(cols - skipX) * 4;
    for (int k = 0; k < 16; k++) {
        const int64_t from = std::max(runs.start[k], skipY);
        const int64_t to = std::min(runs.start[k + 1], rows);
        if (from >= to)
            continue;
        const uint8_t *src = image + k * 64;
        uint8_t *first = bits + ((py + from) * width + px + skipX) * 4;
        if (runs.identity && rowBytes == 64)
            memcpy(first, src, 64); // a whole row of 16 pixels, copied inline
        else if (runs.identity)
            memcpy(first, src + skipX * 4, rowBytes);
        else
            ScaleRow(first, src, runs, skipX, cols);
        for (int64_t r = from + 1; r < to; r++)
            memcpy(bits + ((py + r) * width + px + skipX) * 4, first, rowBytes);
    }
}

// Each source row is built once across the whole row of tiles and then copied, one
// block move per tile row, to the other tile rows that show it, so that each pixel row is
// written as one stream. Interior tiles at zoom 1 take a fixed 64-byte copy in a loop of
// its own, and each pass asks the processor for one or two lines of each image of the
// next grid row, so that the next row finds its images close by.
void BlitTileRow(int64_t px, int64_t py, const uint8_t *const *images, int64_t count, uint8_t *bits,
                 const BlitRuns &runs, int width, int height, const ChunkData *const *ahead)
{
    const int64_t tile = runs.tile;
    const int64_t top = std::max<int64_t>(0, -py);
    const int64_t bottom = std::min<int64_t>(tile, int64_t(height) - py);
    // Tiles first to end - 1 touch the buffer; at zoom 1, tiles inner to outer - 1 lie
    // wholly inside it and the others are clipped.
    const int64_t first = px >= 0 ? 0 : -px / tile;
    const int64_t end = std::min(count, px >= width ? 0 : (int64_t(width) - px + tile - 1) / tile);
    if (top >= bottom || first >= end)
        return;
    int64_t inner = first, outer = first;
    if (runs.identity) {
        inner = std::min(end, std::max(first, px >= 0 ? 0 : (-px + 15) / 16));
        outer = std::max(inner, std::min(end, (int64_t(width) - px) / 16));
    }
    // A tile of at least 16 pixels, followed by another inside the buffer, is written four
    // pixels at a time, as the next tile overwrites what spills into it.
    const bool overwrite = !runs.identity && tile >= 16;
    const int64_t left = std::max<int64_t>(px, 0);
    const size_t spanBytes = size_t(std::min<int64_t>(px + end * tile, width) - left) * 4;

    int passes = 0;
    for (int k = 0; k < 16; k++)
        passes += std::max(runs.start[k], top) < std::min(runs.start[k + 1], bottom);
    int pass = 0;
    for (int k = 0; k < 16; k++) {
        const int64_t from = std::max(runs.start[k], top);
        const int64_t to = std::min(runs.start[k + 1], bottom);
        if (from >= to)
            continue;
        // The lines of the next row's records that this pass asks for.
        const int lineFrom = pass * RECORD_LINES / passes;
        const int lineTo = (pass + 1) * RECORD_LINES / passes;
        pass++;
        uint8_t *row = bits + (py + from) * int64_t(width) * 4;
        if (ahead && lineTo == lineFrom + 1) {
            for (int64_t j = inner; j < outer; j++) {
                if (ahead[j])
                    PrefetchRead(reinterpret_cast<const char *>(ahead[j]) + lineFrom * 64);
                memcpy(row + (px + j * 16) * 4, images[j] + k * 64, 64);
            }
        } else {
            for (int64_t j = inner; j < outer; j++) {
                PrefetchLines(ahead ? ahead[j] : nullptr, lineFrom, lineTo);
                memcpy(row + (px + j * 16) * 4, images[j] + k * 64, 64);
            }
        }
        for (int64_t j = first; j < inner; j++) {
            PrefetchLines(ahead ? ahead[j] : nullptr, lineFrom, lineTo);
            ClippedTileRow(row, px + j * tile, images[j] + k * 64, runs, width);
        }
        for (int64_t j = outer; j < end; j++) {
            PrefetchLines(ahead ? ahead[j] : nullptr, lineFrom, lineTo);
            const int64_t x = px + j * tile;
            if (overwrite && x >= 0 && j + 1 < end && x + tile + 3 <= width)
                ScaleRowOver(row + x * 4, images[j] + k * 64, runs);
            else
                ClippedTileRow(row, x, images[j] + k * 64, runs, width);
        }
        for (int64_t r = from + 1; r < to; r++)
            memcpy(bits + ((py + r) * int64_t(width) + left) * 4, row + left * 4, spanBytes);
    }
}

namespace
{

constexpr int PREFETCH_DISTANCE = 4; // chunks ahead of the walk

// A count of positions as the draw status gives it.
int CountOf(int64_t n)
{
    return n > INT32_MAX ? INT32_MAX : int(n);
}

// What the scan leaves in found for a cell whose file lists no chunk, or whose chunk failed
// to read: the walk then draws the missing-chunk image without a look at the disk. Never
// read or written through.
const ChunkData kAbsentCell = {};
const ChunkData kUnreadableCell = {};

ChunkData *Marked(const ChunkData &mark)
{
    return const_cast<ChunkData *>(&mark);
}

// Looks up every chunk of the grid once, in the walk's order, into found (null for the
// chunks the cache lacks, a mark for those that their files do not list or that failed to
// read), unless found already holds them, and starts workers on the missing ones that
// their files list and the image cache did not draw (served), when there are workers to
// use. Returns whether the prefetch runs.
bool ScanGrid(const char *dir, const ViewGeometry &g, int depth, uint32_t flags, int workers,
              bool foundHolds, ChunkData **found, const uint8_t *served)
{
    const int64_t cells = (g.countX + 1) * (g.countZ + 1);
    PrefetchKey *keys = nullptr;
    if (workers > 1 && dir)
        keys = static_cast<PrefetchKey *>(malloc(size_t(cells) * sizeof(PrefetchKey)));
    PrefetchKey spare; // the key of a cell when no workers take keys
    int64_t count = 0;
    int64_t k = 0;
    for (int64_t i = 0; i <= g.countZ; i++) {
        for (int64_t j = 0; j <= g.countX; j++, k++) {
            const int32_t cx = int32_t(g.cx + j), cz = int32_t(g.cz + i);
            if (!foundHolds) {
                PrefetchChunkNode(cx + PREFETCH_DISTANCE * 2, cz);
                found[k] = FindChunk(cx, cz);
            }
            if (found[k] || !dir || (served && served[k]))
                continue;
            PrefetchKey &key = keys ? keys[count] : spare;
            key = {cx, cz, {}};
            const ChunkReadResult where = LocateChunk(dir, cx, cz, &key.place);
            if (where == CHUNK_ABSENT)
                found[k] = Marked(kAbsentCell);
            else if (where == CHUNK_UNREADABLE)
                found[k] = Marked(kUnreadableCell);
            else if (keys)
                count++;
        }
    }
    const bool started = keys && StartPrefetch(keys, count, workers, depth, flags) != 0;
    free(keys);
    return started;
}

// Starts workers on the chunks of rows rowFrom to rowTo - 1 of the grid that the cache
// lacks, their files list and the image cache did not draw (served), for a grid too large
// for the scan, which the walk then takes band by band. Returns whether the prefetch runs.
bool PrefetchBand(const char *dir, const ViewGeometry &g, int64_t rowFrom, int64_t rowTo, int depth,
                  uint32_t flags, int workers, const uint8_t *served)
{
    const int64_t cells = (g.countX + 1) * (rowTo - rowFrom);
    PrefetchKey *keys = static_cast<PrefetchKey *>(malloc(size_t(cells) * sizeof(PrefetchKey)));
    if (!keys)
        return false;
    int64_t count = 0;
    for (int64_t i = rowFrom; i < rowTo; i++) {
        for (int64_t j = 0; j <= g.countX; j++) {
            const int32_t cx = int32_t(g.cx + j), cz = int32_t(g.cz + i);
            keys[count] = {cx, cz, {}};
            if (served && served[i * (g.countX + 1) + j])
                continue;
            if (!FindChunk(cx, cz) && LocateChunk(dir, cx, cz, &keys[count].place) == CHUNK_READ)
                count++;
        }
    }
    const bool started = StartPrefetch(keys, count, workers, depth, flags) != 0;
    free(keys);
    return started;
}

// Looks once at each region file of the grid, and forgets the cached chunks of a file that
// changed whose location entry or time stamp is no longer the one they were read through,
// so that the walk reads them again: a world that the game plays shows what it wrote.
void LookAtGridRegions(const ViewGeometry &g)
{
    const int64_t draw = Library.regions.draw;
    for (int64_t rz = g.cz >> 5; rz <= (g.cz + g.countZ) >> 5; rz++) {
        for (int64_t rx = g.cx >> 5; rx <= (g.cx + g.countX) >> 5; rx++) {
            const RegionInfo *region = LookAtRegion(int32_t(rx), int32_t(rz));
            if (!region || region->changedDraw != draw)
                continue;
            ForgetRegionImages(int32_t(rx), int32_t(rz));
            for (int slot = 0; slot < 1024; slot++) {
                const int32_t x = int32_t(rx * 32 + slot % 32), z = int32_t(rz * 32 + slot / 32);
                const ChunkData *cached = FindChunk(x, z);
                if (cached && !ChunkIsCurrent(region, cached, x, z))
                    ForgetChunk(x, z);
            }
        }
    }
}

// Takes the found array of the last scan when it has room for cells records, telling
// whether it still holds the records of grid g, or else a new array; null when memory ran
// out. The array belongs to the caller until KeepScan.
ChunkData **TakeScan(const ViewGeometry &g, int64_t cells, bool *holds)
{
    GridScan &lastScan = Library.lastScan;
    ChunkData **found = lastScan.found;
    *holds = found && lastScan.changes == Library.cache.changes && lastScan.cx == g.cx &&
             lastScan.cz == g.cz && lastScan.countX == g.countX && lastScan.countZ == g.countZ;
    if (found && lastScan.capacity >= cells) {
        lastScan.found = nullptr;
        return found;
    }
    *holds = false;
    return static_cast<ChunkData **>(malloc(size_t(cells) * sizeof(ChunkData *)));
}

// Keeps found, filled for grid g while the cache stood at changes, for the next DrawMap.
void KeepScan(const ViewGeometry &g, int64_t cells, int64_t changes, ChunkData **found)
{
    free(Library.lastScan.found);
    Library.lastScan = {g.cx, g.cz, g.countX, g.countZ, changes, found, cells};
}

// Asks the processor for the stamp and the image of a record that the walk reaches a few
// chunks later, so that a warm redraw streams its records instead of waiting on each.
void PrefetchRecord(const ChunkData *chunk)
{
    const char *p = reinterpret_cast<const char *>(chunk);
    for (size_t line = 0; line < offsetof(ChunkData, heightMap); line += 64)
        PrefetchRead(p + line);
}

} // namespace

// Requests every chunk of the grid, rows from north to south and each row from west to
// east, so that each chunk finds its western neighbour freshly drawn; tiles outside the
// buffer are requested too, so that the chunks around the view are ready before a pan.
void DrawView(const char *world, double x, double z, int depth, int width, int height, double zoom,
              uint8_t *bits, uint32_t flags, ProgressCallback progress, GvDrawStatus *status)
{
    *status = {};
    ViewGeometry g;
    if (!bits || !ComputeViewGeometry(x, z, width, height, zoom, &g))
        return;
    if (int64_t(width) * int64_t(height) > int64_t(PTRDIFF_MAX / 4))
        return;
    depth = std::clamp(depth, WORLD_BOTTOM, WORLD_TOP);
    if (!Library.palette.built)
        BuildLightPalette();
    BlitRuns runs;
    BuildBlitRuns(zoom, &runs);
    // The cache keeps the whole grid and a margin for panning, so that drawing the same
    // view again reads nothing from disk; a cache that cannot grow just evicts sooner.
    const int64_t cells = (g.countX + 1) * (g.countZ + 1);
    GrowCache(int32_t(std::min<int64_t>(cells + cells / 4, CHUNK_CACHE_MAX_CAPACITY)));
    // One lookup per chunk serves the walk as long as the cache has not changed, since only
    // an insert or CloseAll frees records; after a change the walk looks chunks up again.
    // Grids too large for the scan are walked with a lookup per chunk, and loaded ahead in
    // bands of rows that the cache can hold.
    char dir[DIMENSION_DIR_MAX + 1];
    const bool haveDir = world && DimensionDirectory(world, flags, dir);
    if (haveDir) {
        BeginRegionDraw(dir);
        LookAtGridRegions(g);
    }
    // Below zoom 1 the image cache draws what it holds first; the walk takes the rest.
    CachedView cachedView;
    ComposeCachedView(g, runs, depth, flags, bits, width, height, &cachedView);
    const uint8_t *served = cachedView.served;
    int64_t counts[3] = {cachedView.images, cachedView.absent, 0}; // positions by ChunkReadResult
    if (cachedView.complete) {
        status->positions = CountOf(cells);
        status->drawn = CountOf(counts[CHUNK_READ]);
        status->absent = CountOf(counts[CHUNK_ABSENT]);
        return;
    }
    ChunkData **found = nullptr;
    bool foundHolds = false;
    if (cells <= int64_t(CHUNK_CACHE_MAX_CAPACITY) * 4)
        found = TakeScan(g, cells, &foundHolds);
    // The marks of absent and unreadable cells hold while no file changed.
    foundHolds = foundHolds && Library.regions.knowledgeChanged != Library.regions.draw;
    const int workers = LoaderThreadCount();
    bool prefetching = found && ScanGrid(haveDir ? dir : nullptr, g, depth, flags, workers,
                                         foundHolds, found, served);
    const bool banded = !found && haveDir && workers > 1;
    const int64_t bandRows = std::max<int64_t>(1, CHUNK_CACHE_MAX_CAPACITY / (g.countX + 1));
    int64_t bandEnd = 0; // the first row after the band that the workers load
    const int64_t &cacheChanges = Library.cache.changes;
    const int64_t scannedChanges = cacheChanges;
    bool scanHolds = found != nullptr;

    const int64_t columns = g.countX + 1;
    const float total = float(columns * (g.countZ + 1));
    // Keeps the fraction below 1 even where float rounding of a huge grid would reach it.
    const float belowOne = std::nextafter(1.0f, 0.0f);
    // The images of one grid row, copied together once the row is known; a row too wide
    // for the array is copied tile by tile.
    const uint8_t **images =
        static_cast<const uint8_t **>(malloc(size_t(columns) * sizeof(const uint8_t *)));
    for (int64_t i = 0; i <= g.countZ; i++) {
        if (banded && i == bandEnd) {
            if (prefetching)
                StopPrefetch();
            TrimRegionFiles();
            bandEnd = std::min(i + bandRows, g.countZ + 1);
            prefetching = PrefetchBand(dir, g, i, bandEnd, depth, flags, workers, served);
        }
        const int64_t py = i * g.tile - g.oz;
        int64_t pending = 0; // the first tile of the row not yet copied
        for (int64_t j = 0; j <= g.countX; j++) {
            const int64_t k = i * columns + j;
            const int32_t cx = int32_t(g.cx + j), cz = int32_t(g.cz + i);
            if (served && served[k]) {
                if (images && pending < j)
                    BlitTileRow(pending * g.tile - g.ox, py, images + pending, j - pending, bits,
                                runs, width, height, nullptr);
                pending = j + 1;
                continue;
            }
            scanHolds = scanHolds && cacheChanges == scannedChanges;
            if (scanHolds && k + PREFETCH_DISTANCE < cells && found[k + PREFETCH_DISTANCE])
                PrefetchRecord(found[k + PREFETCH_DISTANCE]);
            ChunkData *cached = scanHolds ? found[k] : FindChunk(cx, cz);
            if (cached == &kAbsentCell || cached == &kUnreadableCell) {
                const ChunkReadResult mark =
                    cached == &kAbsentCell ? CHUNK_ABSENT : CHUNK_UNREADABLE;
                counts[mark]++;
                NoteChunkImage(cachedView, cx, cz, nullptr, mark, true);
                if (images)
                    images[j] = Library.palette.missingChunkImage;
                else
                    BlitChunkRuns(j * g.tile - g.ox, py, Library.palette.missingChunkImage, bits,
                                  runs, width, height);
                continue;
            }
            // Reading a chunk may evict the records whose images wait to be copied.
            if (images && !cached && pending < j) {
                BlitTileRow(pending * g.tile - g.ox, py, images + pending, j - pending, bits, runs,
                            width, height, nullptr);
                pending = j;
            }
            const uint8_t *image = CurrentImage(cached, depth, flags);
            ChunkReadResult read = CHUNK_READ;
            if (!image) {
                const float fraction = std::min(float(k) / total, belowOne);
                image =
                    ChunkImageOf(cached, world, cx, cz, depth, flags, progress, fraction, &read);
            }
            counts[read]++;
            NoteChunkImage(cachedView, cx, cz,
                           read == CHUNK_READ ? (cached ? cached : FindChunk(cx, cz)) : nullptr,
                           read, cached != nullptr);
            if (images)
                images[j] = image;
            else
                BlitChunkRuns(j * g.tile - g.ox, py, image, bits, runs, width, height);
        }
        if (images) {
            const bool aheadHolds = scanHolds && cacheChanges == scannedChanges && i < g.countZ;
            BlitTileRow(pending * g.tile - g.ox, py, images + pending, columns - pending, bits,
                        runs, width, height,
                        aheadHolds ? found + (i + 1) * columns + pending : nullptr);
        }
    }
    free(images);
    if (found)
        KeepScan(g, cells, scannedChanges, found);
    if (prefetching)
        StopPrefetch();
    TrimRegionFiles();
    status->positions = CountOf(cells);
    status->drawn = CountOf(counts[CHUNK_READ]);
    status->absent = CountOf(counts[CHUNK_ABSENT]);
    status->unreadable = CountOf(counts[CHUNK_UNREADABLE]);
}
