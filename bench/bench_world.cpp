#include "bench_world.h"

#include "fixture.h"
#include "render/view_geometry.h"
#include "sample_world.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <random>
#include <thread>
#include <vector>

namespace
{

// A fresh folder of the system's temporary directory that outlives the process, unlike
// those of fixture::TempDir, so that view_memory can hand its world to later runs.
std::string KeptTempDir(const std::string &prefix)
{
    const std::filesystem::path base = std::filesystem::temp_directory_path();
    std::random_device rd;
    for (int attempt = 0; attempt < 100; attempt++) {
        const std::filesystem::path p = base / (prefix + "-" + std::to_string(rd()));
        std::error_code ec;
        if (std::filesystem::create_directory(p, ec))
            return p.string();
    }
    return "";
}

// Reads every file under dir once, so that the benchmarks find it in the page cache.
void ReadAllFiles(const std::string &dir)
{
    std::vector<char> buffer(1 << 20);
    for (const auto &entry : std::filesystem::recursive_directory_iterator(dir)) {
        if (!entry.is_regular_file())
            continue;
        FILE *f = std::fopen(entry.path().string().c_str(), "rb");
        while (f && std::fread(buffer.data(), 1, buffer.size(), f) == buffer.size()) {
        }
        if (f)
            std::fclose(f);
    }
}

// Ground from 40 to 52 blocks high, varying from column to column, grass over stone, with
// water up to 44 in the hollows.
fixture::ChunkContent WideWorldChunk(int cx, int cz)
{
    fixture::ChunkContent c;
    for (int x = 0; x < 16; x++) {
        for (int z = 0; z < 16; z++) {
            const uint32_t h =
                uint32_t(cx * 16 + x) * 73856093u ^ uint32_t(cz * 16 + z) * 19349663u;
            const int ground = 40 + int(h % 13);
            c.column(x, z, 0, ground - 1, 1);
            c.set(x, ground, z, 2);
            if (ground < 44)
                c.column(x, z, ground + 1, 44, 9);
        }
    }
    return c;
}

// Writes a world of side x side chunks centred on chunk (0, 0), overworld only, into dir
// with threads writers, the content of each chunk from chunk: a level.dat and the region
// files, each chunk stored as the fixture writer stores it. False when a file cannot be
// written.
bool WriteGeneratedWorld(const std::string &dir, int side, int threads,
                         fixture::ChunkContent (*chunk)(int, int))
{
    const int first = -side / 2, last = side - side / 2 - 1;
    fixture::LevelInfo level;
    if (!fixture::WriteFile(dir + "/level.dat", fixture::GzipCompress(fixture::LevelDatNbt(level))))
        return false;
    std::vector<std::pair<int, int>> regions;
    for (int rz = first >> 5; rz <= last >> 5; rz++)
        for (int rx = first >> 5; rx <= last >> 5; rx++)
            regions.emplace_back(rx, rz);
    std::atomic<size_t> next{0};
    std::atomic<bool> ok{true};
    auto work = [&] {
        for (size_t i = next++; i < regions.size() && ok; i = next++) {
            const auto [rx, rz] = regions[i];
            fixture::Region region;
            for (int cz = std::max(first, rz * 32); cz <= std::min(last, rz * 32 + 31); cz++)
                for (int cx = std::max(first, rx * 32); cx <= std::min(last, rx * 32 + 31); cx++)
                    region.put(cx, cz, fixture::ChunkNbt(cx, cz, chunk(cx, cz)));
            const std::string name =
                dir + "/region/r." + std::to_string(rx) + "." + std::to_string(rz) + ".mca";
            if (!fixture::WriteFile(name, region.build()))
                ok = false;
        }
    };
    std::vector<std::thread> workers;
    for (int t = 1; t < threads; t++)
        workers.emplace_back(work);
    work();
    for (std::thread &t : workers)
        t.join();
    return ok;
}

} // namespace

std::string MakeWideBenchWorld(int side)
{
    std::string dir = KeptTempDir("gelvane-wide-world");
    if (dir.empty())
        return "";
    const int threads = int(std::clamp(std::thread::hardware_concurrency() / 2, 1u, 6u));
    if (!WriteGeneratedWorld(dir, side, threads, WideWorldChunk)) {
        RemoveBenchWorld(dir);
        return "";
    }
    ReadAllFiles(dir);
    return dir;
}

namespace
{

std::string WriteBenchSample(const char *prefix, const sample::SampleOptions &options)
{
    std::string dir = KeptTempDir(prefix);
    if (dir.empty())
        return "";
    sample::SampleReport report;
    if (!sample::WriteSampleWorld(dir, options, &report)) {
        RemoveBenchWorld(dir);
        return "";
    }
    ReadAllFiles(dir);
    return dir;
}

} // namespace

std::string MakeBenchWorld(bool sparse)
{
    sample::SampleOptions options;
    options.size = BENCH_WORLD_SIZE;
    options.sparse = sparse;
    return WriteBenchSample("gelvane-bench-world", options);
}

std::string MakeModernBenchWorld()
{
    sample::SampleOptions options;
    options.size = MODERN_BENCH_WORLD_SIZE;
    options.modern = true;
    return WriteBenchSample("gelvane-modern-world", options);
}

namespace
{

// The ground of one chunk: its height rises and falls with the chunk's place, below sea
// level it is sand under water.
fixture::ChunkContent GridChunk(int cx, int cz)
{
    fixture::ChunkContent c;
    for (int z = 0; z < 16; z++)
        for (int x = 0; x < 16; x++) {
            const double bx = cx * 16 + x, bz = cz * 16 + z;
            const int top = 62 + int(std::lround(6.0 * std::sin(bx / 97.0) * std::cos(bz / 83.0)));
            c.column(x, z, 0, top - 1, 1);
            if (top < 62) {
                c.column(x, z, top, top, 12);
                c.column(x, z, top + 1, 62, 9);
            } else {
                c.column(x, z, top, top, 2);
            }
        }
    return c;
}

} // namespace

bool WriteChunkGrid(const std::string &dir, int side, int threads)
{
    return WriteGeneratedWorld(dir, side, threads, GridChunk);
}

void RemoveBenchWorld(const std::string &dir)
{
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}

std::vector<std::pair<int, int>> ViewChunks(double zoom)
{
    std::vector<std::pair<int, int>> chunks;
    ViewGeometry g;
    if (!ComputeViewGeometry(0.0, 0.0, VIEW_WIDTH, VIEW_HEIGHT, zoom, &g))
        return chunks;
    for (int64_t i = 0; i <= g.countZ; i++)
        for (int64_t j = 0; j <= g.countX; j++)
            chunks.emplace_back(int(g.cx + j), int(g.cz + i));
    return chunks;
}
