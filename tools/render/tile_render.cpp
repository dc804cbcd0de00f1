#include "tile_render.h"

#include "gelvane.h"
#include "output_file.h"
#include "picture_render.h"
#include "png_reader.h"
#include "png_writer.h"
#include "progress.h"
#include "region_scan.h"
#include "tile_page.h"
#include "tile_state.h"
#include "utf8_arguments.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>
#include <set>
#include <thread>

namespace
{

namespace fs = std::filesystem;

using TileKey = std::pair<int, int>; // tile x, y of one level
using TileSet = std::set<TileKey>;

constexpr int BLOCK_TILES = 4;      // level-0 tiles a side drawn by one DrawMap call
constexpr int TILES_PER_REGION = 2; // a region file is 512 blocks, two tiles a side
constexpr int CHUNKS_PER_TILE = 16;
constexpr double LEVEL0_SHARE = 0.85; // of the run's progress, the level drawn from the world
const char kStateFile[] = "tiles-state.txt";

const char *DimensionKey(int flags)
{
    return flags & RF_NETHER ? "nether" : flags & RF_END ? "end" : "overworld";
}

fs::path TilePath(const fs::path &dir, int level, TileKey t)
{
    return dir / std::to_string(level) / std::to_string(t.first) /
           (std::to_string(t.second) + ".png");
}

// Writes one tile through a new file; false with the reason in *error.
bool WriteTile(const fs::path &path, const uint8_t *pixels, const PngSettings &settings,
               std::string *error)
{
    std::error_code ec;
    fs::create_directories(path.parent_path(), ec);
    Output out;
    if (!OpenOutput(Utf8FromPath(path), &out, error))
        return false;
    const bool written = WritePng(out.file, pixels, TILE_PIXELS, TILE_PIXELS, settings, error);
    return CloseOutput(&out, written, error);
}

void RemoveTile(const fs::path &path)
{
    std::error_code ec;
    fs::remove(path, ec);
}

// Runs job(i) for i from 0 to count - 1 on up to threads threads; false when any fails.
// The first failure of the tiles written at once on several threads.
struct Failure {
    std::mutex lock;
    std::string text;
    void set(const std::string &what)
    {
        std::lock_guard<std::mutex> hold(lock);
        if (text.empty())
            text = what;
    }
};

template <typename Job> bool RunOnThreads(int count, int threads, const Job &job)
{
    std::atomic<int> next{0};
    std::atomic<bool> ok{true};
    auto work = [&] {
        for (int i = next++; i < count && ok; i = next++)
            if (!job(i))
                ok = false;
    };
    std::vector<std::thread> workers;
    for (int t = 1; t < std::min(threads, count); t++)
        workers.emplace_back(work);
    work();
    for (std::thread &w : workers)
        w.join();
    return ok;
}

// The level-0 tiles that hold chunks, from the location tables of every region file.
TileSet TilesWithChunks(const std::string &dimension,
                        const std::map<RegionKey, RegionStamp> &regions)
{
    TileSet tiles;
    for (const auto &entry : regions) {
        const RegionKey r = entry.first;
        bool present[REGION_ENTRIES];
        const fs::path file =
            PathFromUtf8(dimension) / "region" /
            ("r." + std::to_string(r.first) + "." + std::to_string(r.second) + ".mca");
        if (!ReadRegionChunks(file, present))
            continue;
        for (int i = 0; i < REGION_ENTRIES; i++)
            if (present[i])
                tiles.insert({r.first * TILES_PER_REGION + (i & 31) / CHUNKS_PER_TILE,
                              r.second * TILES_PER_REGION + (i >> 5) / CHUNKS_PER_TILE});
    }
    return tiles;
}

// The level-0 tiles a changed region file changes: its own, and those just east of them,
// whose first column is shaded against the region's last.
void AddRegionTiles(RegionKey r, TileSet *dirty)
{
    for (int dx = 0; dx <= TILES_PER_REGION; dx++)
        for (int dy = 0; dy < TILES_PER_REGION; dy++)
            dirty->insert({r.first * TILES_PER_REGION + dx, r.second * TILES_PER_REGION + dy});
}

TileSet Parents(const TileSet &tiles)
{
    TileSet parents;
    for (const TileKey &t : tiles)
        parents.insert({t.first >> 1, t.second >> 1});
    return parents;
}

// A drawing of the level-0 tiles of one block that have to be drawn again.
struct TileBlock {
    int minX, minY, maxX, maxY;
    std::vector<TileKey> tiles;
};

std::vector<TileBlock> GroupIntoBlocks(const std::vector<TileKey> &tiles)
{
    std::map<TileKey, TileBlock> blocks;
    for (const TileKey &t : tiles) {
        const TileKey key = {t.first >> 2, t.second >> 2};
        auto [it, added] =
            blocks.try_emplace(key, TileBlock{t.first, t.second, t.first, t.second, {}});
        TileBlock &b = it->second;
        b.minX = std::min(b.minX, t.first);
        b.minY = std::min(b.minY, t.second);
        b.maxX = std::max(b.maxX, t.first);
        b.maxY = std::max(b.maxY, t.second);
        b.tiles.push_back(t);
    }
    std::vector<TileBlock> out;
    for (auto &entry : blocks)
        out.push_back(std::move(entry.second));
    return out;
}

// Draws the blocks of level 0 and writes their tiles.
bool DrawLevelZero(const RenderOptions &o, const fs::path &dir,
                   const std::vector<TileBlock> &blocks, const PngSettings &png, DrawCount *count,
                   std::string *error)
{
    const size_t tileBytes = size_t(TILE_PIXELS) * TILE_PIXELS * 4;
    std::vector<uint8_t> pixels(tileBytes * BLOCK_TILES * BLOCK_TILES);
    for (size_t b = 0; b < blocks.size(); b++) {
        const TileBlock &block = blocks[b];
        const int w = (block.maxX - block.minX + 1) * TILE_PIXELS;
        const int h = (block.maxY - block.minY + 1) * TILE_PIXELS;
        // At zoom 1 a picture whose edge lies on a block boundary starts with whole tiles.
        const double x = double(block.minX) * TILE_PIXELS + w / 2.0;
        const double z = double(block.minY) * TILE_PIXELS + h / 2.0;
        SetDrawShare(LEVEL0_SHARE * b / blocks.size(), LEVEL0_SHARE * (b + 1) / blocks.size());
        DrawMap(o.world.c_str(), x, z, o.depth, w, h, 1.0, pixels.data(), o.flags, ShowProgress);
        CountLastDraw(count);
        // The cache would hold every chunk of the world by the end: the next block needs
        // only the western neighbours of its first column again.
        CloseAll();
        ApplyBackground(pixels.data(), size_t(w) * size_t(h), o.background, o.backgroundColor);
        Failure failure;
        const bool ok = RunOnThreads(int(block.tiles.size()), png.threads, [&](int i) {
            const TileKey t = block.tiles[size_t(i)];
            std::vector<uint8_t> tile(tileBytes);
            const size_t left = size_t(t.first - block.minX) * TILE_PIXELS;
            const size_t top = size_t(t.second - block.minY) * TILE_PIXELS;
            for (int row = 0; row < TILE_PIXELS; row++)
                std::memcpy(&tile[size_t(row) * TILE_PIXELS * 4],
                            &pixels[((top + size_t(row)) * size_t(w) + left) * 4], TILE_PIXELS * 4);
            std::string e;
            PngSettings one = png;
            one.threads = 1;
            if (WriteTile(TilePath(dir, 0, t), tile.data(), one, &e))
                return true;
            failure.set(Utf8FromPath(TilePath(dir, 0, t)) + ": " + e);
            return false;
        });
        if (!ok) {
            *error = failure.text;
            return false;
        }
    }
    return true;
}

// Builds the tiles of one level above level 0 from the tiles below.
bool BuildLevel(const fs::path &dir, int level, const std::vector<TileKey> &tiles,
                const TileSet &existing, const PngSettings &png, std::string *error)
{
    Failure failure;
    const bool ok = RunOnThreads(int(tiles.size()), png.threads, [&](int i) {
        const TileKey t = tiles[size_t(i)];
        const fs::path path = TilePath(dir, level, t);
        if (!existing.count(t)) {
            RemoveTile(path);
            return true;
        }
        std::vector<uint8_t> children[4], out(size_t(TILE_PIXELS) * TILE_PIXELS * 4);
        const uint8_t *parts[4];
        for (int c = 0; c < 4; c++) {
            const TileKey child = {t.first * 2 + (c & 1), t.second * 2 + (c >> 1)};
            const bool read = ReadRgbaPng(TilePath(dir, level - 1, child), TILE_PIXELS, TILE_PIXELS,
                                          &children[c]);
            parts[c] = read ? children[c].data() : nullptr;
        }
        ShrinkTiles(parts, out.data());
        std::string e;
        PngSettings one = png;
        one.threads = 1;
        if (WriteTile(path, out.data(), one, &e))
            return true;
        failure.set(Utf8FromPath(path) + ": " + e);
        return false;
    });
    if (!ok)
        *error = failure.text;
    return ok;
}

std::string OptionsKey(const RenderOptions &o)
{
    return "flags " + std::to_string(o.flags) + " depth " + std::to_string(o.depth) +
           " background " + std::to_string(int(o.background)) + " " +
           std::to_string(o.backgroundColor) + " colors " + o.colorsKey;
}

int Fail(const std::string &message)
{
    std::fprintf(stderr, "gelvane-render: %s\n", message.c_str());
    return 1;
}

} // namespace

int TopTileLevel(int minX, int minY, int maxX, int maxY)
{
    int level = 0;
    while ((maxX >> level) - (minX >> level) > 1 || (maxY >> level) - (minY >> level) > 1)
        level++;
    return level;
}

void ShrinkTiles(const uint8_t *const children[4], uint8_t *out)
{
    const int half = TILE_PIXELS / 2;
    for (int y = 0; y < TILE_PIXELS; y++) {
        for (int x = 0; x < TILE_PIXELS; x++) {
            const uint8_t *child = children[(y / half) * 2 + x / half];
            uint8_t *pixel = out + (size_t(y) * TILE_PIXELS + size_t(x)) * 4;
            if (!child) {
                std::memset(pixel, 0, 4);
                continue;
            }
            const int sx = (x % half) * 2, sy = (y % half) * 2;
            unsigned sum[3] = {0, 0, 0}, alpha = 0;
            for (int k = 0; k < 4; k++) {
                const uint8_t *p =
                    child + (size_t(sy + k / 2) * TILE_PIXELS + size_t(sx + k % 2)) * 4;
                for (int c = 0; c < 3; c++)
                    sum[c] += unsigned(p[c]) * p[3];
                alpha += p[3];
            }
            for (int c = 0; c < 3; c++)
                pixel[c] = alpha ? uint8_t((sum[c] + alpha / 2) / alpha) : 0;
            pixel[3] = uint8_t((alpha + 2) / 4);
        }
    }
}

int RenderTiles(const RenderOptions &o, const std::vector<Marker> &markers)
{
    const fs::path root = PathFromUtf8(o.tiles);
    const fs::path dir = root / DimensionKey(o.flags);
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec)
        return Fail("cannot write " + o.tiles + ": " + ec.message());
    const std::string dimension = o.world + "/" + DimensionFolder(o.flags);
    const std::string statePath = Utf8FromPath(dir / kStateFile);
    const TileState old = ReadTileState(statePath);
    TileState now;
    now.options = OptionsKey(o);
    now.regions = StampRegionFiles(dimension);
    now.markers = markers;
    const TileSet withChunks = TilesWithChunks(dimension, now.regions);
    if (withChunks.empty())
        return Fail(std::string("the ") + DimensionName(o.flags) + " of " + o.world +
                    " holds no chunks");
    now.tiles.assign(withChunks.begin(), withChunks.end());
    now.minX = now.maxX = withChunks.begin()->first;
    now.minY = now.maxY = withChunks.begin()->second;
    for (const TileKey &t : withChunks) {
        now.minX = std::min(t.first, now.minX);
        now.minY = std::min(t.second, now.minY);
        now.maxX = std::max(t.first, now.maxX);
        now.maxY = std::max(t.second, now.maxY);
    }
    now.topLevel = TopTileLevel(now.minX, now.minY, now.maxX, now.maxY);

    // The tiles to draw again: all when the options changed, else those of the region
    // files that appeared, vanished or changed size or time.
    const bool everything = old.options != now.options || old.topLevel < 0;
    TileSet dirty;
    if (everything) {
        dirty = withChunks;
        dirty.insert(old.tiles.begin(), old.tiles.end());
    } else {
        std::set<RegionKey> regions;
        for (const auto &[key, stamp] : now.regions) {
            auto before = old.regions.find(key);
            if (before == old.regions.end() || !(before->second == stamp))
                regions.insert(key);
        }
        for (const auto &entry : old.regions)
            if (!now.regions.count(entry.first))
                regions.insert(entry.first);
        for (const RegionKey &r : regions)
            AddRegionTiles(r, &dirty);
    }
    std::vector<TileKey> draw;
    for (const TileKey &t : dirty) {
        if (withChunks.count(t))
            draw.push_back(t);
        else
            RemoveTile(TilePath(dir, 0, t));
    }
    const PngSettings png =
        o.smallFiles ? SmallPngSettings(ToolThreads(o)) : FastPngSettings(ToolThreads(o));
    std::string error;
    StartProgress(o.quiet);
    DrawCount count;
    if (!DrawLevelZero(o, dir, GroupIntoBlocks(draw), png, &count, &error)) {
        FinishProgress();
        return Fail("cannot write the tiles: " + error);
    }
    // The state is left as it was, so that the next run draws these tiles again.
    if (NothingReadable(count)) {
        FinishProgress();
        return Fail(o.world + ": " + NothingReadableMessage(count));
    }
    // Each level above is made from the four tiles below; a new top level makes them all.
    const bool allAbove = everything || old.topLevel != now.topLevel;
    TileSet existing = withChunks, changed = dirty;
    for (int level = 1; level <= now.topLevel; level++) {
        existing = Parents(existing);
        changed = allAbove ? existing : Parents(changed);
        ReportProgress(LEVEL0_SHARE + (1.0 - LEVEL0_SHARE) * (level - 1) / now.topLevel,
                       "shrinking");
        if (!BuildLevel(dir, level, std::vector<TileKey>(changed.begin(), changed.end()), existing,
                        png, &error)) {
            FinishProgress();
            return Fail("cannot write the tiles: " + error);
        }
    }
    FinishProgress();
    // The state goes last: a run cut short before it leaves the earlier state, and the
    // next run draws again what this one may not have finished.
    if (!WriteWholeFile(statePath, TileStateText(now), &error))
        return Fail("cannot write " + statePath + ": " + error);
    if (!WriteTilePage(root, &error))
        return Fail("cannot write the page of " + o.tiles + ": " + error);
    return 0;
}
