// gelvane-render: renders a world folder to a PNG file or to a folder of web map tiles,
// or prints what its level.dat says. It reaches the map only through the library's
// public functions.
#include "block_colors.h"
#include "gelvane.h"
#include "gelvane_ext.h"
#include "level_info.h"
#include "output_file.h"
#include "picture_render.h"
#include "progress.h"
#include "region_scan.h"
#include "render_grid.h"
#include "render_options.h"
#include "tile_render.h"
#include "utf8_arguments.h"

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

constexpr int EXIT_FAILED = 1; // the run failed: the world, the output
constexpr int EXIT_USAGE = 2;  // the command line is wrong

int Fail(const std::string &message, int status = EXIT_FAILED)
{
    std::fprintf(stderr, "gelvane-render: %s\n", message.c_str());
    return status;
}

// What --help, --version and --info printed must have reached the standard output whole,
// or the run failed: a full disk or a closed pipe would otherwise pass for success.
int FinishStandardOutput()
{
    if (std::fflush(stdout) != 0 || std::ferror(stdout))
        return Fail(std::string("cannot write the standard output: ") + std::strerror(errno));
    return 0;
}

// A world folder holds a gzip-compressed level.dat.
bool IsWorldFolder(const std::string &dir)
{
    std::error_code ec;
    const std::filesystem::path folder = PathFromUtf8(dir);
    const std::filesystem::path level = folder / "level.dat";
    if (!std::filesystem::is_directory(folder, ec) || !std::filesystem::is_regular_file(level, ec))
        return false;
    unsigned char magic[2] = {0, 0};
    std::FILE *f = nullptr;
#ifdef _WIN32
    f = _wfopen(level.c_str(), L"rb");
#else
    f = std::fopen(level.c_str(), "rb");
#endif
    if (!f)
        return false;
    const size_t got = std::fread(magic, 1, 2, f);
    std::fclose(f);
    return got == 2 && magic[0] == 0x1f && magic[1] == 0x8b;
}

std::string PathTooLong(const std::string &world)
{
    return world + ": the path is too long for the map library, which reads paths of up to " +
           std::to_string(GV_PATH_MAX) + " bytes; move the world or link it from a shorter path";
}

bool LevelPathFits(const std::string &world)
{
    return world.size() + std::strlen("/level.dat") <= GV_PATH_MAX;
}

// Whether the map library can open every region file the drawing takes: it opens
// world/ + dimension folder and / + /region/r.X.Z.mca, whose longest name has the longest
// numbers.
bool RegionPathsFit(const RenderOptions &o)
{
    const char *folder = DimensionFolder(o.flags);
    int x0 = 0, x1 = 0, z0 = 0, z1 = 0;
    GridRegions(o.x, o.width, o.zoom, &x0, &x1);
    GridRegions(o.z, o.height, o.zoom, &z0, &z1);
    const size_t xDigits = std::max(std::to_string(x0).size(), std::to_string(x1).size());
    const size_t zDigits = std::max(std::to_string(z0).size(), std::to_string(z1).size());
    const size_t length = o.world.size() + 1 + std::strlen(folder) + (*folder ? 1 : 0) +
                          std::strlen("/region/r.") + xDigits + 1 + zDigits + std::strlen(".mca");
    return length <= GV_PATH_MAX;
}

// The centre along one axis that puts the first whole tile of the box's middle part at the
// picture's edge: the box starts at chunk first and takes boxPixels, the picture size.
double FramedCentre(int first, double boxPixels, int size, double zoom)
{
    const int tile = TileSide(zoom);
    const double skipped = std::floor(std::max(0.0, (boxPixels - size) / 2.0) / tile);
    return (first + skipped) * 16.0 + size / (zoom + zoom);
}

// Fills in the centre and size left open on the command line from the box of chunks the
// dimension holds. Returns false with a message when there is nothing to frame.
bool FrameDimension(RenderOptions *o, std::string *error)
{
    const ChunkBounds b = ScanRegionFiles(o->world + "/" + DimensionFolder(o->flags));
    if (b.count == 0) {
        *error = std::string("the ") + DimensionName(o->flags) + " of " + o->world +
                 " holds no chunks; give --center and --size to draw it anyway";
        return false;
    }
    // The map puts a chunk on every tile of trunc(16 x zoom) pixels, so the box takes
    // whole tiles; a box wider than the largest picture shows its middle tiles.
    const int tile = TileSide(o->zoom);
    const double w = (double(b.maxX) - b.minX + 1.0) * tile;
    const double h = (double(b.maxZ) - b.minZ + 1.0) * tile;
    if (!o->hasSize) {
        o->width = int(std::min(w, double(SIZE_LIMIT)));
        o->height = int(std::min(h, double(SIZE_LIMIT)));
        if (w > SIZE_LIMIT || h > SIZE_LIMIT)
            std::fprintf(stderr,
                         "gelvane-render: the %d chunks need %.0f x %.0f pixels at zoom %g; "
                         "drawing the middle %d x %d (the largest picture is %d x %d)\n",
                         b.count, w, h, o->zoom, o->width, o->height, SIZE_LIMIT, SIZE_LIMIT);
    }
    if (!o->hasCentre) {
        o->x = FramedCentre(b.minX, w, o->width, o->zoom);
        o->z = FramedCentre(b.minZ, h, o->height, o->zoom);
    }
    return true;
}

// Takes the block colours of --scheme or --palette for every drawing that follows.
bool ApplyColors(const RenderOptions &o, std::string *error)
{
    uint32_t colors[PALETTE_SIZE];
    if (!o.scheme.empty() && !ReadSchemeColors(o.scheme, colors, error))
        return false;
    if (!o.palette.empty() && !ReadPaletteFile(o.palette, colors, error))
        return false;
    if (!o.scheme.empty() || !o.palette.empty())
        SetMapPalette(colors, PALETTE_SIZE);
    return true;
}

// The library reads its thread count from the environment at every drawing.
void SetLoaderThreads(int threads)
{
    if (threads <= 0)
        return;
#ifdef _WIN32
    _putenv_s("GELVANE_THREADS", std::to_string(threads).c_str());
#else
    setenv("GELVANE_THREADS", std::to_string(threads).c_str(), 1);
#endif
}

int RenderPictureFile(RenderOptions &o, const std::vector<Marker> &markers)
{
    std::string error;
    if ((!o.hasCentre || !o.hasSize) && !FrameDimension(&o, &error))
        return Fail(error);
    if (!RegionPathsFit(o))
        return Fail(PathTooLong(o.world));
    if (o.flags & RF_SEED_CHUNKS) {
        long long seed = 0;
        GetRandomSeed(o.world.c_str(), &seed);
    }
    DrawCount count;
    StartProgress(o.quiet);
    const bool written = RenderPicture(o, markers, &count, &error);
    FinishProgress();
    if (NothingReadable(count))
        return Fail(o.world + ": " + error);
    if (!written)
        return Fail("cannot write " + o.output + ": " + error);
    return 0;
}

int Run(const std::vector<std::string> &args)
{
    RenderOptions o;
    std::string error;
    switch (ParseRenderOptions(args, &o, &error)) {
    case PARSE_HELP:
        std::fputs(RenderUsage(), stdout);
        return FinishStandardOutput();
    case PARSE_VERSION:
        std::fputs("gelvane-render " GELVANE_VERSION "\n", stdout);
        return FinishStandardOutput();
    case PARSE_ERROR:
        return Fail(error + "\n(gelvane-render --help lists the options)", EXIT_USAGE);
    case PARSE_OK:
        break;
    }
    if (!IsWorldFolder(o.world))
        return Fail(o.world + " is not a world folder (it has no readable level.dat)");
    if (!LevelPathFits(o.world))
        return Fail(PathTooLong(o.world));
    if (o.info) {
        PrintLevelInfo(o.world);
        if (const int status = FinishStandardOutput())
            return status;
    }
    if (o.output.empty() && o.tiles.empty())
        return 0;
    SetLoaderThreads(o.threads);
    if (!ApplyColors(o, &error))
        return Fail(error);
    const std::vector<Marker> markers =
        o.markers ? WorldMarkers(o.world, o.flags) : std::vector<Marker>();
    RemovePartFilesOnSignal();
    if (!o.tiles.empty())
        if (const int status = RenderTiles(o, markers))
            return status;
    return o.output.empty() ? 0 : RenderPictureFile(o, markers);
}

} // namespace

int main(int argc, char **argv)
{
    return Run(Utf8Arguments(argc, argv));
}
