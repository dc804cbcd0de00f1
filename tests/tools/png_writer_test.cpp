// The render tool's PNG writer, decoded by libpng: every filter, one piece of the zlib
// stream and several, whole pictures and bands of rows, tiny and odd sizes; and the tool's reader of its own
// tiles on the same files.
#include "png_reader.h"
#include "png_writer.h"
#include "tool_runner.h"

#include "fixture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <random>
#include <vector>

namespace
{

// Pixels with runs, gradients, noise and every alpha, so that each filter has work to do.
std::vector<uint8_t> TestPixels(int width, int height)
{
    std::vector<uint8_t> p(size_t(width) * height * 4);
    std::mt19937 random(uint32_t(width * 31 + height));
    for (int y = 0; y < height; y++)
        for (int x = 0; x < width; x++) {
            uint8_t *px = &p[(size_t(y) * width + x) * 4];
            const bool noise = (x / 7 + y / 5) % 3 == 0;
            px[0] = uint8_t(noise ? random() : x * 3);
            px[1] = uint8_t(noise ? random() : y * 5);
            px[2] = uint8_t((x ^ y) & 0xff);
            px[3] = uint8_t(x % 4 == 0 ? 255 : 128 + y);
        }
    return p;
}

struct PngCase {
    int width, height;
    PngSettings settings;
    std::vector<int> bands; // rows of each band written in turn; empty: one call
};

const PngCase kPngCases[] = {
    {1, 1, {1, ROW_FILTER_NONE, 1}, {}},
    {33, 17, {1, ROW_FILTER_SUB, 1}, {}},
    {33, 17, {6, ROW_FILTER_UP, 1}, {}},
    {64, 100, {1, ROW_FILTER_AVERAGE, 4}, {}},
    {64, 100, {9, ROW_FILTER_PAETH, 3}, {}},
    {50, 200, {1, ROW_FILTER_ADAPTIVE, 8}, {}},
    {50, 200, {0, ROW_FILTER_UP, 5}, {}},
    // Pictures of more than 256 KiB are deflated in pieces on several threads, each piece
    // ended by a full flush, the pieces' Adler-32 combined.
    {512, 600, {1, ROW_FILTER_UP, 8}, {}},
    {512, 600, {9, ROW_FILTER_ADAPTIVE, 3}, {}},
    {700, 301, {6, ROW_FILTER_PAETH, 16}, {}},
    // Bands: the filters look across each band's first row into the band before.
    {40, 150, {1, ROW_FILTER_UP, 4}, {1, 70, 16, 63}},
    {1024, 300, {1, ROW_FILTER_SUB, 4}, {1, 130, 169}},
    {1024, 300, {9, ROW_FILTER_AVERAGE, 2}, {200, 100}},
};

TEST(PngWriter, WritesWhatLibpngDecodes)
{
    const std::string dir = fixture::TempDir("gelvane-png");
    const std::string path = dir + "/test.png";
    for (const PngCase &c : kPngCases) {
        SCOPED_TRACE(testing::Message()
                     << c.width << "x" << c.height << " filter " << c.settings.filter << " level "
                     << c.settings.level << " threads " << c.settings.threads);
        const std::vector<uint8_t> pixels = TestPixels(c.width, c.height);
        FILE *f = std::fopen(path.c_str(), "wb");
        ASSERT_TRUE(f);
        if (c.bands.empty()) {
            std::string error;
            EXPECT_TRUE(WritePng(f, pixels.data(), c.width, c.height, c.settings, &error));
        } else {
            PngStream png;
            ASSERT_TRUE(PngBegin(&png, f, c.width, c.height, c.settings));
            int row = 0;
            for (int rows : c.bands) {
                ASSERT_TRUE(PngWriteRows(&png, pixels.data() + size_t(row) * c.width * 4, rows));
                row += rows;
            }
            EXPECT_TRUE(PngEnd(&png));
        }
        std::fclose(f);
        Picture p = ReadPng(path);
        ASSERT_TRUE(p.ok);
        EXPECT_TRUE(p.hasAlpha);
        EXPECT_EQ(p.width, c.width);
        EXPECT_EQ(p.height, c.height);
        EXPECT_TRUE(p.rgba == pixels);
        std::vector<uint8_t> back;
        EXPECT_TRUE(ReadRgbaPng(path, c.width, c.height, &back));
        EXPECT_TRUE(back == pixels);
    }
    std::filesystem::remove_all(dir);
}

TEST(PngWriter, RefusesRowsPastThePicture)
{
    const std::string dir = fixture::TempDir("gelvane-png-rows");
    FILE *f = std::fopen((dir + "/rows.png").c_str(), "wb");
    ASSERT_TRUE(f);
    const std::vector<uint8_t> pixels = TestPixels(8, 8);
    PngStream png;
    ASSERT_TRUE(PngBegin(&png, f, 8, 4, FastPngSettings(2)));
    EXPECT_FALSE(PngWriteRows(&png, pixels.data(), 5));
    EXPECT_TRUE(PngWriteRows(&png, pixels.data(), 3));
    EXPECT_FALSE(PngEnd(&png)) << "a row is missing";
    std::fclose(f);
    std::filesystem::remove_all(dir);
}

TEST(PngReader, RefusesOtherSizesAndDamage)
{
    const std::string dir = fixture::TempDir("gelvane-png-read");
    const std::string path = dir + "/tile.png";
    const std::vector<uint8_t> pixels = TestPixels(16, 16);
    FILE *f = std::fopen(path.c_str(), "wb");
    ASSERT_TRUE(f);
    std::string error;
    ASSERT_TRUE(WritePng(f, pixels.data(), 16, 16, FastPngSettings(1), &error));
    std::fclose(f);
    std::vector<uint8_t> back;
    EXPECT_FALSE(ReadRgbaPng(path, 16, 8, &back));
    std::filesystem::resize_file(path, std::filesystem::file_size(path) - 30);
    EXPECT_FALSE(ReadRgbaPng(path, 16, 16, &back));
    EXPECT_FALSE(ReadRgbaPng(dir + "/missing.png", 16, 16, &back));
    std::filesystem::remove_all(dir);
}

} // namespace
