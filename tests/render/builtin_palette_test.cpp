// Runs in its own executable, before anything has touched the palette: the live table
// must already hold the built-in rows when the first call arrives.
#include "library_state.h"
#include "render/palette.h"

#include <gtest/gtest.h>

#include <cstring>

TEST(BuiltinPaletteTest, LiveTableHoldsTheBuiltinRowsBeforeAnyCall)
{
    EXPECT_FALSE(Library.palette.built);
    EXPECT_EQ(Library.palette.generation, 0);
    for (int id = 0; id < BLOCK_TABLE_SIZE; id++) {
        const BlockInfo &live = BlockTable[id];
        const BlockInfo &builtin = DefaultBlockTable[id];
        EXPECT_TRUE(live.name == builtin.name ||
                    (live.name && builtin.name && strcmp(live.name, builtin.name) == 0))
            << id;
        EXPECT_EQ(live.color, builtin.color) << id;
        EXPECT_EQ(live.alpha, builtin.alpha) << id;
        EXPECT_EQ(live.flags, builtin.flags) << id;
    }
    EXPECT_STREQ(BlockTable[2].name, "Grass");
    EXPECT_EQ(BlockTable[2].color, 0x78B34Du);
}
