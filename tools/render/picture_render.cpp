#include "picture_render.h"

#include "gelvane.h"
#include "output_file.h"
#include "png_writer.h"
#include "progress.h"
#include "render_grid.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace
{

constexpr size_t BAND_BYTES = size_t(64) << 20; // the most pixel memory one band takes
constexpr double DRAW_SHARE = 0.7;              // of each band's progress, the drawing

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

bool RenderPicture(const RenderOptions &o, const std::vector<Marker> &markers, DrawCount *count,
                   std::string *error)
{
    const size_t rowBytes = size_t(o.width) * 4;
    const int bandRows = int(std::clamp(BAND_BYTES / rowBytes, size_t(1), size_t(o.height)));
    auto *band = static_cast<uint8_t *>(std::malloc(rowBytes * size_t(bandRows)));
    if (!band) {
        *error = "not enough memory for a band of " + std::to_string(o.width) + " x " +
                 std::to_string(bandRows) + " pixels";
        return false;
    }
    Output out;
    if (!OpenOutput(o.output, &out, error)) {
        std::free(band);
        return false;
    }
    const int threads = ToolThreads(o);
    PngStream png;
    bool ok = PngBegin(&png, out.file, o.width, o.height,
                       o.smallFiles ? SmallPngSettings(threads) : FastPngSettings(threads));
    const double x0 = o.x - o.width / (o.zoom + o.zoom), z0 = o.z - o.height / (o.zoom + o.zoom);
    const int bands = (o.height + bandRows - 1) / bandRows;
    for (int b = 0; ok && b < bands; b++) {
        const int first = b * bandRows, rows = std::min(bandRows, o.height - first);
        double z = o.z;
        if (bands > 1 && !BandCentre(o.z, o.height, o.zoom, first, rows, &z)) {
            *error = "the bands of the picture do not line up at this zoom";
            ok = false;
            break;
        }
        SetDrawShare(double(b) / bands, (b + DRAW_SHARE) / bands);
        DrawMap(o.world.c_str(), o.x, z, o.depth, o.width, rows, o.zoom, band, o.flags,
                ShowProgress);
        ApplyBackground(band, size_t(o.width) * size_t(rows), o.background, o.backgroundColor);
        DrawMarkers(markers, band, o.width, first, rows, x0, z0, o.zoom);
        ReportProgress((b + DRAW_SHARE) / bands, "encoding");
        ok = PngWriteRows(&png, band, rows);
        if (!ok)
            *error = "the file could not be written in full";
    }
    ok = ok && PngEnd(&png);
    if (!ok && error->empty())
        *error = "the file could not be written in full";
    std::free(band);
    return CloseOutput(&out, ok, error);
}
