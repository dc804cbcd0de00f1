// GELVANE_THREADS as the README documents it, seen from outside the library: how many
// threads the process runs while DrawMap reads chunks. Each case draws in a child process
// of its own, so that the setting is the one the library finds when it first runs.
#include "fixture.h"
#include "gelvane.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace
{

constexpr int WORLD_SIDE = 24; // chunks on each side of the world, all in region (0, 0)

// The threads of this process now, or -1 when they cannot be listed.
int ThreadCount()
{
    DIR *tasks = opendir("/proc/self/task");
    if (!tasks)
        return -1;
    int count = 0;
    while (const dirent *entry = readdir(tasks))
        count += entry->d_name[0] != '.';
    closedir(tasks);
    return count;
}

int readsSeen = 0;
int threadsAtFirstRead = -1;

int GELVANE_CALL CountThreadsAtFirstRead(float)
{
    if (readsSeen++ == 0)
        threadsAtFirstRead = ThreadCount();
    return 0;
}

// What a child process saw while it drew the whole world once.
struct DrawSeen {
    int addedThreads;  // threads alive at the first chunk read, beyond those before the draw
    int parkedThreads; // threads alive after the draw, beyond those before it
    int leftThreads;   // threads alive after CloseAll, beyond those before the draw
    int reads;         // chunks read from disk
};

// Draws world in a child process with GELVANE_THREADS set to value (unset when null).
::testing::AssertionResult DrawInChild(const std::string &world, const char *value, DrawSeen *seen)
{
    int channel[2];
    if (pipe(channel) != 0)
        return ::testing::AssertionFailure() << "no pipe";
    const pid_t child = fork();
    if (child < 0)
        return ::testing::AssertionFailure() << "no child process";
    if (child == 0) {
        close(channel[0]);
        if (value)
            setenv("GELVANE_THREADS", value, 1);
        else
            unsetenv("GELVANE_THREADS");
        const int before = ThreadCount();
        const int side = (WORLD_SIDE + 2) * 16; // the world and a chunk of margin around it
        std::string bits(size_t(side) * side * 4, '\0');
        DrawMap(world.c_str(), WORLD_SIDE * 8.0, WORLD_SIDE * 8.0, 255, side, side, 1.0,
                reinterpret_cast<unsigned char *>(bits.data()), 0, CountThreadsAtFirstRead);
        const int parked = ThreadCount() - before;
        CloseAll();
        // A joined thread can stay listed for a moment while the system reaps it.
        for (int wait = 0; wait < 2000 && ThreadCount() > before; wait++)
            usleep(1000);
        const DrawSeen out = {threadsAtFirstRead - before, parked, ThreadCount() - before,
                              readsSeen};
        const bool sent = write(channel[1], &out, sizeof out) == ssize_t(sizeof out);
        _exit(sent ? 0 : 1);
    }
    close(channel[1]);
    const bool got = read(channel[0], seen, sizeof *seen) == ssize_t(sizeof *seen);
    close(channel[0]);
    int status = 0;
    waitpid(child, &status, 0);
    if (!got || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return ::testing::AssertionFailure() << "the child process did not report";
    return ::testing::AssertionSuccess();
}

struct ThreadsCase {
    const char *value; // GELVANE_THREADS, or null for none
    int loaders;       // loading threads the README promises for it
};

// A loader runs at most a few dozen chunks ahead of the draw, so with 576 chunks every
// loader still has work when the draw takes the first chunk.
TEST(LoaderThreads, GelvaneThreadsSetsHowManyThreadsLoadAndOneLoadsOnTheCallingThread)
{
    const std::string dir = fixture::TempDir("gelvane-threads");
    fixture::ChunkContent ground;
    ground.layer(0, 63, 1);
    fixture::Region region;
    for (int z = 0; z < WORLD_SIDE; z++)
        for (int x = 0; x < WORLD_SIDE; x++)
            region.put(x, z, fixture::ChunkNbt(x, z, ground));
    ASSERT_TRUE(fixture::WriteFile(dir + "/region/r.0.0.mca", region.build()));

    const long cores = sysconf(_SC_NPROCESSORS_ONLN);
    const ThreadsCase cases[] = {
        {"1", 1},   {"2", 2},   {"7", 7},
        {"16", 16}, {"40", 16}, {nullptr, int(std::clamp(cores, 1L, 16L))},
    };
    for (const ThreadsCase &c : cases) {
        SCOPED_TRACE(c.value ? c.value : "unset");
        DrawSeen seen = {};
        ASSERT_TRUE(DrawInChild(dir, c.value, &seen));
        EXPECT_EQ(seen.reads, WORLD_SIDE * WORLD_SIDE);
        // One loader is the calling thread itself; more run beside it.
        EXPECT_EQ(seen.addedThreads, c.loaders == 1 ? 0 : c.loaders);
        EXPECT_EQ(seen.parkedThreads, seen.addedThreads) << "the loaders wait for the next draw";
        EXPECT_EQ(seen.leftThreads, 0) << "loaders still running after CloseAll returned";
    }
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}

} // namespace
