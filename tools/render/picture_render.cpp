#include "picture_render.h"

#include "gelvane.h"
#include "gelvane_ext.h"
#include "nothing_drawn.h"
#include "output_file.h"
#include "png_writer.h"
#include "progress.h"
#include "render_grid.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace
{

constexpr size_t BAND_BYTES = size_t(64) << 20; // the most pixel memory one band takes
// The most chunks one band draws: the library's cache holds every chunk of a drawing, some
// tens of KiB each, and is emptied between bands.
constexpr int64_t BAND_CHUNKS = 4096;
constexpr double DRAW_SHARE = 0.7; // of each band's progress, the drawing

} // namespace

void ApplyBackground(uint8_t *pixels, size_t count, Background background, uint32_t color)
{
    if (background == BACKGROUND_CHECKER)
        return;
    const uint8_t fill[4] = {uint8_t(color >> 16), uint8_t(color >> 8), uint8_t(color),
                             uint8_t(background == BACKGROUND_COLOR ? 255 : 0)};
    for (size_t i = 0; i < count; i++)
        if (pixels[i * 4 + 3] != 255)
            std::memcpy(pixels + i * 4, fill, 4);
}

void CountLastDraw(DrawCount *count)
{
    GvDrawStatus status{};
    GvGetDrawStatus(&status);
    count->drawn += status.drawn;
    count->unreadable += status.unreadable;
}

bool NothingReadable(const DrawCount &count)
{
    return count.drawn == 0 && count.unreadable > 0;
}

std::string NothingReadableMessage(const DrawCount &count)
{
    ViewFindings found;
    found.drawn = count.drawn;
    found.unreadable = count.unreadable;
    return NothingDrawnSentence(found);
}

bool RenderPicture(const RenderOptions &o, const std::vector<Marker> &markers, DrawCount *count,
                   std::string *error)
{
    // Bands hold whole rows of chunk tiles, so that each chunk is read once.
    const size_t rowBytes = size_t(o.width) * 4;
    const int tile = TileSide(o.zoom);
    const int64_t chunksAcross = o.width / tile + 2;
    const int64_t tileRows = std::max<int64_t>(
        1, std::min<int64_t>(BAND_CHUNKS / chunksAcross, int64_t(BAND_BYTES / (rowBytes * tile))));
    int64_t bandSpan = tileRows * tile;
    int64_t firstChunk = 0, offset = 0;
    FirstTile(o.z - o.height / (o.zoom + o.zoom), o.zoom, &firstChunk, &offset);
    // Where one row of tiles takes more memory than a band (wide pictures at large zooms),
    // bands cut through the tiles, whose chunks are then read once for each band.
    const int64_t rowsInMemory = std::max<int64_t>(1, int64_t(BAND_BYTES / rowBytes));
    if (bandSpan > rowsInMemory) {
        bandSpan = rowsInMemory;
        offset = 0;
    }
    const int bandRows = int(std::min<int64_t>(o.height, bandSpan));
    // Two bands, so that one is encoded while the next is drawn; a picture of one band
    // needs one.
    const int bands = int((o.height + offset + bandSpan - 1) / bandSpan);
    const int buffers = bands > 1 ? 2 : 1;
    uint8_t *bandBuffers[2] = {};
    for (int i = 0; i < buffers; i++) {
        bandBuffers[i] = static_cast<uint8_t *>(std::malloc(rowBytes * size_t(bandRows)));
        if (!bandBuffers[i]) {
            std::free(bandBuffers[0]);
            *error = "not enough memory for a band of " + std::to_string(o.width) + " x " +
                     std::to_string(bandRows) + " pixels";
            return false;
        }
    }
    Output out;
    if (!OpenOutput(o.output, &out, error)) {
        std::free(bandBuffers[0]);
        std::free(bandBuffers[1]);
        return false;
    }
    const int threads = ToolThreads(o);
    PngStream png;
    bool ok = PngBegin(&png, out.file, o.width, o.height,
                       o.smallFiles ? SmallPngSettings(threads) : FastPngSettings(threads));
    const double x0 = o.x - o.width / (o.zoom + o.zoom), z0 = o.z - o.height / (o.zoom + o.zoom);
    std::thread encoder;
    bool encoded = true;
    for (int b = 0, first = 0; ok && first < o.height; b++) {
        uint8_t *band = bandBuffers[b % buffers];
        const int rows =
            int(std::min<int64_t>(o.height - first, b == 0 ? bandSpan - offset : bandSpan));
        double z = o.z;
        if (rows < o.height && !BandCentre(o.z, o.height, o.zoom, first, rows, &z)) {
            *error = "the bands of the picture do not line up at this zoom";
            ok = false;
            break;
        }
        SetDrawShare(double(b) / bands, (b + DRAW_SHARE) / bands);
        DrawMap(o.world.c_str(), o.x, z, o.depth, o.width, rows, o.zoom, band, o.flags,
                ShowProgress);
        CountLastDraw(count);
        if (rows < o.height)
            CloseAll();
        ApplyBackground(band, size_t(o.width) * size_t(rows), o.background, o.backgroundColor);
        DrawMarkers(markers, band, o.width, first, rows, x0, z0, o.zoom);
        ReportProgress((b + DRAW_SHARE) / bands, "encoding");
        if (encoder.joinable())
            encoder.join();
        if (!encoded) {
            ok = false;
            break;
        }
        encoder =
            std::thread([&png, &encoded, band, rows] { encoded = PngWriteRows(&png, band, rows); });
        first += rows;
    }
    if (encoder.joinable())
        encoder.join();
    ok = ok && encoded && PngEnd(&png);
    if (!ok && error->empty())
        *error = "the file could not be written in full";
    if (ok && NothingReadable(*count)) {
        *error = NothingReadableMessage(*count);
        ok = false;
    }
    std::free(bandBuffers[0]);
    std::free(bandBuffers[1]);
    return CloseOutput(&out, ok, error);
}
