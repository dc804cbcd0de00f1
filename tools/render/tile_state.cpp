/*
 * Turns a TileState into line-based text and back, and collects region file stamps in the same map
 * type that a state keeps. Writer and reader share one format: a header line, then lines that each
 * open with a kind word, then a closing end line. Reading is all or nothing, so a caller gets
 * either a complete state or a default one, and a change to the format has to be made in both
 * functions.
 */
#include "tile_state.h"

#include "region_scan.h"
#include "utf8_arguments.h"

#include <filesystem>
#include <fstream>
#include <sstream>

namespace
{

const char kHeader[] = "gelvane-tiles 1";

} // namespace

TileState ReadTileState(const std::string &path)
{
    TileState state;
    std::ifstream in(PathFromUtf8(path));
    std::string line;
    // A file that cannot be opened fails here too, since getline on it yields nothing.
    if (!std::getline(in, line) || line != kHeader)
        return state;
    // Lines are parsed into a second object, so a failure halfway can still return the untouched
    // empty one.
    TileState read;
    bool ended = false;
    while (std::getline(in, line)) {
        std::istringstream f(line);
        std::string kind;
        f >> kind;
        if (kind == "options") {
            std::getline(f >> std::ws, read.options);
        } else if (kind == "levels") {
            f >> read.topLevel >> read.minX >> read.minY >> read.maxX >> read.maxY;
        } else if (kind == "region") {
            int x = 0, z = 0;
            RegionStamp s;
            f >> x >> z >> s.size >> s.mtime;
            read.regions[{x, z}] = s;
        } else if (kind == "tile") {
            int x = 0, y = 0;
            f >> x >> y;
            read.tiles.emplace_back(x, y);
        } else if (kind == "marker") {
            Marker m{MARKER_SPAWN, 0, 0, ""};
            int k = 0;
            f >> k >> m.x >> m.z;
            std::getline(f >> std::ws, m.label);
            m.kind = k == MARKER_PLAYER ? MARKER_PLAYER : MARKER_SPAWN;
            read.markers.push_back(m);
        } else if (kind == "end") {
            ended = true;
            break;
        }
        // One missing or malformed number drops the whole state, not just its line. A line of an
        // unknown kind passes, because only its first word was read.
        if (f.fail())
            return state;
    }
    // A file cut short is no state at all: the run that wrote it did not finish.
    return ended ? read : state;
}

std::string TileStateText(const TileState &s)
{
    std::ostringstream out;
    // Seventeen significant digits bring a double back from text unchanged.
    out.precision(17);
    out << kHeader << "\noptions " << s.options << "\nlevels " << s.topLevel << ' ' << s.minX << ' '
        << s.minY << ' ' << s.maxX << ' ' << s.maxY << '\n';
    for (const auto &[key, stamp] : s.regions)
        out << "region " << key.first << ' ' << key.second << ' ' << stamp.size << ' '
            << stamp.mtime << '\n';
    for (const auto &[x, y] : s.tiles)
        out << "tile " << x << ' ' << y << '\n';
    for (const Marker &m : s.markers)
        out << "marker " << int(m.kind) << ' ' << m.x << ' ' << m.z << ' ' << m.label << '\n';
    out << "end\n";
    return out.str();
}

std::map<RegionKey, RegionStamp> StampRegionFiles(const std::string &dir)
{
    std::map<RegionKey, RegionStamp> stamps;
    std::error_code ec;
    // With an error code instead of an exception, a missing region folder simply gives an empty
    // map.
    std::filesystem::directory_iterator it(PathFromUtf8(dir) / "region", ec), end;
    for (; !ec && it != end; it.increment(ec)) {
        int rx = 0, rz = 0;
        std::error_code kind;
        if (!it->is_regular_file(kind) ||
            !ParseRegionName(Utf8FromPath(it->path().filename()), &rx, &rz))
            continue;
        RegionStamp s;
        std::error_code statError;
        s.size = (long long)it->file_size(statError);
        s.mtime = (long long)it->last_write_time(statError).time_since_epoch().count();
        if (!statError)
            stamps[{rx, rz}] = s;
    }
    return stamps;
}
