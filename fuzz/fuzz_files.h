// Scratch files for the fuzz targets that hand the library a path: a folder of this
// process, on the memory file system when there is one, and whole-file writes into it.
#ifndef GELVANE_FUZZ_FILES_H
#define GELVANE_FUZZ_FILES_H

#include <cstddef>
#include <cstdint>
#include <string>

// The scratch folder, made on first use; the process stops if it cannot be made.
const std::string &FuzzScratchDir();

// Makes the folder path and its parents; false on failure.
bool FuzzMakeDirs(const std::string &path);

// Replaces the file at path with size bytes of data; the process stops on failure, since
// a target that cannot write its input would test nothing.
void FuzzWriteFile(const std::string &path, const uint8_t *data, size_t size);

#endif
