// The loader keeps a region file open from one chunk to the next, but never past the end
// of a DrawMap or a CloseAll: a region file that the game replaces between two calls is
// read afresh, and the old one is not held.
#include "caller_load.h"
#include "library_state.h"
#include "world/region.h"

#include "gelvane.h"
#include "render/chunk_prefetch.h"
#include "world/chunk_cache.h"

#include "fixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace
{

// A region file whose chunk (x, 0) has a layer of block id at y 0 and no other chunks.
fixture::Bytes RegionWith(int32_t x, uint8_t id)
{
    fixture::ChunkContent c;
    c.layer(0, 0, id);
    return fixture::Region().put(x, 0, fixture::ChunkNbt(x, 0, c)).build();
}

// Replaces the world's region file r.0.0 by a new file, as a program saving it whole does.
void ReplaceRegion(const std::string &world, const fixture::Bytes &bytes)
{
    const std::string path = world + "/region/r.0.0.mca";
    ASSERT_TRUE(fixture::WriteFile(path + ".new", bytes));
    std::error_code ec;
    std::filesystem::rename(path + ".new", path, ec);
    ASSERT_FALSE(ec) << ec.message();
}

// The block at (0, 0, 0) of chunk (x, 0) as the loader reads it now, or -1 for none;
// through the directory that DrawMap gives the loader, so that a held file is reused.
int BlockOf(const std::string &world, int32_t x)
{
    ChunkData *chunk = LoadOnCaller((world + "/").c_str(), x, 0);
    const int id = chunk ? ChunkBlock(chunk, 0) : -1;
    DiscardChunk(chunk);
    return id;
}

// The descriptors the process has open, where the system lists them; -1 elsewhere, where
// replacing the file (which Windows refuses while the file is open) checks the same.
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

TEST(HeldRegionFile, IsReadAfreshAfterADrawMapAndAfterCloseAll)
{
    for (int threads : {1, 4}) {
        SCOPED_TRACE(threads);
        Library.knobs.loaderThreads = threads;
        const std::string world = fixture::TempDir("gelvane-held");
        ASSERT_TRUE(fixture::WriteFile(world + "/region/r.0.0.mca", RegionWith(0, 1)));
        std::vector<unsigned char> bits(16 * 16 * 4);

        // The draw reads r.0.0 for chunk (0, 0) and its neighbours and leaves no file open;
        // the file is replaced after it.
        const int before = OpenDescriptors();
        DrawMap(world.c_str(), 8.0, 8.0, 255, 16, 16, 1.0, bits.data(), 0, nullptr);
        EXPECT_EQ(OpenDescriptors(), before);
        ReplaceRegion(world, RegionWith(5, 14));
        EXPECT_EQ(BlockOf(world, 5), 14);

        // Within the loads that follow the file stays open; CloseAll lets it go.
        EXPECT_EQ(BlockOf(world, 0), -1);
        CloseAll();
        ReplaceRegion(world, RegionWith(6, 3));
        EXPECT_EQ(BlockOf(world, 6), 3);
        EXPECT_EQ(BlockOf(world, 5), -1);
        CloseAll();
    }
    Library.knobs.loaderThreads = 0;
}

} // namespace
