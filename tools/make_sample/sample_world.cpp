#include "sample_world.h"

#include "block_light.h"
#include "chunk_writer.h"
#include "modern_sample.h"
#include "noise.h"
#include "other_dimensions.h"
#include "overworld.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <filesystem>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace sample
{

namespace
{

enum Dimension { OVERWORLD_DIM, NETHER_DIM, END_DIM };

const char *const kDimensionFolders[3] = {"", "/DIM-1", "/DIM1"};

// One region file to write: the part of a dimension's square that falls into it.
struct RegionJob {
    Dimension dimension;
    int rx, rz;
    ChunkSquare square;
};

struct Shared {
    std::string dir;
    bool sparse;
    bool modern;
    Overworld overworld;
    uint64_t seed;
    std::vector<RegionJob> jobs;
    std::atomic<size_t> next{0};
    std::atomic<int> chunks[3] = {0, 0, 0};
    std::atomic<bool> failed{false}; // set by Fail; workers stop taking jobs once it is set
    std::mutex failureLock;          // guards failedPath and failedError
    std::string failedPath;          // the first failure, written once by Fail
    int failedError = 0;
};

// Records a failure to write path with error err; only the first one is kept. Workers pass
// their own errno, which the main thread cannot read after them.
void Fail(Shared &s, const std::string &path, int err)
{
    std::lock_guard<std::mutex> hold(s.failureLock);
    if (!s.failed) {
        s.failedPath = path;
        s.failedError = err;
        s.failed = true;
    }
}

// The errno value of a file-system error, or 0 when it has none (a Windows error code).
int ErrnoOf(const std::error_code &ec)
{
    std::error_condition c = ec.default_error_condition();
    return c.category() == std::generic_category() ? c.value() : 0;
}

int FloorDiv32(int v)
{
    return v >> 5;
}

void ClearChunk(fixture::ChunkContent &c)
{
    std::fill(c.blocks.begin(), c.blocks.end(), 0);
    std::fill(c.blockLight.begin(), c.blockLight.end(), 0);
    std::fill(c.biomes.begin(), c.biomes.end(), 0);
}

// The NBT of chunk (cx, cz) of dimension d, of the era the world is written in.
fixture::Bytes ChunkNbt(const Shared &s, Dimension d, int cx, int cz,
                        const fixture::ChunkContent &content)
{
    if (!s.modern)
        return SampleChunkNbt(cx, cz, content, Hash3(cx, d, cz, s.seed));
    const fixture::ModernChunk chunk = d == OVERWORLD_DIM
                                           ? ModernOverworldChunk(s.overworld, cx, cz, content)
                                           : ModernFlatChunk(content);
    return fixture::ModernChunkNbt(cx, cz, chunk);
}

void WriteRegion(Shared &s, const RegionJob &job, fixture::ChunkContent &content)
{
    fixture::Region region;
    int x0 = std::max(job.square.first, job.rx * 32),
        x1 = std::min(job.square.last, job.rx * 32 + 31);
    int z0 = std::max(job.square.first, job.rz * 32),
        z1 = std::min(job.square.last, job.rz * 32 + 31);
    std::string path = s.dir + kDimensionFolders[job.dimension] + "/region/r." +
                       std::to_string(job.rx) + "." + std::to_string(job.rz) + ".mca";
    int written = 0;
    for (int cz = z0; cz <= z1; cz++)
        for (int cx = x0; cx <= x1; cx++) {
            if (s.sparse && job.dimension == OVERWORLD_DIM &&
                !SparseChunkKept(cx, cz, int64_t(s.seed)))
                continue;
            ClearChunk(content);
            if (job.dimension == OVERWORLD_DIM)
                GenerateOverworldChunk(s.overworld, cx, cz, content);
            else if (job.dimension == NETHER_DIM)
                GenerateNetherChunk(s.seed, cx, cz, content);
            else
                GenerateEndChunk(s.seed, cx, cz, content);
            SpreadBlockLight(content);
            fixture::Bytes payload =
                fixture::ZlibCompress(ChunkNbt(s, job.dimension, cx, cz, content));
            // zlib's compress2 fails only for want of memory, the output being sized by
            // compressBound.
            if (payload.empty()) {
                Fail(s, path, ENOMEM);
                return;
            }
            region.putRaw(cx, cz, int32_t(payload.size() + 1), 2, payload);
            written++;
        }
    // A region where nobody went has no file at all.
    if (written == 0)
        return;
    errno = 0;
    if (!fixture::WriteFile(path, region.build()))
        Fail(s, path, errno);
    s.chunks[job.dimension] += written;
}

void Worker(Shared &s)
{
    fixture::ChunkContent content;
    for (size_t i = s.next++; i < s.jobs.size() && !s.failed; i = s.next++)
        WriteRegion(s, s.jobs[i], content);
}

void AddJobs(Shared &s, Dimension d, ChunkSquare square)
{
    for (int rz = FloorDiv32(square.first); rz <= FloorDiv32(square.last); rz++)
        for (int rx = FloorDiv32(square.first); rx <= FloorDiv32(square.last); rx++)
            s.jobs.push_back({d, rx, rz, square});
}

} // namespace

bool SparseChunkKept(int cx, int cz, int64_t seed)
{
    if (cx >= -10 && cx < 10 && cz >= -10 && cz < 10)
        return true;
    const bool regionVisited = Hash3(cx >> 5, 5, cz >> 5, uint64_t(seed)) % 3 != 0;
    return regionVisited && Hash3(cx >> 3, 7, cz >> 3, uint64_t(seed)) % 3 == 0;
}

ChunkSquare OverworldSquare(int size)
{
    return {-size / 2, size - size / 2 - 1};
}

ChunkSquare NetherSquare(int size)
{
    int side = std::max(12, size / 4);
    return {-side / 2, side - side / 2 - 1};
}

ChunkSquare EndSquare(int size)
{
    int side = std::max(16, size / 3);
    return {-side / 2, side - side / 2 - 1};
}

bool WriteSampleWorld(const std::string &dir, const SampleOptions &options, SampleReport *report)
{
    Shared s;
    s.dir = dir;
    s.seed = uint64_t(options.seed);
    s.sparse = options.sparse;
    s.modern = options.modern;
    s.overworld = MakeOverworld(s.seed);
    report->failedPath.clear();
    report->failedError = 0;
    auto stopAt = [report](const std::string &path, int err) {
        report->failedPath = path;
        report->failedError = err;
        return false;
    };
    for (const char *folder : kDimensionFolders) {
        std::error_code ec;
        std::string path = dir + folder + "/region";
        std::filesystem::create_directories(path, ec);
        if (ec)
            return stopAt(path, ErrnoOf(ec));
    }
    // A level.dat left by an earlier run would vouch for region files this run may not
    // finish rewriting.
    std::string levelPath = dir + "/level.dat";
    std::error_code ec;
    std::filesystem::remove(levelPath, ec);
    if (ec)
        return stopAt(levelPath, ErrnoOf(ec));

    fixture::LevelInfo &level = report->level;
    level = fixture::LevelInfo{};
    level.levelName = "Gelvane Sample";
    level.seed = options.seed;
    level.spawnX = s.overworld.spawnX;
    level.spawnY = s.overworld.plazaY + 1;
    level.spawnZ = s.overworld.spawnZ;
    level.playerSpawnX = s.overworld.spawnX - 7;
    level.playerSpawnY = s.overworld.plazaY + 1;
    level.playerSpawnZ = s.overworld.spawnZ - 7;
    int px = s.overworld.spawnX + 37, pz = s.overworld.spawnZ + 21;
    level.posX = px + 0.5;
    level.posY = std::max(OverworldColumn(s.overworld, px, pz).height, 62) + 1.0;
    level.posZ = pz + 0.5;

    AddJobs(s, OVERWORLD_DIM, OverworldSquare(options.size));
    AddJobs(s, NETHER_DIM, NetherSquare(options.size));
    AddJobs(s, END_DIM, EndSquare(options.size));
    unsigned threads = std::clamp(std::thread::hardware_concurrency(), 1u, 8u);
    std::vector<std::thread> pool;
    for (unsigned i = 1; i < threads; i++)
        pool.emplace_back(Worker, std::ref(s));
    Worker(s);
    for (auto &t : pool)
        t.join();
    for (int d = 0; d < 3; d++)
        report->chunks[d] = s.chunks[d];
    if (s.failed)
        return stopAt(s.failedPath, s.failedError);

    // Written last: its presence says every region file above was written.
    fixture::Bytes levelDat = fixture::GzipCompress(
        options.modern ? fixture::ModernLevelDatNbt(level) : fixture::LevelDatNbt(level));
    if (levelDat.empty()) // deflate fails here only for want of memory
        return stopAt(levelPath, ENOMEM);
    errno = 0;
    if (!fixture::WriteFile(levelPath, levelDat))
        return stopAt(levelPath, errno);
    return true;
}

} // namespace sample
