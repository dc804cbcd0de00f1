// Region files damaged in the ways a disk or a crash damages them, each drawn in full:
// the chunks whose bytes were damaged must be drawn as missing and every other chunk
// exactly as in the same file without the damaged chunks.
#include "library_state.h"
#include "test_worlds.h"

#include "gelvane.h"
#include "render/palette.h"

#include <gtest/gtest.h>

#include <zlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <regex>

#if !defined(_WIN32)
#include <sys/stat.h>
#endif

using namespace hardening;
namespace fs = std::filesystem;

namespace
{

struct DamageCase {
    std::string what;
    Bytes file;
    std::set<int> missing; // slots that must be drawn as missing
};

void PutBe32(Bytes &b, int64_t at, uint32_t v)
{
    for (int i = 0; i < 4; i++)
        b[size_t(at + i)] = uint8_t(v >> (24 - 8 * i));
}

// What the record of span s in file inflates to, against what it held in original.
enum class Inflation { Fails, Same, Different };

Inflation InflateAgain(const Bytes &original, const Bytes &file, const ChunkSpan &s)
{
    auto inflated = [&](const Bytes &b) {
        Bytes out(4 << 20);
        uLongf size = out.size();
        const int64_t data = s.first * 4096 + 5;
        if (uncompress(out.data(), &size, b.data() + data, uLong(s.recordEnd - data)) != Z_OK)
            return Bytes{};
        out.resize(size);
        return out;
    };
    const Bytes after = inflated(file);
    if (after.empty())
        return Inflation::Fails;
    return after == inflated(original) ? Inflation::Same : Inflation::Different;
}

// Calls check with each damaged copy of a region file and the slots that must be drawn as
// missing in it: the chunks whose bytes the damage changed, unless they still load as they
// were. Damage to single chunks is dealt out over the chunks, one kind of damage to every
// fifth chunk or so, so that each copy damages many chunks and leaves their neighbours
// intact. Cuts and zeroed sectors go at every step-th sector.
void ForEachDamage(const Bytes &original, const std::vector<ChunkSpan> &spans, int step,
                   const std::function<void(const DamageCase &)> &check)
{
    auto run = [&](std::string what, Bytes file, const std::set<int> &stillLoads = {}) {
        std::set<int> missing = TouchedSlots(spans, original, file);
        for (int slot : stillLoads)
            missing.erase(slot);
        check({std::move(what), std::move(file), std::move(missing)});
    };
    const int64_t sectors = int64_t(original.size() + 4095) / 4096;

    // Cut short at sector boundaries, inside the header and one byte before records end.
    for (int64_t k = 0; k < sectors; k += step)
        run("cut at sector " + std::to_string(k),
            Bytes(original.begin(), original.begin() + k * 4096));
    run("cut inside the header", Bytes(original.begin(), original.begin() + 2050));
    for (size_t i = 0; i < spans.size(); i += size_t(step) * 4)
        run("cut one byte before the end of the record of slot " + std::to_string(spans[i].slot),
            Bytes(original.begin(), original.begin() + spans[i].recordEnd - 1));

    // Location entries: past the end, at the last possible sector, at sector 0 (absent),
    // into the header, and with no sectors.
    const uint32_t entries[] = {uint32_t(sectors + 3) << 8 | 1, 0xFFFFFFu << 8 | 255, 1,
                                1u << 8 | 1, 0};
    const char *const entryWhat[] = {"entries past the end", "entries at the last sector",
                                     "entries at sector 0", "entries into the header",
                                     "entries with no sectors"};
    for (int kind = 0; kind < 5; kind++) {
        Bytes file = original;
        for (size_t i = size_t(kind); i < spans.size(); i += 5)
            PutBe32(file, spans[i].slot * 4,
                    kind == 4 ? uint32_t(spans[i].first) << 8 : entries[kind]);
        run(entryWhat[kind], file);
    }

    // Entries that lead to the record of the next chunk, as a header written before the
    // data it describes does after a crash.
    Bytes crossed = original;
    for (size_t i = 0; i + 1 < spans.size(); i += 3)
        for (int b = 0; b < 4; b++)
            crossed[size_t(spans[i].slot * 4 + b)] = original[size_t(spans[i + 1].slot * 4 + b)];
    run("entries leading to the next chunk's record", crossed);

    // Lengths that lie: none, negative, huge, the whole sector run, one byte short.
    for (int kind = 0; kind < 5; kind++) {
        Bytes file = original;
        for (size_t i = size_t(kind); i < spans.size(); i += 5) {
            const ChunkSpan &s = spans[i];
            const int32_t length = int32_t(s.recordEnd - s.first * 4096 - 4);
            const int32_t lies[] = {0, -1, INT32_MAX, s.count * 4096, length - 1};
            PutBe32(file, s.first * 4096, uint32_t(lies[kind]));
        }
        run("lengths that lie, kind " + std::to_string(kind), file);
    }
    // A length one byte longer than the data still fits the sectors read: zlib stops at
    // the end of the stream and the chunk loads as it was.
    Bytes longer = original;
    std::set<int> fits;
    for (const ChunkSpan &s : spans)
        if (s.recordEnd < (s.first + s.count) * 4096) {
            PutBe32(longer, s.first * 4096, uint32_t(s.recordEnd - s.first * 4096 - 4 + 1));
            fits.insert(s.slot);
        }
    run("lengths one byte too long", longer, fits);

    for (uint8_t scheme : {1, 3}) {
        Bytes file = original;
        for (size_t i = scheme; i < spans.size(); i += 3)
            file[size_t(spans[i].first * 4096 + 4)] = scheme;
        run("compression byte " + std::to_string(scheme), file);
    }

    // Bits flipped in the zlib header, in the middle of the compressed data, in its
    // checksum; each chunk gets another bit. A flip can leave the data as it was (in bits
    // the decoder never reads, or in a back reference to equal bytes): then the chunk
    // loads. One that turns it into other data with the same checksum, which no reader
    // can tell, is taken back and the next bit flipped instead.
    for (int where = 0; where < 3; where++) {
        Bytes file = original;
        std::set<int> same;
        for (size_t i = size_t(where); i < spans.size(); i += 2) {
            const ChunkSpan &s = spans[i];
            const int64_t data = s.first * 4096 + 5;
            const int64_t at[] = {data, data + (s.recordEnd - data) / 2, s.recordEnd - 1};
            for (int bit = 0; bit < 8; bit++) {
                const uint8_t mask = uint8_t(1 << ((int(i) + bit) % 8));
                file[size_t(at[where])] ^= mask;
                const Inflation result = InflateAgain(original, file, s);
                if (result == Inflation::Same)
                    same.insert(s.slot);
                if (result != Inflation::Different)
                    break;
                file[size_t(at[where])] ^= mask;
            }
        }
        run("bits flipped, place " + std::to_string(where), file, same);
    }

    // Zeroed sectors: the header, the timestamps, and every step-th data sector.
    for (int64_t k = 0; k < sectors; k += (k < 2 ? 1 : step)) {
        Bytes file = original;
        std::fill(file.begin() + k * 4096,
                  file.begin() + std::min<int64_t>((k + 1) * 4096, int64_t(file.size())), 0);
        run("sector " + std::to_string(k) + " zeroed", file);
    }
}

Bytes ReadAll(const std::string &path)
{
    std::ifstream f(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

class DamagedRegions : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        CloseAll();
        world = fixture::TempDir("gelvane-damaged");
    }
    void TearDown() override
    {
        CloseAll();
        std::error_code ec;
        fs::remove_all(world, ec);
    }

    // Draws every case of the region file as region (rx, rz) of the world and compares it
    // with the undamaged file less the chunks that the case expects to be missing.
    void DrawCases(const Bytes &original, int rx, int rz, const ChunkView &view, int step)
    {
        const std::string path = RegionPath(world, rx, rz);
        const std::vector<ChunkSpan> spans = ChunkSpans(original);
        ForEachDamage(original, spans, step, [&](const DamageCase &c) {
            ASSERT_TRUE(fixture::WriteFile(path, WithoutChunks(original, c.missing)));
            const std::vector<uint8_t> expected = DrawView(world, view);
            ASSERT_TRUE(fixture::WriteFile(path, c.file));
            EXPECT_TRUE(DrawView(world, view) == expected) << c.what << ": the drawing differs";
        });
    }

    std::string world;
};

TEST_F(DamagedRegions, GeneratedWorld)
{
    const ChunkView view = {0, 0, 8, 5};
    fixture::World w(world);
    for (int z = 0; z < view.rows; z++)
        for (int x = 0; x < view.columns; x++) {
            w.chunk(x, z) = DistinctChunk(x, z);
            fixture::ChunkLayout layout;
            layout.orderSeed = uint32_t(x * 5 + z);
            w.layout(x, z, layout);
        }
    ASSERT_TRUE(w.write());
    const Bytes original = ReadAll(RegionPath(world, 0, 0));
    ASSERT_EQ(ChunkSpans(original).size(), 40u);

    // The comparisons below are only as good as the undamaged drawing: every chunk drawn.
    const std::vector<uint8_t> clean = DrawView(world, view);
    for (int i = 0; i < view.rows; i++)
        for (int j = 0; j < view.columns; j++)
            ASSERT_NE(Tile(clean, view, i, j),
                      std::vector<uint8_t>(Library.palette.missingChunkImage,
                                           Library.palette.missingChunkImage + 1024));

    // A chunk expected missing shows the checkerboard; one expected intact its own image.
    ForEachDamage(original, ChunkSpans(original), 1, [&](const DamageCase &c) {
        ASSERT_TRUE(fixture::WriteFile(RegionPath(world, 0, 0), c.file));
        const std::vector<uint8_t> drawn = DrawView(world, view);
        for (int i = 0; i < view.rows; i++)
            for (int j = 0; j < view.columns; j++) {
                const bool missing = c.missing.count(i * 32 + j) > 0;
                const std::vector<uint8_t> want =
                    missing ? std::vector<uint8_t>(Library.palette.missingChunkImage,
                                                   Library.palette.missingChunkImage + 1024)
                            : Tile(clean, view, i, j);
                EXPECT_EQ(Tile(drawn, view, i, j), want)
                    << c.what << ": chunk (" << j << ", " << i << ") should be "
                    << (missing ? "missing" : "intact");
            }
    });
}

// A folder of real region files: the game version that wrote it, and whether any of its
// chunks draw.
struct RealVersion {
    const char *folder;
    bool blockIds;
};

void PrintTo(const RealVersion &v, std::ostream *os)
{
    *os << v.folder;
}

class RealRegions : public DamagedRegions, public ::testing::WithParamInterface<RealVersion>
{
};

TEST_P(RealRegions, DamagedCopies)
{
    const fs::path dir = fs::path(GELVANE_REAL_REGIONS) / GetParam().folder / "region";
    std::error_code ec;
    fs::path file;
    for (const auto &entry : fs::directory_iterator(dir, ec))
        if (entry.path().extension() == ".mca")
            file = entry.path();
    if (file.empty())
        GTEST_SKIP() << "no real region file in " << dir << " (fetched by the test "
                     << "fetch_real_regions when npm reaches its registry)";
    std::smatch m;
    const std::string name = file.filename().string();
    ASSERT_TRUE(std::regex_match(name, m, std::regex(R"(r\.(-?\d+)\.(-?\d+)\.mca)")));
    const int rx = std::stoi(m[1]), rz = std::stoi(m[2]);
    const Bytes original = ReadAll(file.string());
    const ChunkView view = {rx * 32, rz * 32, 32, 32};

    ASSERT_TRUE(fixture::WriteFile(RegionPath(world, rx, rz), original));
    const std::vector<uint8_t> clean = DrawView(world, view);
    const std::vector<uint8_t> missing(Library.palette.missingChunkImage,
                                       Library.palette.missingChunkImage + 1024);
    int drawn = 0;
    for (int i = 0; i < view.rows; i++)
        for (int j = 0; j < view.columns; j++)
            drawn += Tile(clean, view, i, j) != missing;
    EXPECT_EQ(drawn > 0, GetParam().blockIds) << drawn << " chunks of " << name << " drawn";

    // The large files are cut and zeroed at every eighth sector only, to bound the time;
    // on Windows, whose tests run under Wine where every write and draw costs several
    // times more, every 32nd sector.
#if defined(_WIN32)
    const int step = 32;
#else
    const int step = original.size() > 600000 ? 8 : 1;
#endif
    DrawCases(original, rx, rz, view, step);
}

INSTANTIATE_TEST_SUITE_P(Versions, RealRegions,
                         ::testing::Values(RealVersion{"1.8.9", true}, RealVersion{"1.9", true},
                                           RealVersion{"1.11.2", true}, RealVersion{"1.12.2", true},
                                           RealVersion{"1.13.2", true},
                                           RealVersion{"1.21.1", true}),
                         [](const auto &info) {
                             std::string n = info.param.folder;
                             std::replace(n.begin(), n.end(), '.', '_');
                             return "v" + n;
                         });

} // namespace

namespace
{

// Everything the four level.dat queries answer, in one row.
struct LevelAnswers {
    int values[9]; // spawn x, y, z; player spawn x, y, z; player position x, y, z
    long long seed;
};

LevelAnswers Ask(const std::string &world)
{
    LevelAnswers a;
    GetSpawn(world.c_str(), &a.values[0], &a.values[1], &a.values[2]);
    GetPlayerSpawn(world.c_str(), &a.values[3], &a.values[4], &a.values[5]);
    GetPlayer(world.c_str(), &a.values[6], &a.values[7], &a.values[8]);
    GetRandomSeed(world.c_str(), &a.seed);
    return a;
}

class DamagedLevelDat : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        world = fixture::TempDir("gelvane-level");
        info.spawnX = 100;
        info.spawnY = 64;
        info.spawnZ = -200;
        info.playerSpawnX = 5;
        info.playerSpawnY = 70;
        info.playerSpawnZ = 6;
        info.posX = -0.7;
        info.posY = 64.5;
        info.posZ = 10.9;
        info.seed = -1234567890123LL;
        nbt = fixture::LevelDatNbt(info);
    }
    void TearDown() override
    {
        std::error_code ec;
        fs::remove_all(world, ec);
    }

    // Every answer is the true one or 0, and what a shorter file answers a longer one
    // answers too.
    void ExpectCutAnswers(const std::vector<LevelAnswers> &byLength)
    {
        const int truth[9] = {100, 64, -200, 5, 70, 6, 0, 64, 10};
        for (size_t n = 0; n < byLength.size(); n++) {
            const LevelAnswers &a = byLength[n];
            for (int v = 0; v < 9; v++) {
                EXPECT_TRUE(a.values[v] == truth[v] || a.values[v] == 0)
                    << "value " << v << " at " << n << " bytes: " << a.values[v];
                if (n > 0 && byLength[n - 1].values[v] == truth[v] && truth[v] != 0) {
                    EXPECT_EQ(a.values[v], truth[v]) << "value " << v << " lost at " << n;
                }
            }
            EXPECT_TRUE(a.seed == info.seed || a.seed == 0) << n << " bytes: seed " << a.seed;
        }
    }

    std::string world;
    fixture::LevelInfo info;
    Bytes nbt;
};

TEST_F(DamagedLevelDat, GzipCutAtEveryByte)
{
    const Bytes gzip = fixture::GzipCompress(nbt);
    std::vector<LevelAnswers> answers;
    for (size_t n = 0; n <= gzip.size(); n++) {
        ASSERT_TRUE(
            fixture::WriteFile(world + "/level.dat", Bytes(gzip.begin(), gzip.begin() + n)));
        answers.push_back(Ask(world));
    }
    ExpectCutAnswers(answers);
    // A file that lacks only some of its 8-byte trailer still holds every value whole.
    for (size_t n = gzip.size() - 8; n <= gzip.size(); n++) {
        EXPECT_EQ(answers[n].values[0], 100) << n << " bytes";
        EXPECT_EQ(answers[n].values[5], 6) << n << " bytes";
        EXPECT_EQ(answers[n].values[8], 10) << n << " bytes";
        EXPECT_EQ(answers[n].seed, info.seed) << n << " bytes";
    }
}

TEST_F(DamagedLevelDat, NbtCutShortThenCompressed)
{
    std::vector<LevelAnswers> answers;
    for (size_t n = 0; n <= nbt.size(); n++) {
        ASSERT_TRUE(fixture::WriteFile(world + "/level.dat",
                                       fixture::GzipCompress(Bytes(nbt.begin(), nbt.begin() + n))));
        answers.push_back(Ask(world));
    }
    ExpectCutAnswers(answers);
    EXPECT_EQ(answers.back().values[2], -200);
}

TEST_F(DamagedLevelDat, NotGzipAtAll)
{
    // zlib reads a file without a gzip header as it stands, so plain NBT answers in full;
    // anything else answers 0 throughout, and a folder in the place of the file too.
    ASSERT_TRUE(fixture::WriteFile(world + "/level.dat", nbt));
    EXPECT_EQ(Ask(world).values[1], 64);

    std::mt19937 rng(5);
    Bytes noise(5000);
    for (uint8_t &b : noise)
        b = uint8_t(rng());
    Bytes badGzip = fixture::GzipCompress(nbt);
    badGzip[3] = 0xff; // flags that claim every optional field
    const Bytes files[] = {{}, noise, {0x89, 'P', 'N', 'G', 13, 10, 26, 10}, {0x1f, 0x8b}, badGzip};
    for (const Bytes &file : files) {
        ASSERT_TRUE(fixture::WriteFile(world + "/level.dat", file));
        const LevelAnswers a = Ask(world);
        for (int v : a.values)
            EXPECT_EQ(v, 0) << file.size() << " bytes";
        EXPECT_EQ(a.seed, 0);
    }
    fs::remove(world + "/level.dat");
    fs::create_directory(world + "/level.dat");
    EXPECT_EQ(Ask(world).values[0], 0);
}

#if !defined(_WIN32)
// A FIFO where level.dat or a region file belongs answers as a missing file does, at once:
// opening one for reading would wait for a writer that never comes.
TEST_F(DamagedLevelDat, FifoInPlaceOfAFile)
{
    fixture::World w(world);
    w.level = info;
    w.chunk(0, 0) = DistinctChunk(0, 0);
    w.chunk(1, 0) = DistinctChunk(1, 0);
    ASSERT_TRUE(w.write());
    const ChunkView view = {0, 0, 2, 1};
    const std::vector<uint8_t> clean = DrawView(world, view);
    const std::vector<uint8_t> missing(Library.palette.missingChunkImage,
                                       Library.palette.missingChunkImage + 1024);
    ASSERT_NE(Tile(clean, view, 0, 0), missing);

    fs::remove(world + "/level.dat");
    ASSERT_EQ(mkfifo((world + "/level.dat").c_str(), 0600), 0);
    const LevelAnswers a = Ask(world);
    for (int v : a.values)
        EXPECT_EQ(v, 0);
    EXPECT_EQ(a.seed, 0);

    fs::remove(RegionPath(world, 0, 0));
    ASSERT_EQ(mkfifo(RegionPath(world, 0, 0).c_str(), 0600), 0);
    const std::vector<uint8_t> drawn = DrawView(world, view);
    EXPECT_EQ(Tile(drawn, view, 0, 0), missing);
    EXPECT_EQ(Tile(drawn, view, 0, 1), missing);
}
#endif

} // namespace
