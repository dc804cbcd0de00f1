#include "bench_world.h"

#include "fixture.h"
#include "render/view_geometry.h"
#include "sample_world.h"

#include <cstdio>
#include <filesystem>
#include <random>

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

} // namespace

std::string MakeBenchWorld(bool sparse)
{
    std::string dir = KeptTempDir("gelvane-bench-world");
    if (dir.empty())
        return "";
    sample::SampleOptions options;
    options.size = BENCH_WORLD_SIZE;
    options.sparse = sparse;
    sample::SampleReport report;
    if (!sample::WriteSampleWorld(dir, options, &report)) {
        RemoveBenchWorld(dir);
        return "";
    }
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
    return dir;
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
