// The headers of chunk records, carved from blocks of a few dozen so that the records
// loaded one after another lie next to each other: a redraw that reads the stamp and
// image of every record of a grid then streams through a few pages instead of touching
// a page per chunk. Any thread may take or give back a header; the list of blocks with
// room lives in Library.records.
#ifndef GELVANE_CHUNK_RECORDS_H
#define GELVANE_CHUNK_RECORDS_H

#include "world/chunk_data.h"

constexpr int RECORDS_PER_BLOCK = 64;
static_assert(RECORDS_PER_BLOCK <= 256, "a freed header is listed by a byte index");

// A block of record headers.
struct RecordBlock {
    RecordBlock *prev; // neighbours in the list of blocks with room
    RecordBlock *next;
    int32_t live;       // headers handed out and not given back
    int32_t used;       // headers ever handed out: records[used] is the next fresh one
    int32_t freedCount; // entries of freed
    uint8_t freed[RECORDS_PER_BLOCK]; // indices of headers given back, the latest last; taken
                                      // before fresh ones
    bool listed;                      // whether the block is in the list of blocks with room
    struct PoolSlab *slab;            // the slab the block lies in
    ChunkData records[RECORDS_PER_BLOCK];
};

// A zeroed header, its block set; a new block comes from *fill, the slab of blocks that the
// calling thread fills. Null when memory ran out.
ChunkData *NewChunkRecord(struct PoolSlab **fill);

// Gives a header back to its block, freeing the block once none of its headers is in use;
// a header that no block made is freed with free.
void FreeChunkRecord(ChunkData *chunk);

#endif
