// The part of a draw below zoom 1 that the image cache serves: which grid positions it
// can draw, found a page row at a time from the bit rows of the pages, and their pixels,
// written into the buffer row by row.
#include "render/image_cache.h"

#include "library_state.h"
#include "render/draw_map.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdlib>
#include <cstring>

namespace
{

constexpr ImageCacheState &cache = Library.images;

constexpr int PAGE_PREFETCH_DISTANCE = 4; // regions ahead of the lookups of a band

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
// neighbours in one page row, source the first pixel of the top row of the first at the
// draw's level.
struct CellRun {
    int64_t from;
    int64_t to;
    const uint8_t *source;
    uint8_t kind;
};

// The runs of one grid row, west to east.
struct RowRuns {
    CellRun *runs; // room for a run per position
    int64_t count;
};

// Grid columns from to to - 1 within one band of page rows: those of one page whose slots
// differ, or of neighbouring regions that are all absent (kind CELL_ABSENT) or have no
// page (CELL_WALK), page then being null.
struct PageSpan {
    int64_t from;
    int64_t to;
    ImagePage *page;
    uint8_t kind;
};

// Appends positions from to to - 1 of kind to the row. A run of images is the whole of one
// page row's neighbouring images, and those of two pages lie apart, so only the other
// kinds join the run before them.
void AddRun(RowRuns *row, int64_t from, int64_t to, uint8_t kind, const uint8_t *source)
{
    CellRun *last = row->count > 0 ? &row->runs[row->count - 1] : nullptr;
    if (last && kind != CELL_IMAGE && last->kind == kind) {
        last->to = to;
        return;
    }
    row->runs[row->count++] = {from, to, source, kind};
}

// Finds the spans of the band of page rows that holds chunk row z: the pages are looked up
// once a band, and the regions without differing slots side by side make one span.
int64_t FindSpans(const ViewGeometry &g, int32_t z, uint32_t flags, PageSpan *spans)
{
    int64_t count = 0;
    for (int64_t rx = g.cx >> 5; rx <= (g.cx + g.countX) >> 5; rx++) {
        const int64_t from = std::max<int64_t>(0, rx * IMAGE_PAGE_SIDE - g.cx);
        const int64_t to = std::min(g.countX + 1, (rx + 1) * IMAGE_PAGE_SIDE - g.cx);
        PrefetchPage(int32_t(rx + PAGE_PREFETCH_DISTANCE), z >> 5);
        ImagePage *page = UsePage(int32_t(rx), z >> 5, flags);
        if (page && page->absentCount < IMAGE_PAGE_SLOTS) {
            spans[count++] = {from, to, page, CELL_IMAGE};
            continue;
        }
        const uint8_t kind = page ? CELL_ABSENT : CELL_WALK;
        if (count > 0 && !spans[count - 1].page && spans[count - 1].kind == kind)
            spans[count - 1].to = to;
        else
            spans[count++] = {from, to, nullptr, kind};
    }
    return count;
}

// Whether the image of chunk (x, z), drawn without its western neighbour, still stands, as
// the chunk cache would keep it: the neighbour is neither in either cache nor loaded by this
// walk before it. westAbsent tells that the position west of it in the grid is a slot known
// absent, which holds no image and leaves nothing to the walk; past the grid's first
// column, where firstColumn is set, the image cache is asked.
bool MarkStands(ImagePage *page, int32_t x, int32_t z, uint32_t flags, bool westAbsent,
                bool firstColumn)
{
    if (x == INT32_MIN)
        return true;
    if (firstColumn ? ImageCacheHolds(x - 1, z, flags) : !westAbsent)
        return false;
    return !WestChunkCached(page, x, z);
}

// Adds to the row the runs of the span's page in chunk row z.
void ClassifySpan(const ViewGeometry &g, const PageSpan &span, int32_t z, const CachedView &view,
                  RowRuns *row)
{
    ImagePage *page = span.page;
    const int pageRow = z & 31;
    const int first = int((g.cx + span.from) & 31);
    const int end = first + int(span.to - span.from);
    const uint32_t window = (end == 32 ? ~0u : (1u << end) - 1) & ~((1u << first) - 1);
    const uint32_t absent = page->absentRows[pageRow] & window;
    uint32_t images = 0;
    const uint8_t *pixels = nullptr;
    const int t = 16 >> view.level;
    if (page->images && (page->imageRows[pageRow] & window)) {
        const CurrentRows &current = CurrentRowsOf(page, view.depth, view.flags);
        images = current.plain[pageRow] & window;
        for (uint32_t marked = current.marked[pageRow] & window; marked; marked &= marked - 1) {
            const int column = std::countr_zero(marked);
            const int32_t x = page->regionX * IMAGE_PAGE_SIDE + column;
            const bool firstColumn = column == first && span.from == 0;
            const bool westAbsent =
                column > first ? (absent >> (column - 1) & 1) != 0
                               : row->count > 0 && row->runs[row->count - 1].kind == CELL_ABSENT;
            if (MarkStands(page, x, z, view.flags, westAbsent, firstColumn))
                images |= 1u << column;
        }
        pixels = page->images->pixels + LevelOffset(view.level) +
                 int64_t(pageRow) * t * IMAGE_PAGE_SIDE * t * 4;
    }
    for (int column = first; column < end;) {
        const uint8_t kind = images >> column & 1   ? CELL_IMAGE
                             : absent >> column & 1 ? CELL_ABSENT
                                                    : CELL_WALK;
        const uint32_t same = kind == CELL_IMAGE    ? images
                              : kind == CELL_ABSENT ? absent
                                                    : ~(images | absent);
        const int stop = std::min(end, column + std::countr_one(same >> column));
        AddRun(row, span.from + (column - first), span.from + (stop - first), kind,
               kind == CELL_IMAGE ? pixels + int64_t(column) * t * 4 : nullptr);
        column = stop;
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

// Lays source row r of the missing-chunk image over a buffer row of width pixels, its
// columns as samples gives them for each tile pixel.
void LayMissingRow(const ViewGeometry &g, const int *samples, int r, uint8_t *out, int width)
{
    const uint8_t *image = Library.palette.missingChunkImage + r * 16 * 4;
    int64_t c = g.ox % g.tile;
    for (int64_t x = 0; x < width; x++) {
        memcpy(out + x * 4, image + samples[c] * 4, 4);
        if (++c == g.tile)
            c = 0;
    }
}

// Counts the positions of the row by kind.
void CountRow(const RowRuns &row, CachedView *view)
{
    for (int64_t n = 0; n < row.count; n++) {
        const CellRun &run = row.runs[n];
        (run.kind == CELL_IMAGE    ? view->images
         : run.kind == CELL_ABSENT ? view->absent
                                   : view->walked) += run.to - run.from;
    }
}

// Writes 1 into served for each position of the row that the cache drew, else 0.
void MarkServed(const RowRuns &row, uint8_t *served)
{
    for (int64_t n = 0; n < row.count; n++) {
        const CellRun &run = row.runs[n];
        memset(served + run.from, run.kind != CELL_WALK, size_t(run.to - run.from));
    }
}

} // namespace

// Each grid row is classified once, then written buffer row by buffer row: runs of
// absent positions from one row of the missing-chunk pattern laid over the buffer, runs of
// neighbouring images at a zoom of their level straight from the page, one copy each.
// The served array is written only from the first row that leaves positions to the walk,
// the rows before it then all at once, so that a redraw the cache draws whole writes none.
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
    // A row of the missing-chunk image laid over the buffer for each tile row, each made
    // when first shown.
    const int64_t missingBytes = tile * int64_t(width) * 4 + 4;
    uint8_t *missing = missingBytes <= int64_t(PTRDIFF_MAX)
                           ? static_cast<uint8_t *>(malloc(size_t(missingBytes)))
                           : nullptr;
    uint32_t missingLaid = 0;
    const int64_t regionColumns = ((g.cx + g.countX) >> 5) - (g.cx >> 5) + 1;
    PageSpan *spans = static_cast<PageSpan *>(malloc(size_t(regionColumns) * sizeof(PageSpan)));
    if (!cache.served || !row.runs || !missing || !spans) {
        free(row.runs);
        free(missing);
        free(spans);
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
    int64_t spanCount = 0;

    for (int64_t i = 0; i <= g.countZ; i++) {
        const int32_t z = int32_t(g.cz + i);
        if (i == 0 || (z & 31) == 0)
            spanCount = FindSpans(g, z, flags, spans);
        row.count = 0;
        for (int64_t s = 0; s < spanCount; s++) {
            if (spans[s].page)
                ClassifySpan(g, spans[s], z, *view, &row);
            else
                AddRun(&row, spans[s].from, spans[s].to, spans[s].kind, nullptr);
        }
        const bool walkedBefore = view->walked > 0;
        CountRow(row, view);
        if (view->walked > 0) {
            if (!walkedBefore)
                memset(cache.served, 1, size_t(i * columns));
            MarkServed(row, cache.served + i * columns);
        }
        const int64_t py = i * tile - g.oz;
        for (int64_t y = std::max<int64_t>(py, 0); y < std::min<int64_t>(py + tile, height); y++) {
            const int64_t tileRow = y - py;
            const int r = samples[tileRow];
            uint8_t *missingRow = missing + tileRow * width * 4;
            if (!(missingLaid >> tileRow & 1)) {
                LayMissingRow(g, samples, r, missingRow, width);
                missingLaid |= 1u << tileRow;
            }
            ComposeRow(g, *view, row, r >> view->level, columnSample, identity, missingRow,
                       bits + y * int64_t(width) * 4, width);
        }
    }
    view->complete = view->walked == 0;
    view->served = view->complete ? nullptr : cache.served;
    free(row.runs);
    free(missing);
    free(spans);
}
