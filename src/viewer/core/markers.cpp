/*
 * Collects the marks of the open world and places them in a view. ReadMarkers asks the library for
 * them in world coordinates; PlaceMarkers then works from that list and the view alone, so one
 * list can serve many frames while the view pans and zooms.
 */
#include "markers.h"

#include "map_geometry.h"

#include "gelvane.h"
#include "gelvane_ext.h"

#include <algorithm>
#include <cmath>

std::vector<Marker> ReadMarkers(const MapView &view)
{
    std::vector<Marker> markers;
    if (!view.loaded)
        return markers;
    // Only values that level.dat holds are marked: a missing spawn reads as 0, 0.
    const int values = GvLevelValues(view.worldPath);
    // The centre of the block, where a jump to it puts the view's centre.
    if (values & GV_LEVEL_SPAWN)
        markers.push_back({MARKER_SPAWN, "Spawn", view.spawnX + 0.5, view.spawnZ + 0.5, 0});
    if (values & GV_LEVEL_PLAYER)
        markers.push_back({MARKER_PLAYER, "Player", view.playerX + 0.5, view.playerZ + 0.5, 0});
    // The first call, with no buffer, only gets the count that sizes the vector for the second.
    const int count = GvGetPlayers(view.worldPath, nullptr, 0);
    if (count <= 0)
        return markers;
    std::vector<GvPlayer> players(static_cast<size_t>(count));
    const int read = GvGetPlayers(view.worldPath, players.data(), count);
    // The players may change between the two calls, so the smaller count is kept.
    players.resize(size_t(std::min(read, count)));
    for (const GvPlayer &p : players) {
        // A uuid is long: its first group tells players apart well enough on a map.
        std::string label(p.uuid);
        // Without a hyphen, find returns npos and substr keeps the whole text.
        label = label.substr(0, label.find('-'));
        markers.push_back({MARKER_OTHER_PLAYER, label, p.x, p.z, p.dimension});
    }
    return markers;
}

namespace
{

int ViewDimension(const MapView &view)
{
    // The Nether bit is tested first, so it wins if both bits are set.
    if (view.flags & RF_NETHER)
        return -1;
    return (view.flags & RF_END) ? 1 : 0;
}

} // namespace

std::vector<MarkerSpot> PlaceMarkers(const MapView &view, const std::vector<Marker> &markers,
                                     int margin)
{
    std::vector<MarkerSpot> spots;
    const int dimension = ViewDimension(view);
    for (const Marker &m : markers) {
        double wx = m.x;
        double wz = m.z;
        if (m.kind == MARKER_OTHER_PLAYER) {
            if (m.dimension != dimension)
                continue;
        } else if (dimension == -1) {
            // Eight overworld blocks make one Nether block: a spawn mark at 100.5 lands at
            // 12.5625.
            wx *= 0.125;
            wz *= 0.125;
        }
        double px = 0.0;
        double py = 0.0;
        if (!WorldToPixel(view, wx, wz, &px, &py))
            continue;
        if (px < -margin || py < -margin || px > view.width + margin || py > view.height + margin)
            continue;
        // Floor rather than a cast, which would move -0.5 to pixel 0 instead of -1.
        spots.push_back({m.kind, m.label, int(std::floor(px)), int(std::floor(py))});
    }
    return spots;
}
