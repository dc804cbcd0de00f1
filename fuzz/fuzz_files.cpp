/*
 * Keeps one scratch folder per process, made on the first request and removed at normal exit, and
 * writes whole files for the targets.
 */
#include "fuzz_files.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <unistd.h>

namespace
{

// The scratch folder of this process; empty until made.
std::string scratch;

void RemoveScratch()
{
    std::error_code ec;
    std::filesystem::remove_all(scratch, ec);
}

} // namespace

const std::string &FuzzScratchDir()
{
    if (!scratch.empty())
        return scratch;
    std::error_code ec;
    std::filesystem::path base = "/dev/shm";
    if (!std::filesystem::is_directory(base, ec))
        base = std::filesystem::temp_directory_path();
    // The process id keeps parallel runs apart: process 4242 gets gelvane-fuzz-4242.
    const std::filesystem::path p = base / ("gelvane-fuzz-" + std::to_string(getpid()));
    std::filesystem::create_directories(p, ec);
    if (ec) {
        fprintf(stderr, "cannot make the scratch folder %s\n", p.c_str());
        abort();
    }
    scratch = p.string();
    // Registered after scratch was constructed, so the handler runs before that string is
    // destroyed; abort skips it and leaves the folder.
    atexit(RemoveScratch);
    return scratch;
}

bool FuzzMakeDirs(const std::string &path)
{
    std::error_code ec;
    std::filesystem::create_directories(path, ec);
    // The error code decides, because create_directories also returns false for a folder that
    // already exists.
    return !ec;
}

void FuzzWriteFile(const std::string &path, const uint8_t *data, size_t size)
{
    FILE *f = fopen(path.c_str(), "wb");
    // Buffered bytes may fail to reach the file only at fclose, so its result counts too; size 0
    // skips fwrite and leaves an empty file.
    if (!f || (size > 0 && fwrite(data, 1, size, f) != size) || fclose(f) != 0) {
        fprintf(stderr, "cannot write %s\n", path.c_str());
        abort();
    }
}
