// gelvane-render --tiles run as a separate process: the tiles of a small world and the
// page that shows them, what a second run draws again, a run cut short, the markers and
// an interrupted picture.
#include "fixture.h"
#include "tool_runner.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace
{

namespace fs = std::filesystem;

ToolRun Render(const std::vector<std::string> &args)
{
    return RunTool(GELVANE_RENDER_PATH, args);
}

std::string ReadAll(const fs::path &path)
{
    std::ifstream f(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
}

// Lays block 1 from y 0 to top - 1 and one layer of id at top: Ground(c, 62, 12) gives block 1 at
// 0 to 61 and block 12 at 62.
void Ground(fixture::ChunkContent &c, int top, uint8_t id)
{
    c.layer(0, top - 1, 1);
    c.layer(top, top, id);
}

// Chunks in regions (0,0), (1,0) and (-1,-1): level-0 tiles (0,0), (1,1), (2,0) and
// (-1,-1), so four levels up to the two-by-two top.
void WriteWorld(const std::string &dir, uint8_t topBlock)
{
    fixture::World w(dir);
    w.level.spawnX = 40;
    w.level.spawnZ = 20;
    // These nine chunks, all in region (0,0), are the ones that take topBlock; the three below
    // keep fixed ids.
    for (int cx = 0; cx < 3; cx++)
        for (int cz = 0; cz < 3; cz++)
            Ground(w.chunk(cx, cz), 60 + cx, topBlock);
    // A region is 32 chunks wide and a level-0 tile 16. Chunk 20 is thus in region 0 but tile 1,
    // chunk 32 in region 1 and tile 2, and chunk -1 in region -1 and tile -1.
    Ground(w.chunk(20, 20), 62, 12);
    Ground(w.chunk(32, 0), 64, 2);
    Ground(w.chunk(-1, -1), 64, 2);
    ASSERT_TRUE(w.write());
}

// Every tile file of a folder of tiles, as "level/x/y", with its modification time.
std::map<std::string, fs::file_time_type> TileFiles(const fs::path &dir)
{
    // Files with another extension, such as tiles-state.txt and the page's scripts, are left out.
    std::map<std::string, fs::file_time_type> tiles;
    for (const auto &e : fs::recursive_directory_iterator(dir))
        if (e.path().extension() == ".png")
            tiles[fs::relative(e.path(), dir).replace_extension().string()] = e.last_write_time();
    return tiles;
}

// Gives the tiles one known time, so that a tile drawn afterwards stands out by its time however
// quickly the runs follow each other.
void AgeEveryTile(const fs::path &dir, fs::file_time_type when)
{
    for (const auto &e : fs::recursive_directory_iterator(dir))
        if (e.path().extension() == ".png")
            fs::last_write_time(e.path(), when);
}

// Each test gets its own folder, world and map target. The world sits one level down, in server,
// because the player name cache is a file beside the world folder, and tiles is only a path until
// the tool creates it.
class Tiles : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        root = fixture::TempDir("gelvane-tiles");
        world = root + "/server/world";
        WriteWorld(world, 2);
        tiles = root + "/map";
    }
    void TearDown() override { fs::remove_all(root); }
    std::string root, world, tiles;
};

TEST_F(Tiles, DrawsEveryLevelAndThePage)
{
    ToolRun r = Render({world, "--tiles", tiles, "--quiet"});
    ASSERT_EQ(r.status, 0) << r.err;
    std::set<std::string> names;
    for (const auto &t : TileFiles(tiles + "/overworld"))
        names.insert(t.first);
    // Each level halves the coordinates, rounding down. (-1,-1), (0,0), (1,1) and (2,0) give
    // (-1,-1), (0,0) and (1,0) at level 1, then (-1,-1) and (0,0) at level 2. Since -1 halves to
    // -1 again, the two sides of block 0 never merge into one tile.
    const std::set<std::string> expected = {"0/-1/-1", "0/0/0", "0/1/1",   "0/2/0", "1/-1/-1",
                                            "1/0/0",   "1/1/0", "2/-1/-1", "2/0/0"};
    EXPECT_EQ(names, expected);
    for (const char *file : {"index.html", "map.js", "map-data.js"})
        EXPECT_TRUE(fs::exists(tiles + "/" + file)) << file;
    EXPECT_NE(ReadAll(tiles + "/map-data.js").find("[-1,-1],[0,0],[1,1],[2,0]"), std::string::npos);
    EXPECT_EQ(ReadAll(tiles + "/index.html").find("http"), std::string::npos)
        << "the page loads nothing from elsewhere";

    // A tile of level 0 is the picture of its 256 x 256 blocks.
    const std::string png = root + "/area.png";
    ASSERT_EQ(Render({world, "-o", png, "--area", "256,0,511,255", "--quiet"}).status, 0);
    Picture area = ReadPng(png), tile = ReadPng(tiles + "/overworld/0/1/0.png");
    if (!tile.ok)
        tile = ReadPng(tiles + "/overworld/0/2/0.png");
    Picture east = ReadPng(tiles + "/overworld/0/1/1.png");
    ASSERT_TRUE(area.ok);
    ASSERT_TRUE(east.ok);
    // Tile (1,1) starts at block 1 * 256 = 256 both ways and ends at 511, and the corners of
    // --area are inclusive, so both pictures are 256 x 256 and must match in every byte.
    const std::string png2 = root + "/area2.png";
    ASSERT_EQ(Render({world, "-o", png2, "--area", "256,256,511,511", "--quiet"}).status, 0);
    EXPECT_TRUE(ReadPng(png2).rgba == east.rgba);
    // The level above is the four tiles below at half the size.
    Picture top = ReadPng(tiles + "/overworld/1/0/0.png");
    ASSERT_TRUE(top.ok);
    EXPECT_EQ(top.width, 256);
    // Child (1,1) fills the quarter of parent (0,0) that starts at pixel (128,128), and halving
    // takes its pixel 100 to 50.
    const uint8_t *child = east.at(100, 100), *parent = top.at(128 + 50, 128 + 50);
    EXPECT_EQ(int(parent[3]), int(child[3]));
}

TEST_F(Tiles, SecondRunDrawsOnlyWhatChanged)
{
    ASSERT_EQ(Render({world, "--tiles", tiles, "--quiet"}).status, 0);
    const fs::path dir = tiles + "/overworld";
    // A full day back, so a redrawn tile, which gets the present time, cannot end up with the same
    // time.
    const fs::file_time_type old = fs::file_time_type::clock::now() - std::chrono::hours(24);
    AgeEveryTile(dir, old);
    ASSERT_EQ(Render({world, "--tiles", tiles, "--quiet"}).status, 0);
    for (const auto &[name, time] : TileFiles(dir))
        EXPECT_EQ(time, old) << name << " was drawn again with nothing changed";

    // Region (0,0) changes: its tiles, the tiles just east of it and their parents.
    fs::last_write_time(world + "/region/r.0.0.mca", old);
    // The region file's time was moved back and its content left alone, so a redraw here shows
    // that a differing time counts as a change, not just a newer one.
    ASSERT_EQ(Render({world, "--tiles", tiles, "--quiet"}).status, 0);
    std::set<std::string> redrawn;
    for (const auto &[name, time] : TileFiles(dir))
        if (time != old)
            redrawn.insert(name);
    // Region (0,0) spans blocks 0 to 511, which holds tiles 0/0/0 and 0/1/1; 0/2/0 starts at block
    // 512, on its east edge. Their parents are 1/0/0, 1/1/0 and 2/0/0. The tiles at -1/-1 touch
    // none of this and must keep their old time.
    const std::set<std::string> expected = {"0/0/0", "0/1/1", "0/2/0", "1/0/0", "1/1/0", "2/0/0"};
    EXPECT_EQ(redrawn, expected);
}

// A run that fails part way leaves its state as it was, and the next run draws what the
// failed one may not have finished: the tiles end up those of a fresh run.
TEST_F(Tiles, AFailedRunIsMadeGoodByTheNext)
{
    ASSERT_EQ(Render({world, "--tiles", tiles, "--quiet"}).status, 0);
    const std::string state = ReadAll(tiles + "/overworld/tiles-state.txt");
    WriteWorld(world, 12); // sand on top, so every region file changes
    // A folder standing where the top tile belongs makes writing that tile fail even for root,
    // whom permission bits would not stop.
    const fs::path blocked = tiles + "/overworld/2/0/0.png";
    fs::remove(blocked);
    fs::create_directories(blocked);
    ToolRun failed = Render({world, "--tiles", tiles, "--quiet"});
    EXPECT_EQ(failed.status, 1);
    EXPECT_NE(failed.err.find("cannot write"), std::string::npos) << failed.err;
    // Had the failed run recorded the new state of the regions, the next run would take unfinished
    // tiles for current ones and leave them.
    EXPECT_EQ(ReadAll(tiles + "/overworld/tiles-state.txt"), state);
    fs::remove(blocked);
    ASSERT_EQ(Render({world, "--tiles", tiles, "--quiet"}).status, 0);

    const std::string fresh = root + "/fresh";
    ASSERT_EQ(Render({world, "--tiles", fresh, "--quiet"}).status, 0);
    const auto made = TileFiles(tiles + "/overworld"), expected = TileFiles(fresh + "/overworld");
    // Equal counts, together with each fresh tile being matched below, rule out a stale extra
    // tile. Pixels are compared and not file bytes.
    ASSERT_EQ(made.size(), expected.size());
    for (const auto &entry : expected) {
        SCOPED_TRACE(entry.first);
        EXPECT_TRUE(ReadPng(tiles + "/overworld/" + entry.first + ".png").rgba ==
                    ReadPng(fresh + "/overworld/" + entry.first + ".png").rgba);
    }
    for (const auto &e : fs::recursive_directory_iterator(tiles))
        EXPECT_EQ(e.path().string().find(".part-"), std::string::npos) << e.path();
}

// A gzipped NBT player file with the position at a fixed height of 64. The tests use dimension 0
// for the overworld and -1 for the Nether.
fixture::Bytes PlayerFile(double x, double z, int dimension)
{
    fixture::Nbt nbt;
    nbt.Compound("").Int("Dimension", dimension).DoubleList("Pos", {x, 64.0, z}).End();
    return fixture::GzipCompress(nbt.bytes());
}

TEST_F(Tiles, MarksTheSpawnAndThePlayers)
{
    const std::string known = "0f7c3b1a-1111-2222-3333-444455556666";
    const std::string unknown = "a1b2c3d4-9999-8888-7777-666655554444";
    ASSERT_TRUE(fixture::WriteFile(world + "/playerdata/" + known + ".dat", PlayerFile(10, 30, 0)));
    ASSERT_TRUE(fixture::WriteFile(world + "/playerdata/" + unknown + ".dat", PlayerFile(5, 5, 0)));
    ASSERT_TRUE(fixture::WriteFile(world + "/playerdata/b0000000-0000-0000-0000-000000000000.dat",
                                   PlayerFile(1, 1, -1)));
    // Only the first player has an entry here, so that one is labelled by name and the second by
    // the first eight characters of its id.
    const std::string cache = "[{\"name\":\"Steve_7\",\"uuid\":\"" + known +
                              "\",\"expiresOn\":\"2030-01-01 00:00:00 +0000\"}]";
    ASSERT_TRUE(fixture::WriteFile(root + "/server/usercache.json",
                                   fixture::Bytes(cache.begin(), cache.end())));
    ASSERT_EQ(Render({world, "--tiles", tiles, "--markers", "--quiet"}).status, 0);
    const std::string data = ReadAll(tiles + "/map-data.js");
    // The mark stands at the middle of the block, hence 40.5 and 20.5 for a spawn at block (40,
    // 20).
    EXPECT_NE(data.find("\"kind\": \"spawn\", \"x\": 40.5, \"z\": 20.5"), std::string::npos)
        << data;
    EXPECT_NE(data.find("\"label\": \"Steve_7\""), std::string::npos) << data;
    EXPECT_NE(data.find("\"label\": \"a1b2c3d4\""), std::string::npos) << data;
    EXPECT_EQ(data.find("b0000000"), std::string::npos) << "a player in the Nether";

    // In a picture: the spawn's red mark and its label.
    const std::string png = root + "/markers.png";
    // The area starts at block 0,0 and is drawn at one pixel a block, so block (40, 20) is pixel
    // (40, 20).
    ASSERT_EQ(Render({world, "-o", png, "--area", "0,0,63,63", "--markers", "--quiet"}).status, 0);
    Picture p = ReadPng(png);
    ASSERT_TRUE(p.ok);
    EXPECT_EQ(std::vector<int>(p.at(40, 20), p.at(40, 20) + 4),
              (std::vector<int>{230, 40, 40, 255}));
    EXPECT_EQ(std::vector<int>(p.at(44, 20), p.at(44, 20) + 4), (std::vector<int>{0, 0, 0, 255}));
    Picture plain;
    ASSERT_EQ(Render({world, "-o", png, "--area", "0,0,63,63", "--quiet"}).status, 0);
    // The same pixel without --markers must differ, which shows that the red came from the mark
    // and not from the ground.
    plain = ReadPng(png);
    EXPECT_NE(std::vector<int>(plain.at(40, 20), plain.at(40, 20) + 4),
              (std::vector<int>{230, 40, 40, 255}));
}

// Interrupted, a picture leaves no .part file behind.
TEST_F(Tiles, InterruptedPictureLeavesNoPartFile)
{
    const std::string png = root + "/big.png";
    // Forked here and not through RunTool, which returns only after the program has ended; the
    // signal needs the pid of a running one.
    const pid_t pid = fork();
    if (pid == 0) {
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, 2);
        // 65536 x 8192 is 2^29 pixels, enough work for the signal to arrive while the picture is
        // still being written.
        execl(GELVANE_RENDER_PATH, GELVANE_RENDER_PATH, world.c_str(), "-o", png.c_str(),
              "--center", "0,0", "--size", "65536x8192", "--zoom", "4", "--quiet", nullptr);
        // Reached only when execl fails. _exit keeps the child from running the test program's
        // exit handlers, and the normal exit then fails the signal check below.
        _exit(127);
    }
    ASSERT_GT(pid, 0);
    auto partFiles = [&] {
        int n = 0;
        for (const auto &e : fs::directory_iterator(root))
            n += e.path().filename().string().rfind("big.png.part-", 0) == 0;
        return n;
    };
    // Waits until the tool has created its part file, for at most 400 * 10 ms = 4 s of sleep.
    for (int i = 0; i < 400 && partFiles() == 0; i++)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // EXPECT and not ASSERT: on a failure the test must still go on to signal the child and reap
    // it.
    EXPECT_EQ(partFiles(), 1);
    kill(pid, SIGINT);
    int status = 0;
    // The folder can be judged only once the process is gone, since it removes the part file after
    // receiving the signal.
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    // The tool must die of SIGINT itself, not exit with a status of its own, so that its parent
    // can tell it was interrupted.
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGINT);
    EXPECT_EQ(partFiles(), 0);
    EXPECT_FALSE(fs::exists(png));
}

// Returns the first executable of that name in PATH order, or "" when there is none or PATH is
// unset. Empty entries are skipped.
std::string FindOnPath(const std::string &name)
{
    const char *path = std::getenv("PATH");
    std::stringstream dirs(path ? path : "");
    std::string dir;
    while (std::getline(dirs, dir, ':'))
        if (!dir.empty() && access((dir + "/" + name).c_str(), X_OK) == 0)
            return dir + "/" + name;
    return "";
}

// The page opened from the disk in headless Chromium shows tiles, and the block under
// the pointer: a probe page, index.html with a script added, moves the pointer over the
// map twice and writes what the page shows.
TEST_F(Tiles, PageShowsTilesAndCoordinatesInChromium)
{
    // GELVANE_CHROMIUM takes precedence. If it is unset or empty, the names below are tried in
    // turn until one is found.
    std::string chromium = std::getenv("GELVANE_CHROMIUM") ? std::getenv("GELVANE_CHROMIUM") : "";
    for (const char *name : {"chromium", "chromium-browser"})
        if (chromium.empty())
            chromium = FindOnPath(name);
    if (chromium.empty())
        GTEST_SKIP() << "chromium is not installed (Debian package chromium; or set "
                        "GELVANE_CHROMIUM): the page is not checked";
    ASSERT_EQ(Render({world, "--tiles", tiles, "--quiet"}).status, 0);
    std::string page = ReadAll(tiles + "/index.html");
    // Writes "PROBE images loaded first ; second END". An image counts as loaded only if it is
    // complete and 256 pixels wide by nature, which leaves out a tile that failed to load.
    const std::string probe = R"(<script>
window.addEventListener('load', function () {
  var map = document.getElementById('map'), r = map.getBoundingClientRect(), said = [];
  [10, 74].forEach(function (x) {
    map.dispatchEvent(new PointerEvent('pointermove',
        {clientX: r.left + x, clientY: r.top + 20, bubbles: true}));
    said.push(document.getElementById('coords').textContent);
  });
  var images = document.querySelectorAll('#tiles img'), loaded = 0;
  images.forEach(function (i) { if (i.complete && i.naturalWidth === 256) loaded++; });
  var out = document.createElement('pre');
  out.textContent = 'PROBE ' + images.length + ' ' + loaded + ' ' + said.join(' ; ') + ' END';
  document.body.appendChild(out);
});
</script>
</body>)";
    // The 7 characters of </body> are replaced by the probe, which ends with its own </body>.
    // Without that tag in the page, replace throws and the test fails.
    page.replace(page.find("</body>"), 7, probe);
    // Saved beside index.html so that the page's relative paths to its scripts and tiles still
    // hold.
    ASSERT_TRUE(
        fixture::WriteFile(tiles + "/probe.html", fixture::Bytes(page.begin(), page.end())));
    // The profile goes under root, so TearDown removes it. The virtual time budget lets the page's
    // scripts and loads proceed before --dump-dom prints the resulting document to standard
    // output.
    std::vector<std::string> args = {"--headless",
                                     "--disable-gpu",
                                     "--disable-quic",
                                     "--no-first-run",
                                     "--disable-background-networking",
                                     "--disable-component-update",
                                     "--disable-sync",
                                     "--user-data-dir=" + root + "/chromium",
                                     "--window-size=800,600",
                                     "--virtual-time-budget=5000",
                                     "--dump-dom",
                                     "file://" + tiles + "/probe.html"};
    // Chromium's sandbox refuses to start as root; the project's users are not root.
    if (geteuid() == 0)
        args.insert(args.begin(), "--no-sandbox");
    ToolRun r = RunTool(chromium, args);
    // The dumped document also contains the script's source with its own 'PROBE ', so the search
    // includes the <pre> tag. The 11 skipped below is the length of this search text.
    const size_t at = r.out.find("<pre>PROBE ");
    ASSERT_NE(at, std::string::npos) << r.out << r.err;
    std::istringstream said(r.out.substr(at + 11));
    int images = 0, loaded = 0, x1 = 0, z1 = 0, x2 = 0, z2 = 0;
    std::string word;
    // One reading is a word, x, two words and z. The two words between z1 and x2 are the semicolon
    // and the first word of the second reading.
    said >> images >> loaded >> word >> x1 >> word >> word >> z1 >> word >> word >> x2 >> word >>
        word >> z2;
    // Without this check, a page with no tiles would pass the next one as 0 == 0.
    EXPECT_GT(images, 0);
    EXPECT_EQ(loaded, images);
    // 64 screen pixels apart: 64 blocks at each halving of the zoom, on the same row.
    EXPECT_EQ(z1, z2);
    // The difference is 64 at full zoom and 128 at half. Two equal readings would give 0, which
    // the remainder check alone would accept.
    EXPECT_GE(x2 - x1, 64);
    EXPECT_EQ((x2 - x1) % 64, 0);
}

} // namespace
