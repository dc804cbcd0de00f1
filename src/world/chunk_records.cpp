#include "world/chunk_records.h"

#include "library_state.h"
#include "world/pool_slabs.h"

#include <cstdlib>
#include <cstring>

namespace
{

constexpr RecordState &records = Library.records;

// Held for a few instructions: never while a slab is mapped or a new block first written.
void LockRecords()
{
    LockWorkers(&records.lock);
}

void UnlockRecords()
{
    UnlockWorkers(&records.lock);
}

void ListBlock(RecordBlock *block)
{
    block->prev = nullptr;
    block->next = records.blocksWithRoom;
    if (records.blocksWithRoom)
        records.blocksWithRoom->prev = block;
    records.blocksWithRoom = block;
    block->listed = true;
}

void UnlistBlock(RecordBlock *block)
{
    if (block->prev)
        block->prev->next = block->next;
    else
        records.blocksWithRoom = block->next;
    if (block->next)
        block->next->prev = block->prev;
    block->listed = false;
}

// The next header of a listed block: a freed one, else the first fresh one.
ChunkData *TakeHeader(RecordBlock *block)
{
    ChunkData *chunk = block->freedCount > 0 ? &block->records[block->freed[--block->freedCount]]
                                             : &block->records[block->used++];
    block->live++;
    if (block->freedCount == 0 && block->used == RECORDS_PER_BLOCK)
        UnlistBlock(block);
    return chunk;
}

} // namespace

// A new block is carved and first written before the lock is taken: the slab it comes from
// may have to be mapped, and other threads then go on taking headers meanwhile.
ChunkData *NewChunkRecord(PoolSlab **fill)
{
    LockRecords();
    RecordBlock *block = records.blocksWithRoom;
    if (!block) {
        UnlockRecords();
        // From the slabs of the section pools, for their cheap pages and their reuse.
        PoolSlab *slab = nullptr;
        block =
            reinterpret_cast<RecordBlock *>(NewPool(sizeof(RecordBlock), SLAB_BLOCKS, fill, &slab));
        if (!block)
            return nullptr;
        block->slab = slab;
        block->freedCount = 0;
        block->live = 0;
        block->used = 0;
        LockRecords();
        ListBlock(block);
    }
    ChunkData *chunk = TakeHeader(block);
    UnlockRecords();
    memset(chunk, 0, sizeof *chunk);
    chunk->block = block;
    return chunk;
}

void FreeChunkRecord(ChunkData *chunk)
{
    RecordBlock *block = chunk->block;
    if (!block) {
        free(chunk);
        return;
    }
    LockRecords();
    block->freed[block->freedCount++] = uint8_t(chunk - block->records);
    block->live--;
    if (block->live == 0) {
        if (block->listed)
            UnlistBlock(block);
        FreePool(block->slab);
    } else if (!block->listed) {
        ListBlock(block);
    }
    UnlockRecords();
}
