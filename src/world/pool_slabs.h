// The memory of the records' section pools and header blocks: slabs of 2 MiB from the
// system, each filled front to back by one loading thread at a time (through the fill slab
// that the thread's loader keeps) and filled again once every pool in it is freed. The
// system maps a slab with few page faults (on Linux as huge pages where it allows them),
// where pools from the C library's heap would cost a fault per 4 KiB the first time a
// thread fills them; and since the cache forgets chunks first in, first out, the pools of a
// slab are freed close together. The lists of slabs live in Library.slabs.
#ifndef GELVANE_POOL_SLABS_H
#define GELVANE_POOL_SLABS_H

#include <atomic>
#include <cstddef>
#include <cstdint>

constexpr size_t POOL_SLAB_SIZE = size_t(2) << 20;
constexpr size_t POOL_ALIGNMENT = 64;

// What a slab holds. Record header blocks live as long as any of their headers, far longer
// than the section pools that the cache forgets in order, so they get slabs of their own:
// among pools, one would keep a slab from ever falling empty.
enum SlabKind { SLAB_POOLS = 0, SLAB_BLOCKS = 1, SLAB_KIND_COUNT = 2 };

// The head of a slab, at its start; the pools follow it.
struct PoolSlab {
    std::atomic<int32_t> live; // pools in the slab not yet freed, plus 1 while a thread
                               // fills it or it waits in the list of slabs with room
    size_t used;    // bytes handed out from the start, head included; written by the thread
                    // that fills the slab, or under slabLock while it waits in the list
    PoolSlab *next; // the next slab in the list of slabs with room
    int kind;       // the SlabKind of what it holds
};

// A pool of size bytes (at most POOL_SLAB_SIZE - POOL_ALIGNMENT) for kind from *fill, the
// slab of that kind that the calling thread fills (null for none yet), which moves to a new
// slab when it is full; the pool's slab in *slab. Null when memory ran out.
uint8_t *NewPool(size_t size, SlabKind kind, PoolSlab **fill, PoolSlab **slab);

// Gives a pool of slab back; once nothing in the slab is in use it is kept for reuse.
void FreePool(PoolSlab *slab);

// Ends the filling of *fill, leaving the slab to the next thread that needs room; for a
// thread that is about to end.
void LeaveFillSlab(PoolSlab **fill);

// Ends the filling of *fill and marks every slab that no thread fills and no pool uses as
// idle: the draw after CloseAll, typically of another dimension or world, takes from them
// first instead of waiting for the system to clear fresh pages.
void TrimPoolSlabs(PoolSlab **fill);

// Slabs whose pools are all free that CloseAll keeps mapped for the next draw: 64 MiB.
constexpr int64_t KEPT_EMPTY_SLABS = 32;

// Gives back to the system the slabs whose pools are all free beyond the first kept: lent,
// where the system allows it (the system takes their pages when it needs them, and a slab
// taken again before that costs no fresh pages), else unmapped.
void ReleaseEmptySlabs(int64_t kept);

// Gives back to the system the idle slabs that no thread took since CloseAll and unmaps the
// lent ones; at the end of each DrawMap, so that memory freed by CloseAll stays mapped for
// one draw at most.
void ReleaseIdleSlabs();

#endif
