// What the library knows of a region file lasts from one DrawMap to the next, and each
// DrawMap looks at the file once: a file that appears, grows, is rewritten with a chunk
// changed, or vanishes between two draws is seen at the next one. The files stay open
// between draws until CloseAll.
#include "library_state.h"

#include "gelvane.h"
#include "gelvane_ext.h"
#include "world/chunk_cache.h"

#include "fixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace
{

// A chunk with a layer of block id at y 0.
fixture::Bytes ChunkOf(int32_t x, uint8_t id)
{
    fixture::ChunkContent c;
    c.layer(0, 0, id);
    return fixture::ChunkNbt(x, 0, c);
}

// Replaces the world's region file r.0.0 by a new file, as a program saving it whole does.
// Under Wine a rename over a file that the library holds open is refused, however it was
// shared, so on Windows the file is written again in place, as the game itself does.
void ReplaceRegion(const std::string &world, const fixture::Bytes &bytes)
{
    const std::string path = world + "/region/r.0.0.mca";
#if defined(_WIN32)
    ASSERT_TRUE(fixture::WriteFile(path, bytes));
#else
    ASSERT_TRUE(fixture::WriteFile(path + ".new", bytes));
    std::error_code ec;
    std::filesystem::rename(path + ".new", path, ec);
    ASSERT_FALSE(ec) << ec.message();
#endif
}

// The block at (0, 0, 0) of cached chunk (x, 0), or -1 when the cache lacks it.
int CachedBlock(int32_t x)
{
    const ChunkData *chunk = FindChunk(x, 0);
    return chunk ? ChunkBlock(chunk, 0) : -1;
}

// Draws the 16 x 16 view of world around block (centre, centre) at zoom 1 and returns what
// it found: around (8, 8) the grid holds chunks 0 to 3 of rows 0 to 3, around (0, 0)
// chunks -1 to 2 of rows -1 to 2, in the files of regions -1 and 0.
GvDrawStatus DrawSmallView(const std::string &world, double centre = 8.0)
{
    std::vector<unsigned char> bits(16 * 16 * 4);
    DrawMap(world.c_str(), centre, centre, 255, 16, 16, 1.0, bits.data(), 0, nullptr);
    GvDrawStatus status;
    GvGetDrawStatus(&status);
    return status;
}

// The descriptors the process has open, where the system lists them; -1 elsewhere.
int OpenDescriptors()
{
#if defined(__linux__)
    std::error_code ec;
    int n = 0;
    for (std::filesystem::directory_iterator it("/proc/self/fd", ec), end; !ec && it != end;
         it.increment(ec))
        n++;
    return n;
#else
    return -1;
#endif
}

TEST(RegionKnowledge, SeesAFileAppearGrowChangeAndVanishBetweenDraws)
{
    for (int threads : {1, 4}) {
        SCOPED_TRACE(threads);
        Library.knobs.loaderThreads = threads;
        CloseAll();
        const std::string world = fixture::TempDir("gelvane-held");
        auto draw = [&] { return DrawSmallView(world).drawn; };
        const int before = OpenDescriptors();
        EXPECT_EQ(draw(), 0);

        ReplaceRegion(world, fixture::Region().put(0, 0, ChunkOf(0, 1)).build());
        EXPECT_EQ(draw(), 1) << "the file appeared";
        EXPECT_EQ(CachedBlock(0), 1);
        const ChunkData *first = FindChunk(0, 0);
        if (before >= 0) {
            EXPECT_EQ(OpenDescriptors(), before + 1) << "held between draws";
        }

        ReplaceRegion(world,
                      fixture::Region().put(0, 0, ChunkOf(0, 1)).put(1, 0, ChunkOf(1, 2)).build());
        EXPECT_EQ(draw(), 2) << "the file grew";
        EXPECT_EQ(FindChunk(0, 0), first) << "an unchanged chunk is not read again";
        EXPECT_EQ(CachedBlock(1), 2);

        ReplaceRegion(world, fixture::Region()
                                 .put(0, 0, ChunkOf(0, 3))
                                 .stamp(0, 0, 1000)
                                 .put(1, 0, ChunkOf(1, 2))
                                 .build());
        EXPECT_EQ(draw(), 2);
        EXPECT_EQ(CachedBlock(0), 3) << "a chunk written again is read again";
        EXPECT_EQ(CachedBlock(1), 2);

#if !defined(_WIN32)
        // Windows keeps a deleted file that a handle holds until the handle closes.
        std::filesystem::remove(world + "/region/r.0.0.mca");
        EXPECT_EQ(draw(), 0) << "the file vanished";
        EXPECT_EQ(CachedBlock(0), -1);
#endif
        CloseAll();
        if (before >= 0) {
            EXPECT_EQ(OpenDescriptors(), before);
        }
    }
    Library.knobs.loaderThreads = 0;
    CloseAll();
}

// A chunk that cannot be read is tried again only once its file changed: a warm redraw
// over it reads nothing.
TEST(RegionKnowledge, AnUnreadableChunkIsTriedAgainWhenItsFileChanges)
{
    CloseAll();
    const std::string world = fixture::TempDir("gelvane-held");
    const fixture::Bytes zlib = fixture::ZlibCompress(ChunkOf(0, 1));
    ReplaceRegion(world, fixture::Region().putRaw(0, 0, int32_t(zlib.size() + 1), 3, zlib).build());
    auto draw = [&] { return DrawSmallView(world); };
    EXPECT_EQ(draw().unreadable, 1);
    const int64_t reads = Library.regions.reads.load();
    EXPECT_EQ(draw().unreadable, 1);
    EXPECT_EQ(Library.regions.reads.load(), reads);

    ReplaceRegion(world, fixture::Region().put(0, 0, ChunkOf(0, 1)).build());
    EXPECT_EQ(draw().drawn, 1);
    EXPECT_EQ(CachedBlock(0), 1);
    CloseAll();
}

// An entry that leads past the end of its file, as damaged location tables hold by the
// hundred, is unreadable without a read.
TEST(RegionKnowledge, AnEntryPastTheEndOfItsFileIsUnreadableWithoutARead)
{
    CloseAll();
    const std::string world = fixture::TempDir("gelvane-held");
    ReplaceRegion(world, fixture::Region()
                             .put(0, 0, ChunkOf(0, 1))
                             .entry(1, 0, 50u << 8 | 1)
                             .entry(2, 0, 2u << 8)
                             .build());
    const int64_t reads = Library.regions.reads.load();
    const GvDrawStatus status = DrawSmallView(world);
    EXPECT_EQ(status.drawn, 1);
    EXPECT_EQ(status.unreadable, 2) << "sector 50 of a file of three, and no sectors at all";
    EXPECT_EQ(Library.regions.reads.load() - reads, 2) << "the header and chunk 0";
    CloseAll();
}

#if !defined(_WIN32)
// The standard library sets the time of a folder on POSIX systems only.
void SetFolderTime(const std::string &folder, std::filesystem::file_time_type when)
{
    std::error_code ec;
    std::filesystem::last_write_time(folder, when, ec);
    ASSERT_FALSE(ec) << ec.message();
}

// Region files known absent cost one look at their folder per draw, and a file created in
// the folder is seen at the next draw, even where the file system keeps the folder's time
// in ticks so coarse that the creation left it as the look before had found it.
TEST(RegionKnowledge, OneLookAtTheFolderStandsForItsAbsentFilesUntilAFileIsCreated)
{
    CloseAll();
    const std::string world = fixture::TempDir("gelvane-folder");
    const std::string folder = world + "/region";
    ASSERT_TRUE(fixture::MakeDirs(folder));
    // The view covers the four files of regions -1 and 0 of rows -1 and 0.
    auto draw = [&] { return DrawSmallView(world, 0.0).drawn; };
    const auto now = std::filesystem::file_time_type::clock::now();
    SetFolderTime(folder, now - std::chrono::hours(1));
    EXPECT_EQ(draw(), 0);
    int64_t looks = Library.regions.pathLooks;
    EXPECT_EQ(draw(), 0);
    EXPECT_EQ(Library.regions.pathLooks - looks, 1) << "the folder alone, for four absent files";

    ReplaceRegion(world, fixture::Region().put(0, 0, ChunkOf(0, 1)).build());
    EXPECT_EQ(draw(), 1) << "a file created in the folder";
    looks = Library.regions.pathLooks;
    EXPECT_EQ(draw(), 1);
    EXPECT_EQ(Library.regions.pathLooks - looks, 5) << "a folder just changed vouches for nothing";

    // A file created within the tick of the folder's last time.
    SetFolderTime(folder, now);
    EXPECT_EQ(draw(), 1);
    ASSERT_TRUE(fixture::WriteFile(world + "/region/r.-1.0.mca",
                                   fixture::Region().put(-1, 0, ChunkOf(-1, 2)).build()));
    SetFolderTime(folder, now);
    EXPECT_EQ(draw(), 2);
    EXPECT_EQ(CachedBlock(-1), 2);
    CloseAll();
}
#endif

} // namespace
