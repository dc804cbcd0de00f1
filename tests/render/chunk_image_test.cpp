#include "library_state.h"
#include "render_test.h"

#include "world/region_table.h"

#include "render/chunk_image.h"
#include "world/region.h"

#include <cstring>

namespace
{

std::vector<float> gProgress; // values passed to RecordProgress

int RecordProgress(float fraction)
{
    gProgress.push_back(fraction);
    return 0;
}

// Overwrites a stored image so that a test can tell a reused image from a rendered one.
void Poison(ChunkData *chunk)
{
    memset(chunk->image, 0xAB, sizeof chunk->image);
}

bool IsPoisoned(const uint8_t *image)
{
    return image[3] == 0xAB;
}

class ChunkImageTest : public RenderTest
{
  protected:
    void SetUp() override
    {
        RenderTest::SetUp();
        gProgress.clear();
        // Chunk (0, 0) stands higher than chunk (1, 0), so the first column of (1, 0) is
        // darker when drawn against its neighbour than when drawn alone.
        world.chunk(0, 0).layer(0, 70, 1);
        world.chunk(1, 0).layer(0, 63, 1);
        ASSERT_TRUE(WriteWorld());
    }

    const uint8_t *Get(int x, int z, int depth = 255, int flags = 0)
    {
        const uint8_t *image = ChunkImageOf(FindChunk(x, z), dir.c_str(), x, z, depth,
                                            uint32_t(flags), RecordProgress, 0.25f, &found);
        ClearRegions(); // each call stands for a walk of its own
        return image;
    }

    // The image of chunk (x, z) of world as a walk without progress function asks for it.
    const uint8_t *Image(const char *world, int x, int z, int depth, uint32_t flags)
    {
        return ChunkImageOf(FindChunk(x, z), world, x, z, depth, flags, nullptr, 0.0f, &found);
    }

    ChunkReadResult found = CHUNK_READ; // what the last request found
};

TEST_F(ChunkImageTest, ReadsOnceAndReusesTheImageWhileItsStampMatches)
{
    const uint8_t *first = Get(0, 0);
    ChunkData *chunk = FindChunk(0, 0);
    ASSERT_NE(chunk, nullptr);
    EXPECT_EQ(first, chunk->image);
    EXPECT_EQ(gProgress, std::vector<float>{0.25f});
    EXPECT_EQ(ImagePixel(first, 3, 3), (Rgba{96, 96, 96, 255}));
    EXPECT_EQ(chunk->renderDepth, 255);
    EXPECT_EQ(chunk->paletteGeneration, Library.palette.generation);

    Poison(chunk);
    EXPECT_TRUE(IsPoisoned(Get(0, 0)));
    EXPECT_EQ(gProgress.size(), 1u);
}

TEST_F(ChunkImageTest, AnyChangeOfDepthFlagBitOrPaletteRendersAgain)
{
    struct Change {
        const char *what;
        int depth;
        int flags;
        bool newPalette;
    };
    std::vector<Change> changes = {{"depth", 254, 0, false}, {"palette", 255, 0, true}};
    for (int bit = 0; bit < 32; bit++)
        changes.push_back({"flag bit", 255, int(1u << bit), false});

    for (const Change &c : changes) {
        SCOPED_TRACE(testing::Message() << c.what << " " << c.flags);
        CloseAll();
        Get(0, 0);
        ChunkData *chunk = FindChunk(0, 0);
        ASSERT_NE(chunk, nullptr);
        Poison(chunk);
        if (c.newPalette)
            SetMapPalette(nullptr, 0);
        const uint8_t *image = Get(0, 0, c.depth, c.flags);
        EXPECT_FALSE(IsPoisoned(image));
        EXPECT_EQ(chunk->renderDepth, c.depth);
        EXPECT_EQ(chunk->renderFlags, uint32_t(c.flags));
        EXPECT_EQ(chunk->paletteGeneration, Library.palette.generation);
        // Drawn once for the new request, then reused again.
        Poison(chunk);
        EXPECT_TRUE(IsPoisoned(Get(0, 0, c.depth, c.flags)));
    }
}

TEST_F(ChunkImageTest, UnreadableChunkIsMissingUncachedAndTriedAgainNextTime)
{
    EXPECT_EQ(Get(5, 5), Library.palette.missingChunkImage);
    EXPECT_EQ(FindChunk(5, 5), nullptr);
    EXPECT_TRUE(gProgress.empty());

    world.chunk(5, 5).layer(0, 10, 1);
    ASSERT_TRUE(WriteWorld());
    const uint8_t *image = Get(5, 5);
    EXPECT_NE(image, Library.palette.missingChunkImage);
    EXPECT_NE(FindChunk(5, 5), nullptr);
    EXPECT_EQ(gProgress.size(), 1u);
}

TEST_F(ChunkImageTest, ImageDrawnWithoutItsWesternNeighbourIsRedrawnOnceTheNeighbourMatches)
{
    const uint8_t *alone = Get(1, 0);
    ChunkData *chunk = FindChunk(1, 0);
    ASSERT_NE(chunk, nullptr);
    EXPECT_EQ(chunk->missingNeighbour, 1);
    EXPECT_EQ(ImagePixel(alone, 0, 0), (Rgba{96, 96, 96, 255}));

    // The neighbour is still absent: the marked image is reused.
    Poison(chunk);
    EXPECT_TRUE(IsPoisoned(Get(1, 0)));

    // A neighbour drawn at another depth is cached but not usable: drawn again, still marked.
    Get(0, 0, 200);
    EXPECT_FALSE(IsPoisoned(Get(1, 0)));
    EXPECT_EQ(chunk->missingNeighbour, 1);
    EXPECT_EQ(ImagePixel(chunk->image, 0, 0), (Rgba{96, 96, 96, 255}));

    // A matching neighbour: drawn against its heights (70 to the west of 63 darkens
    // by 5 levels) and unmarked, then reused.
    Get(0, 0);
    Poison(chunk);
    const uint8_t *shaded = Get(1, 0);
    EXPECT_EQ(chunk->missingNeighbour, 0);
    EXPECT_EQ(ImagePixel(shaded, 0, 0), (Rgba{56, 56, 56, 255}));
    EXPECT_EQ(ImagePixel(shaded, 1, 0), (Rgba{96, 96, 96, 255}));
    Poison(chunk);
    EXPECT_TRUE(IsPoisoned(Get(1, 0)));
    EXPECT_EQ(gProgress.size(), 2u);
}

TEST_F(ChunkImageTest, OverlongWorldPathIsMissingAndALongOneStillLoads)
{
    // A world folder with a 200-character path, holding the chunk in the Nether.
    std::string path = dir + "/";
    path += std::string(200 - path.size(), 'w');
    fixture::World nether(path);
    nether.chunk(0, 0, "DIM-1").layer(0, 10, 1);
    ASSERT_TRUE(nether.write());
    EXPECT_NE(Image(path.c_str(), 0, 0, 255, RF_NETHER), Library.palette.missingChunkImage);

    CloseAll();
    const std::string overlong = path + "/" + std::string(1000, 'x');
    EXPECT_EQ(Image(overlong.c_str(), 0, 0, 255, RF_NETHER | RF_END),
              Library.palette.missingChunkImage);
    EXPECT_EQ(Image(nullptr, 0, 0, 255, 0), Library.palette.missingChunkImage);
    EXPECT_EQ(FindChunk(0, 0), nullptr);
}

} // namespace
