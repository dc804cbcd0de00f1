// A region file rewritten by another process while it is drawn again and again: chunks
// move to new sectors, the file grows at its end and is cut back, its header is written
// before or after the data. Every chunk must be drawn either as it was written or as
// missing, never as another chunk or as anything in between.
#include "library_state.h"
#include "test_worlds.h"

#include "gelvane.h"
#include "render/palette.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace hardening;

namespace
{

constexpr int DRAWS = 150;
// The writer stops by itself after this long, should the test never stop it.
constexpr int WRITER_SECONDS_MAX = 300;

const ChunkView kView = {0, 0, 8, 5};

// The same 40 chunks laid out in another order, with free sectors between some of them
// and, for odd versions, after the last one.
Bytes Layout(unsigned version)
{
    std::vector<int> order(size_t(kView.columns * kView.rows));
    for (size_t i = 0; i < order.size(); i++)
        order[i] = int(i);
    std::mt19937 rng(version);
    std::shuffle(order.begin(), order.end(), rng);
    fixture::Region region;
    int sector = 2 + int(version % 3);
    for (int i : order) {
        const int cx = i % kView.columns, cz = i / kView.columns;
        const Bytes nbt = fixture::ChunkNbt(cx, cz, DistinctChunk(cx, cz));
        const int need = int((fixture::ZlibCompress(nbt).size() + 5 + 4095) / 4096);
        region.put(cx, cz, nbt, sector);
        sector += need + int(rng() % 2);
    }
    Bytes file = region.build();
    if (version % 2)
        file.resize(file.size() + 16 * 4096, 0);
    return file;
}

void WriteAt(int fd, const uint8_t *data, size_t size, off_t at)
{
    while (size > 0) {
        const ssize_t n = pwrite(fd, data, size, at);
        if (n <= 0)
            _exit(3);
        data += n;
        size -= size_t(n);
        at += n;
    }
}

// The writer's loop, in the child process: never returns.
[[noreturn]] void Rewrite(const std::string &path, const std::vector<Bytes> &layouts)
{
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    const int fd = open(path.c_str(), O_WRONLY);
    if (fd < 0)
        _exit(2);
    const time_t stop = time(nullptr) + WRITER_SECONDS_MAX;
    const Bytes *current = &layouts[0];
    std::mt19937 rng(1);
    for (unsigned round = 0; time(nullptr) < stop; round++) {
        const Bytes &next = layouts[round % layouts.size()];
        switch (round % 4) {
        case 0: // data, then the header, then the file cut to its new size
            WriteAt(fd, next.data() + 8192, next.size() - 8192, 8192);
            WriteAt(fd, next.data(), 8192, 0);
            if (ftruncate(fd, off_t(next.size())) != 0)
                _exit(4);
            current = &next;
            break;
        case 1: // the header first, then the data
            if (ftruncate(fd, off_t(std::max(next.size(), current->size()))) != 0)
                _exit(4);
            WriteAt(fd, next.data(), 8192, 0);
            WriteAt(fd, next.data() + 8192, next.size() - 8192, 8192);
            if (ftruncate(fd, off_t(next.size())) != 0)
                _exit(4);
            current = &next;
            break;
        case 2: // the whole file cut to nothing and written again
            if (ftruncate(fd, 0) != 0)
                _exit(4);
            WriteAt(fd, next.data(), next.size(), 0);
            current = &next;
            break;
        default: { // as the game saves: each chunk in turn to fresh sectors at the end of
                   // the file, then its location entry
            off_t end = off_t(current->size());
            std::vector<ChunkSpan> spans = ChunkSpans(*current);
            std::shuffle(spans.begin(), spans.end(), rng);
            for (const ChunkSpan &s : spans) {
                const uint8_t *record = current->data() + s.first * 4096;
                WriteAt(fd, record, size_t(s.count) * 4096, end);
                const uint32_t entry = uint32_t(end / 4096) << 8 | uint32_t(s.count);
                const uint8_t e[4] = {uint8_t(entry >> 24), uint8_t(entry >> 16),
                                      uint8_t(entry >> 8), uint8_t(entry)};
                WriteAt(fd, e, 4, off_t(s.slot) * 4);
                end += off_t(s.count) * 4096;
            }
            break;
        }
        }
    }
    _exit(0);
}

// Names the chunk of the clean drawing whose image tile is, if any.
std::string Shows(const std::vector<uint8_t> &clean, const std::vector<uint8_t> &tile)
{
    for (int i = 0; i < kView.rows; i++)
        for (int j = 0; j < kView.columns; j++)
            if (Tile(clean, kView, i, j) == tile)
                return "; it shows chunk (" + std::to_string(j) + ", " + std::to_string(i) + ")";
    return "";
}

TEST(ConcurrentWriter, EveryChunkAsWrittenOrMissing)
{
    const std::string world = fixture::TempDir("gelvane-writer");
    const std::string path = RegionPath(world, 0, 0);
    std::vector<Bytes> layouts;
    for (unsigned v = 0; v < 6; v++)
        layouts.push_back(Layout(v));
    ASSERT_TRUE(fixture::WriteFile(path, layouts[0]));

    CloseAll();
    const std::vector<uint8_t> clean = DrawView(world, kView);
    const std::vector<uint8_t> missing(Library.palette.missingChunkImage,
                                       Library.palette.missingChunkImage + 1024);
    for (int i = 0; i < kView.rows; i++)
        for (int j = 0; j < kView.columns; j++)
            ASSERT_NE(Tile(clean, kView, i, j), missing);

    const pid_t writer = fork();
    ASSERT_GE(writer, 0);
    if (writer == 0)
        Rewrite(path, layouts);

    int intact = 0, absent = 0;
    for (int draw = 0; draw < DRAWS; draw++) {
        const std::vector<uint8_t> drawn = DrawView(world, kView);
        for (int i = 0; i < kView.rows; i++)
            for (int j = 0; j < kView.columns; j++) {
                const std::vector<uint8_t> tile = Tile(drawn, kView, i, j);
                if (tile == missing)
                    absent++;
                else if (tile == Tile(clean, kView, i, j))
                    intact++;
                else
                    ADD_FAILURE() << "draw " << draw << ": chunk (" << j << ", " << i
                                  << ") is neither as written nor missing" << Shows(clean, tile);
            }
    }
    kill(writer, SIGKILL);
    int status = 0;
    waitpid(writer, &status, 0);
    EXPECT_TRUE(WIFSIGNALED(status)) << "the writer stopped early, status " << status;
    std::error_code ec;
    std::filesystem::remove_all(world, ec);

    // The draws must have read chunks while they were being moved, not only between moves.
    EXPECT_GT(intact, 0);
    RecordProperty("intact", intact);
    RecordProperty("missing", absent);
    printf("%d chunks drawn as written, %d as missing\n", intact, absent);
}

} // namespace
