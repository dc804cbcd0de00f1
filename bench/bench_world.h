// The generated world every benchmark reads, and the chunks of the views they draw.
#ifndef GELVANE_BENCH_WORLD_H
#define GELVANE_BENCH_WORLD_H

#include <string>
#include <utility>
#include <vector>

constexpr int BENCH_WORLD_SIZE = 256; // chunks per side: 65,536 chunks from -128 to 127
constexpr int VIEW_WIDTH = 1920;
constexpr int VIEW_HEIGHT = 1080;

// Writes the sample world at BENCH_WORLD_SIZE, sparse as a played world or with every
// chunk, into a fresh temporary folder and reads its region files once so that they sit in
// the page cache. Returns the folder, "" on failure.
std::string MakeBenchWorld(bool sparse);

constexpr int MODERN_BENCH_WORLD_SIZE = 128; // chunks per side of the 1.18 world: -64 to 63

// Writes the sample world in the chunk format of 1.18 at MODERN_BENCH_WORLD_SIZE, which
// holds the zoom-1 view, into a fresh temporary folder and reads its files once. Returns
// the folder, "" on failure.
std::string MakeModernBenchWorld();

// Writes a world of side x side chunks centred on chunk (0, 0) into dir, faster than the
// sample maker and for any size: rolling ground of grass, sand and water over stone, a
// chunk in every cell, on threads threads. False when a file cannot be written.
bool WriteChunkGrid(const std::string &dir, int side, int threads);

// Writes a world of side x side chunks (coordinates -side / 2 to side - side / 2 - 1) of
// uneven ground with ponds, overworld only, into a fresh temporary folder: a world larger
// than the chunk cache holds. Returns the folder, "" on failure.
std::string MakeWideBenchWorld(int side);

// Removes the folder MakeBenchWorld or MakeWideBenchWorld made.
void RemoveBenchWorld(const std::string &dir);

// The chunk positions DrawMap visits for the VIEW_WIDTH x VIEW_HEIGHT view centred on
// (0, 0) at zoom, in its order: rows north to south, west to east in each row.
std::vector<std::pair<int, int>> ViewChunks(double zoom);

#endif
