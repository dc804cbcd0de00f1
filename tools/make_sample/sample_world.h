// The built-in sample world: an overworld, a Nether and an End, generated from a seed and
// written as the game writes a world folder.
#ifndef GELVANE_SAMPLE_WORLD_H
#define GELVANE_SAMPLE_WORLD_H

#include "fixture.h"

#include <cstdint>
#include <string>

namespace sample
{

constexpr int64_t DEFAULT_SEED = -3264917780422155711LL;
constexpr int DEFAULT_SIZE = 40;
constexpr int MIN_SIZE = 2;
constexpr int MAX_SIZE = 1024; // a million chunks, 4 GB of region files

struct SampleOptions {
    int size = DEFAULT_SIZE; // overworld side in chunks, from -size / 2 to size - size / 2 - 1
    int64_t seed = DEFAULT_SEED;
    // Whether the overworld is written as a played world is: explored patches around the
    // spawn and elsewhere, region files that list only some of their chunks, and regions
    // without a file.
    bool sparse = false;
    // Whether the chunks are written as 1.18 writes them: named block states in palettes,
    // the overworld from y -64 to 319, and a level.dat of that version.
    bool modern = false;
};

// Whether overworld chunk (cx, cz) is written in a sparse world of seed: the 20 x 20 chunks
// around the spawn, and elsewhere, in two regions of three, one patch of 8 x 8 chunks in
// three.
bool SparseChunkKept(int cx, int cz, int64_t seed);

// What was written, and what stopped the writing when it failed.
struct SampleReport {
    int chunks[3];            // overworld, Nether and End chunks
    fixture::LevelInfo level; // the content of level.dat
    std::string failedPath;   // the first file or folder that could not be written
    int failedError;          // its errno value, 0 when none is known
};

// The chunk range of a dimension's square: first and last chunk coordinate on both axes.
struct ChunkSquare {
    int first, last;
};
ChunkSquare OverworldSquare(int size);
ChunkSquare NetherSquare(int size);
ChunkSquare EndSquare(int size);

// Writes the world into folder dir (made if missing, files in it overwritten). level.dat is
// removed first and written last, once every region file is written, so a folder holding it
// holds a whole world. Returns false when a file cannot be written, with failedPath and
// failedError of report saying which and why.
bool WriteSampleWorld(const std::string &dir, const SampleOptions &options, SampleReport *report);

} // namespace sample

#endif
