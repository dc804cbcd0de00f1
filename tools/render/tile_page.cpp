/*
 * Writes the web page for a folder of tiles: two fixed files and a data script built from the
 * saved state of each dimension. WriteTilePage reads those states from disk, so a dimension's
 * state file has to be written before the call, as RenderTiles does.
 */
#include "tile_page.h"

#include "output_file.h"
#include "utf8_arguments.h"

#include <sstream>

namespace
{

#include "tile_page_assets.inc"

// The folder has to match what DimensionKey in tile_render.cpp returns, or the dimension's state
// is not found.
struct KnownDimension {
    const char *folder, *name;
};

// In the order the page offers them.
const KnownDimension kDimensions[] = {
    {"overworld", "Overworld"}, {"nether", "Nether"}, {"end", "End"}};

// A JSON string of text: quotes, backslashes and control characters escaped.
std::string JsonString(const std::string &text)
{
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            // Other bytes, UTF-8 sequences included, pass unchanged.
            out += c;
        } else if (static_cast<unsigned char>(c) < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
            out += escaped;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

} // namespace

std::string MapDataScript(const std::vector<PageDimension> &dimensions)
{
    std::ostringstream out;
    // 17 significant digits let a double be read back exactly.
    out.precision(17);
    out << "window.GELVANE_MAP = {\"dimensions\": [";
    for (size_t d = 0; d < dimensions.size(); d++) {
        const TileState &s = dimensions[d].state;
        out << (d ? ",\n" : "\n") << "{\"folder\": " << JsonString(dimensions[d].folder)
            << ", \"name\": " << JsonString(dimensions[d].name) << ", \"top\": " << s.topLevel
            << ", \"bounds\": [" << s.minX << ", " << s.minY << ", " << s.maxX << ", " << s.maxY
            << "],\n \"tiles\": [";
        for (size_t i = 0; i < s.tiles.size(); i++)
            out << (i ? "," : "") << '[' << s.tiles[i].first << ',' << s.tiles[i].second << ']';
        out << "],\n \"markers\": [";
        for (size_t i = 0; i < s.markers.size(); i++) {
            const Marker &m = s.markers[i];
            out << (i ? ", " : "") << "{\"kind\": \""
                << (m.kind == MARKER_SPAWN ? "spawn" : "player") << "\", \"x\": " << m.x
                << ", \"z\": " << m.z << ", \"label\": " << JsonString(m.label) << '}';
        }
        out << "]}";
    }
    out << "\n]};\n";
    return out.str();
}

bool WriteTilePage(const std::filesystem::path &root, std::string *error)
{
    std::vector<PageDimension> dimensions;
    for (const KnownDimension &k : kDimensions) {
        TileState s = ReadTileState(Utf8FromPath(root / k.folder / "tiles-state.txt"));
        // A negative topLevel marks a state with nothing to show, so that dimension is left out.
        if (s.topLevel >= 0)
            dimensions.push_back({k.folder, k.name, std::move(s)});
    }
    // The first failed write stops the rest and leaves its reason in *error.
    return WriteWholeFile(Utf8FromPath(root / "index.html"), kIndexHtml, error) &&
           WriteWholeFile(Utf8FromPath(root / "map.js"), kMapScript, error) &&
           WriteWholeFile(Utf8FromPath(root / "map-data.js"), MapDataScript(dimensions), error);
}
