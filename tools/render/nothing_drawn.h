// The one sentence that says why a view drew nothing it could read, shared by gelvane-render
// and the viewer so that both say the same.
#ifndef GELVANE_RENDER_NOTHING_DRAWN_H
#define GELVANE_RENDER_NOTHING_DRAWN_H

#include <filesystem>
#include <string>

// What the drawings of a view found, and what the dimension holds.
struct ViewFindings {
    long long drawn = 0;          // chunks drawn
    long long unreadable = 0;     // chunks present in their region files that could not be read
    int format = 0;               // GvGetWorldFormat's GV_FORMAT_ value for the dimension drawn
    bool bedrockDatabase = false; // the world folder holds the db/ folder of a Bedrock world
    int flags = 0;                // the RF_ bits drawn with, for the dimension's folder
};

// Why not one chunk of the view could be read: "no region files in DIM-1/region/", "a
// Bedrock world (db/ folder): not supported" or "N of N chunks unreadable: ...". Empty when
// a chunk was drawn, or when the dimension has region files and the view's chunks are
// simply absent (the quiet checkerboard of a world not yet explored).
std::string NothingDrawnSentence(const ViewFindings &found);

// Whether folder holds a db/ folder, where Bedrock worlds keep their chunks.
bool HoldsBedrockDatabase(const std::filesystem::path &folder);

#endif
