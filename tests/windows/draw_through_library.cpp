// Loads the map library by name as another program would, finds its eight functions and
// writes what they give for a world: the level.dat queries, several views in different
// modes with the progress calls they made, block names under chosen pixels, and a view
// in a palette of its own. Builds for different systems write the same file for the
// same world, so the files are compared byte for byte.
//
// Usage: draw_through_library WORLD OUT [LIBRARY]
#include "gelvane.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#endif

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace
{

#if defined(_WIN32)
const char *const DEFAULT_LIBRARY = "gelvane.dll";

void *OpenLibrary(const char *name)
{
    return reinterpret_cast<void *>(LoadLibraryA(name));
}

// GetProcAddress gives a generic function pointer; the caller casts it to the real type.
void (*FindFunction(void *library, const char *name))()
{
    return reinterpret_cast<void (*)()>(GetProcAddress(static_cast<HMODULE>(library), name));
}
#else
const char *const DEFAULT_LIBRARY = "libgelvane.so.1";

void *OpenLibrary(const char *name)
{
    return dlopen(name, RTLD_NOW | RTLD_LOCAL);
}

void (*FindFunction(void *library, const char *name))()
{
    return reinterpret_cast<void (*)()>(dlsym(library, name));
}
#endif

// The library's functions, typed as the public header declares them.
struct Functions {
    decltype(DrawMap) *drawMap;
    decltype(IDBlock) *idBlock;
    decltype(CloseAll) *closeAll;
    decltype(GetSpawn) *getSpawn;
    decltype(GetPlayerSpawn) *getPlayerSpawn;
    decltype(GetPlayer) *getPlayer;
    decltype(GetRandomSeed) *getRandomSeed;
    decltype(SetMapPalette) *setMapPalette;
};

// Finds name in library and stores it in *slot; false, saying so, when it is missing.
template <typename F> bool Find(void *library, const char *name, F **slot)
{
    *slot = reinterpret_cast<F *>(FindFunction(library, name));
    if (!*slot)
        fprintf(stderr, "draw_through_library: the library has no function %s\n", name);
    return *slot != nullptr;
}

bool FindAll(void *library, Functions *f)
{
    bool found = Find(library, "DrawMap", &f->drawMap);
    found = Find(library, "IDBlock", &f->idBlock) && found;
    found = Find(library, "CloseAll", &f->closeAll) && found;
    found = Find(library, "GetSpawn", &f->getSpawn) && found;
    found = Find(library, "GetPlayerSpawn", &f->getPlayerSpawn) && found;
    found = Find(library, "GetPlayer", &f->getPlayer) && found;
    found = Find(library, "GetRandomSeed", &f->getRandomSeed) && found;
    found = Find(library, "SetMapPalette", &f->setMapPalette) && found;
    return found;
}

constexpr int WIDTH = 256;
constexpr int HEIGHT = 192;

// One view, centred at an offset from the world spawn.
struct View {
    const char *what;
    double dx, dz;
    double zoom;
    int depth;
    int flags;
};

// Each dimension's views follow one another; the cache is dropped between dimensions.
const View kViews[] = {
    {"plain", 0, 0, 1.0, 255, 0},
    {"lit and depth-shaded, cut at 80", 0, 0, 3.0, 80, RF_LIGHTING | RF_DEPTH_SHADING},
    {"caves, partly off the world", 300, -200, 0.5, 255, RF_CAVE | RF_HIDE_OBSCURED},
    {"spawn places and seed chunks", -40, 25, 1.37, 255, RF_MOB_SPAWN | RF_SEED_CHUNKS},
    {"the Nether, cut at 100", 0, 0, 1.0, 100, RF_NETHER},
    {"the End", 0, 0, 2.0, 255, RF_END},
};

// The progress calls of the DrawMap under way: their count and the last fraction.
int progressCalls = 0;
float lastFraction = 0.0f;

int GELVANE_CALL CountProgress(float fraction)
{
    ++progressCalls;
    lastFraction = fraction;
    return 0;
}

unsigned char frame[WIDTH * HEIGHT * 4];

// Draws view into frame and writes its header line, its pixels and the progress calls.
void DrawView(const Functions &f, FILE *out, const char *world, int spawnX, int spawnZ,
              const View &view)
{
    memset(frame, 0xcd, sizeof frame);
    progressCalls = 0;
    lastFraction = 0.0f;
    f.drawMap(world, spawnX + view.dx, spawnZ + view.dz, view.depth, WIDTH, HEIGHT, view.zoom,
              frame, view.flags, CountProgress);
    uint32_t fractionBits;
    memcpy(&fractionBits, &lastFraction, sizeof fractionBits);
    fprintf(out, "view \"%s\": %d progress calls, last fraction bits %08x, %dx%d pixels follow\n",
            view.what, progressCalls, unsigned(fractionBits), WIDTH, HEIGHT);
    fwrite(frame, 1, sizeof frame, out);
    fputc('\n', out);
}

// Writes the block, its column and its biome under a few pixels of the view just drawn.
void NameBlocks(const Functions &f, FILE *out, int spawnX, int spawnZ, const View &view)
{
    const int pixels[][2] = {{0, 0}, {WIDTH / 2, HEIGHT / 2}, {WIDTH - 1, HEIGHT - 1}, {37, 150}};
    for (const auto &p : pixels) {
        int x = -1, z = -1;
        const char *biome = "(none)";
        const char *name = f.idBlock(p[0], p[1], spawnX + view.dx, spawnZ + view.dz, WIDTH, HEIGHT,
                                     view.zoom, &x, &z, &biome);
        fprintf(out, "pixel (%d, %d): \"%s\" at x %d z %d in \"%s\"\n", p[0], p[1], name, x, z,
                biome);
    }
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 3 || argc > 4) {
        fputs("usage: draw_through_library WORLD OUT [LIBRARY]\n", stderr);
        return 2;
    }
    const char *world = argv[1];
    const char *libraryName = argc == 4 ? argv[3] : DEFAULT_LIBRARY;
    void *library = OpenLibrary(libraryName);
    if (!library) {
        fprintf(stderr, "draw_through_library: cannot load %s\n", libraryName);
        return 1;
    }
    Functions f;
    if (!FindAll(library, &f))
        return 1;
    FILE *out = fopen(argv[2], "wb");
    if (!out) {
        fprintf(stderr, "draw_through_library: cannot write %s\n", argv[2]);
        return 1;
    }

    int x, y, z;
    f.getSpawn(world, &x, &y, &z);
    fprintf(out, "spawn %d %d %d\n", x, y, z);
    const int spawnX = x, spawnZ = z;
    f.getPlayerSpawn(world, &x, &y, &z);
    fprintf(out, "player spawn %d %d %d\n", x, y, z);
    f.getPlayer(world, &x, &y, &z);
    fprintf(out, "player %d %d %d\n", x, y, z);
    long long seed = 0;
    f.getRandomSeed(world, &seed);
    fprintf(out, "seed %lld\n", seed);

    int dimension = 0;
    for (const View &view : kViews) {
        if ((view.flags & (RF_NETHER | RF_END)) != dimension) {
            f.closeAll();
            dimension = view.flags & (RF_NETHER | RF_END);
        }
        DrawView(f, out, world, spawnX, spawnZ, view);
        NameBlocks(f, out, spawnX, spawnZ, view);
    }

    // The first view again, in a palette of its own: every cached image is drawn anew.
    f.closeAll();
    DrawView(f, out, world, spawnX, spawnZ, kViews[0]);
    unsigned int colors[256];
    colors[0] = 0; // air stays clear, as in every scheme
    for (unsigned int i = 1; i < 256; ++i)
        colors[i] = (i * 0x9e3779b9u) | 0x80u;
    f.setMapPalette(colors, 256);
    DrawView(f, out, world, spawnX, spawnZ, kViews[0]);
    NameBlocks(f, out, spawnX, spawnZ, kViews[0]);

    return fclose(out) == 0 ? 0 : 1;
}
