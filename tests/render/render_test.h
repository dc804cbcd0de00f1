// Shared setup of the rendering tests: an empty chunk cache of the default size, the
// default loading threads, the built-in colours and a fresh world folder for every test,
// and small helpers to read pixels back.
#ifndef GELVANE_RENDER_TEST_H
#define GELVANE_RENDER_TEST_H

#include "fixture.h"
#include "gelvane.h"
#include "library_state.h"
#include "render/chunk_prefetch.h"
#include "render/palette.h"
#include "world/chunk_cache.h"
#include "world/level_info.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <string>
#include <vector>

using Rgb = std::array<int, 3>;
using Rgba = std::array<int, 4>;

// Puts the built-in rows back into the live table and rebuilds the palettes from them.
inline void RestoreBuiltinPalette()
{
    std::copy(std::begin(DefaultBlockTable), std::end(DefaultBlockTable), std::begin(BlockTable));
    ResetWideRows(BLOCK_TABLE_SIZE, BLOCK_ROW_COUNT);
    BuildLightPalette();
}

inline Rgba PixelAt(const uint8_t *bits, int width, int x, int y)
{
    const uint8_t *p = bits + (int64_t(y) * width + x) * 4;
    return {p[0], p[1], p[2], p[3]};
}

inline Rgba ImagePixel(const uint8_t *image, int x, int z)
{
    return PixelAt(image, 16, x, z);
}

inline Rgb ToRgb(const Rgba &p)
{
    return {p[0], p[1], p[2]};
}

class RenderTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        CloseAll();
        RestoreBuiltinPalette();
        Library.worldSeed = 0;
    }

    void TearDown() override
    {
        // Thread count and cache size that a test chose go back to their defaults, which
        // the cache takes at CloseAll.
        Library.knobs.loaderThreads = 0;
        Library.knobs.cacheCapacityFloor = CHUNK_CACHE_CAPACITY;
        Library.knobs.cacheCapacityLimit = CHUNK_CACHE_MAX_CAPACITY;
        CloseAll();
        RestoreBuiltinPalette();
        Library.worldSeed = 0;
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }

    // Writes the world's files; a test asserts on it before drawing.
    ::testing::AssertionResult WriteWorld()
    {
        if (world.write())
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "cannot write the world in " << dir;
    }

    std::string dir = fixture::TempDir("gelvane-render");
    fixture::World world{dir};
};

#endif
