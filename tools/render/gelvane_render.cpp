// gelvane-render: renders a world folder to a PNG file, or prints what its level.dat says.
// It reaches the map only through the library's public functions.
#include "gelvane.h"
#include "png_writer.h"
#include "progress.h"
#include "region_scan.h"
#include "render_options.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

namespace
{

constexpr int EXIT_USAGE = 2;

int Fail(const std::string &message)
{
    std::fprintf(stderr, "gelvane-render: %s\n", message.c_str());
    return EXIT_USAGE;
}

// A world folder holds a gzip-compressed level.dat.
bool IsWorldFolder(const std::string &dir)
{
    std::error_code ec;
    std::filesystem::path level = std::filesystem::path(dir) / "level.dat";
    if (!std::filesystem::is_directory(dir, ec) || !std::filesystem::is_regular_file(level, ec))
        return false;
    FILE *f = std::fopen(level.string().c_str(), "rb");
    if (!f)
        return false;
    unsigned char magic[2] = {0, 0};
    size_t got = std::fread(magic, 1, 2, f);
    std::fclose(f);
    return got == 2 && magic[0] == 0x1f && magic[1] == 0x8b;
}

void PrintInfo(const std::string &world)
{
    int x = 0, y = 0, z = 0;
    GetSpawn(world.c_str(), &x, &y, &z);
    std::printf("spawn: %d %d %d\n", x, y, z);
    GetPlayerSpawn(world.c_str(), &x, &y, &z);
    std::printf("player spawn: %d %d %d\n", x, y, z);
    GetPlayer(world.c_str(), &x, &y, &z);
    std::printf("player: %d %d %d\n", x, y, z);
    long long seed = 0;
    GetRandomSeed(world.c_str(), &seed);
    std::printf("seed: %lld\n", seed);
}

const char *DimensionName(int flags)
{
    return flags & RF_NETHER ? "Nether" : flags & RF_END ? "End" : "overworld";
}

// Fills in the centre and size left open on the command line from the box of chunks the
// dimension holds. Returns false with a message when there is nothing to frame.
bool FrameDimension(RenderOptions *o, std::string *error)
{
    std::string dir = o->world;
    if (o->flags & RF_NETHER)
        dir += "/DIM-1";
    else if (o->flags & RF_END)
        dir += "/DIM1";
    ChunkBounds b = ScanRegionFiles(dir);
    if (b.count == 0) {
        *error = std::string("the ") + DimensionName(o->flags) + " of " + o->world +
                 " holds no chunks; give --center and --size to draw it anyway";
        return false;
    }
    if (!o->hasCentre) {
        o->x = (double(b.minX) + double(b.maxX) + 1.0) * 8.0;
        o->z = (double(b.minZ) + double(b.maxZ) + 1.0) * 8.0;
    }
    if (!o->hasSize) {
        double w = std::ceil((double(b.maxX) - b.minX + 1.0) * 16.0 * o->zoom);
        double h = std::ceil((double(b.maxZ) - b.minZ + 1.0) * 16.0 * o->zoom);
        o->width = int(std::min(w, double(AUTO_SIZE_LIMIT)));
        o->height = int(std::min(h, double(AUTO_SIZE_LIMIT)));
        if (w > AUTO_SIZE_LIMIT || h > AUTO_SIZE_LIMIT)
            std::fprintf(stderr,
                         "gelvane-render: the %d chunks need %.0f x %.0f pixels at zoom %g; "
                         "drawing the middle %d x %d (the largest framed size is %d x %d)\n",
                         b.count, w, h, o->zoom, o->width, o->height, AUTO_SIZE_LIMIT,
                         AUTO_SIZE_LIMIT);
    }
    return true;
}

int Render(RenderOptions &o)
{
    if (!o.hasCentre || !o.hasSize) {
        std::string error;
        if (!FrameDimension(&o, &error))
            return Fail(error);
    }
    FILE *out = std::fopen(o.output.c_str(), "wb");
    if (!out)
        return Fail("cannot write " + o.output + ": " + std::strerror(errno));
    size_t bytes = size_t(o.width) * size_t(o.height) * 4;
    auto *pixels = static_cast<unsigned char *>(std::malloc(bytes));
    if (!pixels) {
        std::fclose(out);
        std::remove(o.output.c_str());
        return Fail("not enough memory for a picture of " + std::to_string(o.width) + " x " +
                    std::to_string(o.height) + " pixels");
    }
    if (o.flags & RF_SEED_CHUNKS) {
        long long seed = 0;
        GetRandomSeed(o.world.c_str(), &seed);
    }
    StartProgress();
    DrawMap(o.world.c_str(), o.x, o.z, o.depth, o.width, o.height, o.zoom, pixels, o.flags,
            ShowProgress);
    FinishProgress();
    std::string error;
    bool written = WritePng(out, pixels, o.width, o.height, &error);
    std::free(pixels);
    if (std::fclose(out) != 0 && written) {
        written = false;
        error = std::strerror(errno);
    }
    if (!written) {
        std::remove(o.output.c_str());
        return Fail("cannot write " + o.output + ": " + error);
    }
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    RenderOptions o;
    std::string error;
    switch (ParseRenderOptions(argc, argv, &o, &error)) {
    case PARSE_HELP:
        std::fputs(RenderUsage(), stdout);
        return 0;
    case PARSE_ERROR:
        std::fprintf(stderr, "gelvane-render: %s\n(gelvane-render --help lists the options)\n",
                     error.c_str());
        return EXIT_USAGE;
    case PARSE_OK:
        break;
    }
    if (!IsWorldFolder(o.world))
        return Fail(o.world + " is not a world folder (it has no readable level.dat)");
    if (o.info)
        PrintInfo(o.world);
    if (o.output.empty())
        return 0;
    return Render(o);
}
