#include "world/pool_slabs.h"

#include "library_state.h"

#include <cstdlib>
#include <new>

#if defined(_WIN32)
#include <windows.h>
#else
#include <sys/mman.h>
#endif

namespace
{

constexpr SlabState &slabs = Library.slabs;

#if defined(_WIN32)

void *MapSlab()
{
    return VirtualAlloc(nullptr, POOL_SLAB_SIZE, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
}

void UnmapSlab(void *slab)
{
    VirtualFree(slab, 0, MEM_RELEASE);
}

// The slab's pages become the system's to take; whichever it did not take are used again
// as they are, without being cleared.
bool LendSlab(void *slab)
{
    return VirtualAlloc(slab, POOL_SLAB_SIZE, MEM_RESET, PAGE_READWRITE) != nullptr;
}

#else

// Maps twice the size and trims it to an aligned slab, which the kernel can back with
// one huge page.
void *MapSlab()
{
    const size_t span = POOL_SLAB_SIZE * 2;
    void *mapped = mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED)
        return nullptr;
    const uintptr_t start = reinterpret_cast<uintptr_t>(mapped);
    const uintptr_t aligned = (start + POOL_SLAB_SIZE - 1) & ~uintptr_t(POOL_SLAB_SIZE - 1);
    if (aligned > start)
        munmap(mapped, aligned - start);
    if (aligned + POOL_SLAB_SIZE < start + span)
        munmap(reinterpret_cast<void *>(aligned + POOL_SLAB_SIZE),
               start + span - aligned - POOL_SLAB_SIZE);
    void *slab = reinterpret_cast<void *>(aligned);
#if defined(MADV_HUGEPAGE)
    madvise(slab, POOL_SLAB_SIZE, MADV_HUGEPAGE);
#endif
    return slab;
}

void UnmapSlab(void *slab)
{
    munmap(slab, POOL_SLAB_SIZE);
}

// The slab's pages become the system's to take (lazily, under memory pressure); whichever
// it did not take are used again as they are, without the fault and the clearing of a
// fresh page.
bool LendSlab(void *slab)
{
#if defined(MADV_FREE)
    return madvise(slab, POOL_SLAB_SIZE, MADV_FREE) == 0;
#else
    (void)slab;
    return false;
#endif
}

#endif

constexpr size_t HEAD_SIZE = (sizeof(PoolSlab) + POOL_ALIGNMENT - 1) & ~(POOL_ALIGNMENT - 1);
// A slab with less room than this left is not kept for another thread: no chunk would fit.
constexpr size_t KEPT_ROOM = size_t(128) << 10;

// Held for a few instructions, once per slab a thread starts or ends filling; never while
// a slab is mapped, unmapped or first written.
void LockSlabs()
{
    LockWorkers(&slabs.lock);
}

void UnlockSlabs()
{
    UnlockWorkers(&slabs.lock);
}

// Keeps a slab whose pools are all free for the next thread that needs one, which saves
// the system clearing fresh pages for it.
void DropSlab(PoolSlab *slab)
{
    if (slab->live.fetch_sub(1, std::memory_order_acq_rel) != 1)
        return;
    LockSlabs();
    slab->next = slabs.empty;
    slabs.empty = slab;
    slabs.emptyCount++;
    UnlockSlabs();
}

void UnmapSlabs(PoolSlab *slab)
{
    while (slab) {
        PoolSlab *next = slab->next;
        slab->~PoolSlab();
        UnmapSlab(slab);
        slabs.mapped.fetch_sub(1, std::memory_order_relaxed);
        slab = next;
    }
}

// Hands the slab on for another thread to fill when it has room, else lets it go.
void LeaveSlab(PoolSlab *slab)
{
    if (slab->used + KEPT_ROOM > POOL_SLAB_SIZE && slab->live.load(std::memory_order_acquire) > 1) {
        DropSlab(slab);
        return;
    }
    LockSlabs();
    slab->next = slabs.withRoom[slab->kind];
    slabs.withRoom[slab->kind] = slab;
    UnlockSlabs();
}

// A slab for the calling thread to fill with room for size bytes: one left by another
// thread, or a fresh one; null when memory ran out.
PoolSlab *TakeSlab(size_t size, SlabKind kind)
{
    LockSlabs();
    PoolSlab *slab = slabs.withRoom[kind];
    if (slab)
        slabs.withRoom[kind] = slab->next;
    UnlockSlabs();
    if (slab) {
        // With only the filler's reference left, every pool in it is free to be reused.
        if (slab->live.load(std::memory_order_acquire) == 1)
            slab->used = HEAD_SIZE;
        if (slab->used + size <= POOL_SLAB_SIZE)
            return slab;
        DropSlab(slab);
    }
    void *lent = nullptr;
    LockSlabs();
    slab = slabs.empty;
    if (slab) {
        slabs.empty = slab->next;
        slabs.emptyCount--;
        if (slabs.idleCount > slabs.emptyCount)
            slabs.idleCount = slabs.emptyCount;
    } else if (slabs.lentCount > 0) {
        lent = slabs.lent[--slabs.lentCount];
    }
    UnlockSlabs();
    if (slab) {
        slab->live.store(1, std::memory_order_relaxed);
        slab->used = HEAD_SIZE;
        slab->kind = kind;
        return slab;
    }
    // A lent slab's head may have been cleared with the rest, so it is made anew.
    void *mapped = lent ? lent : MapSlab();
    if (!mapped)
        return nullptr;
    slabs.mapped.fetch_add(1, std::memory_order_relaxed);
    PoolSlab *fresh = new (mapped) PoolSlab;
    fresh->live.store(1, std::memory_order_relaxed);
    fresh->used = HEAD_SIZE;
    fresh->next = nullptr;
    fresh->kind = kind;
    return fresh;
}

} // namespace

uint8_t *NewPool(size_t size, SlabKind kind, PoolSlab **fill, PoolSlab **slab)
{
    size = (size + POOL_ALIGNMENT - 1) & ~(POOL_ALIGNMENT - 1);
    if (size > POOL_SLAB_SIZE - HEAD_SIZE)
        return nullptr;
    PoolSlab *current = *fill;
    if (current && current->used + size > POOL_SLAB_SIZE &&
        current->live.load(std::memory_order_acquire) == 1)
        current->used = HEAD_SIZE; // all its pools are free again
    if (!current || current->used + size > POOL_SLAB_SIZE) {
        PoolSlab *fresh = TakeSlab(size, kind);
        if (!fresh)
            return nullptr;
        if (current)
            DropSlab(current);
        *fill = current = fresh;
    }
    uint8_t *pool = reinterpret_cast<uint8_t *>(current) + current->used;
    current->used += size;
    current->live.fetch_add(1, std::memory_order_relaxed);
    *slab = current;
    return pool;
}

void FreePool(PoolSlab *slab)
{
    if (slab)
        DropSlab(slab);
}

void LeaveFillSlab(PoolSlab **fill)
{
    if (*fill)
        LeaveSlab(*fill);
    *fill = nullptr;
}

void TrimPoolSlabs(PoolSlab **fill)
{
    LeaveFillSlab(fill);
    for (int kind = 0; kind < SLAB_KIND_COUNT; kind++) {
        LockSlabs();
        PoolSlab *slab = slabs.withRoom[kind];
        slabs.withRoom[kind] = nullptr;
        UnlockSlabs();
        while (slab) {
            PoolSlab *next = slab->next;
            DropSlab(slab);
            slab = next;
        }
    }
    LockSlabs();
    slabs.idleCount = slabs.emptyCount;
    UnlockSlabs();
}

void ReleaseIdleSlabs()
{
    LockSlabs();
    PoolSlab *idle = nullptr;
    for (; slabs.idleCount > 0 && slabs.empty; slabs.idleCount--, slabs.emptyCount--) {
        PoolSlab *slab = slabs.empty;
        slabs.empty = slab->next;
        slab->next = idle;
        idle = slab;
    }
    PoolSlab **lent = slabs.lent;
    const int64_t lentCount = slabs.lentCount;
    slabs.lent = nullptr;
    slabs.lentCount = 0;
    slabs.lentCapacity = 0;
    UnlockSlabs();
    UnmapSlabs(idle);
    for (int64_t i = 0; i < lentCount; i++)
        UnmapSlab(lent[i]);
    free(lent);
}

// The slabs are lent rather than unmapped so that the next draw, which most often needs as
// many again, reuses whatever pages the system has not taken back meanwhile.
void ReleaseEmptySlabs(int64_t kept)
{
    LockSlabs();
    PoolSlab *released = nullptr;
    int64_t releasedCount = 0;
    while (slabs.emptyCount > kept && slabs.empty) {
        PoolSlab *slab = slabs.empty;
        slabs.empty = slab->next;
        slab->next = released;
        released = slab;
        slabs.emptyCount--;
        releasedCount++;
    }
    if (slabs.idleCount > slabs.emptyCount)
        slabs.idleCount = slabs.emptyCount;
    // Only the calling thread adds to the list, so the room made here stays until the
    // slabs are in it.
    const int64_t wanted = slabs.lentCount + releasedCount;
    if (wanted > slabs.lentCapacity) {
        void *grown = realloc(slabs.lent, size_t(wanted) * sizeof *slabs.lent);
        if (grown) {
            slabs.lent = static_cast<PoolSlab **>(grown);
            slabs.lentCapacity = wanted;
        }
    }
    UnlockSlabs();
    while (released) {
        PoolSlab *slab = released;
        released = slab->next; // read before the system may clear the head
        slab->~PoolSlab();
        if (wanted <= slabs.lentCapacity && LendSlab(slab)) {
            slabs.mapped.fetch_sub(1, std::memory_order_relaxed);
            LockSlabs();
            slabs.lent[slabs.lentCount++] = slab;
            UnlockSlabs();
        } else {
            UnmapSlab(slab);
            slabs.mapped.fetch_sub(1, std::memory_order_relaxed);
        }
    }
}
