// A whole session of the library for the leak check: the level.dat queries, a draw, a
// pan across the world and back, block names under the pointer, new colours, a switch
// to the Nether with CloseAll, and CloseAll at the end. Exits 1 when the world cannot be
// written or the map comes out blank, so that a leak check over it checks a real session.
#include "fixture.h"
#include "gelvane.h"

#include <cstdio>
#include <filesystem>
#include <vector>

int main()
{
    const std::string dir = fixture::TempDir("gelvane-leaks");
    fixture::World world(dir);
    for (int cz = -6; cz < 6; cz++)
        for (int cx = -6; cx < 6; cx++) {
            fixture::ChunkContent &c = world.chunk(cx, cz);
            c.layer(0, 60 + (cx + cz) % 3, uint8_t(1 + (cx & 3)));
            c.light(3, 61, 3, 14);
            if (cx < 0 && cz < 0)
                world.chunk(cx, cz, "DIM-1").layer(0, 30, 87);
        }
    if (!world.write()) {
        fprintf(stderr, "cannot write the world into %s\n", dir.c_str());
        return 1;
    }

    int x, y, z;
    long long seed;
    GetSpawn(dir.c_str(), &x, &y, &z);
    GetPlayerSpawn(dir.c_str(), &x, &y, &z);
    GetPlayer(dir.c_str(), &x, &y, &z);
    GetRandomSeed(dir.c_str(), &seed);

    const int width = 160, height = 120;
    std::vector<unsigned char> bits(size_t(width) * height * 4);
    int opaque = 0;
    for (int step = 0; step < 12; step++) {
        const double cx = -96.0 + 16.0 * step, cz = 40.0 - 8.0 * step;
        DrawMap(dir.c_str(), cx, cz, 255, width, height, step % 3 ? 1.0 : 2.5, bits.data(),
                step % 2 ? RF_LIGHTING | RF_DEPTH_SHADING : RF_CAVE, nullptr);
        for (size_t i = 3; i < bits.size(); i += 4)
            opaque += bits[i] == 255;
        int bx, bz;
        const char *biome;
        IDBlock(width / 2, height / 2, cx, cz, width, height, step % 3 ? 1.0 : 2.5, &bx, &bz,
                &biome);
    }
    unsigned colors[256];
    for (unsigned i = 0; i < 256; i++)
        colors[i] = i * 0x01010100u | 0xff;
    SetMapPalette(colors, 256);
    DrawMap(dir.c_str(), 0, 0, 100, width, height, 1.0, bits.data(), 0, nullptr);
    CloseAll();
    DrawMap(dir.c_str(), -40, -40, 255, width, height, 1.0, bits.data(), RF_NETHER, nullptr);
    CloseAll();

    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    if (opaque == 0) {
        fprintf(stderr, "no chunk was drawn\n");
        return 1;
    }
    return 0;
}
