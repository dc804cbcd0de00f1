// A full walk of NBT data through the reader's primitives, as a program that reads every
// tag would make it: names read into a buffer, compounds and lists of compounds entered,
// everything else passed over with the reader's own skips.
#ifndef GELVANE_FUZZ_NBT_WALK_H
#define GELVANE_FUZZ_NBT_WALK_H

#include "world/nbt.h"

// Walks the members of the compound at the reader up to its end tag or the end of data.
void WalkCompound(NbtReader r, int depth);

// Walks the chain of searches that the library's callers make: each name is searched for
// in the compound reached so far; a compound found is entered, anything else is passed over.
void SearchChain(NbtReader r);

// The full walk from the root and then the search chain, each from the start of the gzip
// stream of the file at path; a file that cannot be opened reads as no data.
void WalkGzipFile(const char *path);

#endif
