// gelvane_fuzz_corpus OUT [REGION_DIR...]: writes the seed corpus of every fuzz target
// into OUT/<target>/: chunks, region files and level.dat files made by the fixture writer
// and the sample-world maker, player files, damaged ones among them, and from each region file
// (*.mca) found under the REGION_DIRs a few of its chunks, inflated and as a small region file.
#include "chunk_writer.h"
#include "fixture.h"
#include "sample_world.h"

#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using fixture::Bytes;

namespace
{

// Chunks taken from each real region file.
constexpr int REAL_CHUNKS = 3;

std::string out;
int written = 0;

void Seed(const std::string &target, const std::string &name, const Bytes &bytes)
{
    if (!fixture::WriteFile(out + "/" + target + "/" + name, bytes)) {
        fprintf(stderr, "gelvane_fuzz_corpus: cannot write %s/%s\n", target.c_str(), name.c_str());
        exit(1);
    }
    written++;
}

Bytes ReadAll(const fs::path &path)
{
    std::ifstream f(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

Bytes Inflate(const uint8_t *data, size_t size)
{
    Bytes result(4 << 20);
    uLongf length = result.size();
    if (uncompress(result.data(), &length, data, uLong(size)) != Z_OK)
        return {};
    result.resize(length);
    return result;
}

// The draw target's input: a 9-byte view header (flags, what is drawn, depth, zoom, centre
// x, centre z as 64 more than the block, size), then the region file. The buffer is 32 x 32
// pixels. The plain seed draws twice on the calling thread, the shaded one adds the variant
// and biome colours and the redraw with lighting toggled, the spawn one loads on two
// workers and calls CloseAll from inside its first draw.
Bytes DrawInput(uint8_t flags, uint8_t view, uint8_t depth, uint8_t zoom, const Bytes &region,
                int x = 16, int z = 16)
{
    const int cx = x + 64, cz = z + 64;
    Bytes b = {flags, view, depth, zoom};
    b.insert(b.end(), {uint8_t(cx >> 8), uint8_t(cx), uint8_t(cz >> 8), uint8_t(cz), 4});
    b.insert(b.end(), region.begin(), region.end());
    return b;
}

// Where the seeds of a region file look: the block in the middle of two of its chunks.
struct SeedView {
    int x = 16, z = 16;       // the centre of the view of one chunk, the first
    int midX = 16, midZ = 16; // the point halfway to the centre of the second, or the first's
};

// The plain and shaded draw seeds hold the region file one, a chunk of it most often, and
// look at it at zoom 1 and 0.25: every run of an input reads all its chunks, and more
// chunks of one world add little to what the first reaches. The spawn seed holds the first
// two, one for each worker, at zoom 2.5 around them, and the last seed the third alone in
// the same view, so that no input pays for three chunks.
void RegionSeed(const std::string &name, const Bytes &region, const Bytes &two, const Bytes &one,
                const Bytes &third, const SeedView &at = {})
{
    Seed("region_chunk", name, region);
    Seed("draw_map", name + "-plain", DrawInput(0, 0, 255, 2, one, at.x, at.z));
    Seed("draw_map", name + "-shaded", DrawInput(0x0F, 0x27, 80, 1, one, at.x, at.z));
    Seed("draw_map", name + "-spawn", DrawInput(0xC2, 0x18, 64, 4, two, at.midX, at.midZ));
    if (!third.empty())
        Seed("draw_map", name + "-third", DrawInput(0xC2, 0x18, 64, 4, third, at.midX, at.midZ));
}

void ChunkSeed(const std::string &name, const Bytes &nbt)
{
    Seed("nbt", name, nbt);
    Seed("parse_chunk", name, nbt);
}

fixture::ChunkContent SmallChunk()
{
    fixture::ChunkContent c;
    c.layer(0, 0, 7);
    c.layer(1, 3, 1);
    c.layer(4, 4, 2);
    c.column(3, 3, 5, 9, 17);
    c.set(5, 5, 5, 50);
    c.light(5, 5, 5, 14);
    c.set(8, 4, 8, 9);
    c.biome(2, 2, 4);
    return c;
}

void FixtureChunks()
{
    const fixture::ChunkContent c = SmallChunk();
    struct Layout {
        const char *name;
        fixture::ChunkLayout layout;
    };
    std::vector<Layout> layouts(7);
    layouts[0] = {"chunk-plain", {}};
    layouts[1].name = "chunk-y-last";
    layouts[1].layout.yLast = true;
    layouts[2].name = "chunk-sections-first";
    layouts[2].layout.sectionsBeforeBiomes = true;
    layouts[3].name = "chunk-all-sections";
    layouts[3].layout.allSections = true;
    layouts[4].name = "chunk-short-biomes";
    layouts[4].layout.biomeLength = 100;
    layouts[5].name = "chunk-shuffled";
    layouts[5].layout.orderSeed = 7;
    layouts[6].name = "chunk-bare";
    layouts[6].layout.extraTags = false;
    for (const Layout &l : layouts)
        ChunkSeed(l.name, fixture::ChunkNbt(0, 0, c, l.layout));
    fixture::ChunkLayout empty;
    empty.emptyListOfEnd = true;
    ChunkSeed("chunk-empty", fixture::ChunkNbt(0, 0, fixture::ChunkContent{}, empty));
    ChunkSeed("chunk-sample", sample::SampleChunkNbt(0, 0, c, 3));

    // Nesting and counts at their limits: lists of lists, and a list that claims more
    // elements than the data holds.
    fixture::Nbt deep;
    deep.Compound("").Compound("Level");
    deep.List("Deep", 9, 1);
    for (int i = 0; i < 40; i++)
        deep.u8(9).be32(1);
    deep.u8(9).be32(0x7fffffff);
    ChunkSeed("nesting", deep.bytes());

    Bytes nbt = fixture::ChunkNbt(0, 0, c);
    fixture::Region region;
    region.put(0, 0, nbt).put(1, 0, fixture::ChunkNbt(1, 0, c, layouts[5].layout));
    region.put(31, 31, fixture::ChunkNbt(31, 31, c, layouts[1].layout));
    const Bytes fixtureRegion = region.build();
    RegionSeed("region-fixture", fixtureRegion, fixtureRegion, fixtureRegion, {});

    fixture::Region damaged;
    Bytes compressed = fixture::ZlibCompress(nbt);
    damaged.put(0, 0, nbt);
    damaged.putRaw(1, 0, int32_t(compressed.size() + 4096), 2, compressed);
    damaged.putRaw(2, 0, int32_t(compressed.size() + 1), 1, compressed);
    damaged.entry(3, 0, 1u << 8 | 1);
    damaged.entry(4, 0, 0xFFFFFF01u);
    const Bytes damagedRegion = damaged.build();
    RegionSeed("region-damaged", damagedRegion, damagedRegion, damagedRegion, {});
}

void LevelSeeds()
{
    fixture::LevelInfo info;
    info.spawnX = 100;
    info.spawnZ = -200;
    info.posX = -0.7;
    info.seed = -1234567890123LL;
    Seed("level_dat", "level-plain", fixture::GzipCompress(fixture::LevelDatNbt(info)));
    Seed("nbt", "level-plain", fixture::LevelDatNbt(info));
    info.spawnYZX = true;
    Seed("level_dat", "level-yzx", fixture::GzipCompress(fixture::LevelDatNbt(info)));
    info.hasPlayer = false;
    Seed("level_dat", "level-no-player", fixture::GzipCompress(fixture::LevelDatNbt(info)));
    Seed("level_dat", "level-not-gzip", fixture::LevelDatNbt(info));
    info.registryBlocks = {{"minecraft:stone", 1}, {"somemod:ore", 300}, {"somemod:last", 4095}};
    info.registryItems = {{"somemod:ingot", 300}};
    info.fml = fixture::FmlLayout::Registries;
    Seed("level_dat", "level-fml-registries", fixture::GzipCompress(fixture::LevelDatNbt(info)));
    info.fml = fixture::FmlLayout::ItemData;
    Seed("level_dat", "level-fml-itemdata", fixture::GzipCompress(fixture::LevelDatNbt(info)));
}

// Player files: a root compound with Pos and a Dimension of each kind.
void PlayerSeeds()
{
    using fixture::Nbt;
    const Nbt pos = Nbt().DoubleList("Pos", {-12.5, 64, 3e6});
    const Nbt dimensions[] = {Nbt().Int("Dimension", -1),
                              Nbt().String("Dimension", "minecraft:the_end"),
                              Nbt().String("Dimension", "mymod:mining"), Nbt()};
    int i = 0;
    for (const Nbt &dimension : dimensions) {
        const Bytes nbt = Nbt().Compound("").raw(dimension.bytes()).raw(pos.bytes()).End().bytes();
        Seed("player_file", "player" + std::to_string(i++), fixture::GzipCompress(nbt));
    }
    constexpr uint8_t floatTag = 5; // a Pos of floats, which no player file holds
    const Bytes floats =
        Nbt().Compound("").List("Pos", floatTag, 3).f32(1).f32(2).f32(3).End().bytes();
    Seed("player_file", "player-pos-floats", fixture::GzipCompress(floats));
    Seed("player_file", "player-not-gzip", Nbt().Compound("").raw(pos.bytes()).End().bytes());
}

void SampleSeeds()
{
    const std::string dir = fixture::TempDir("gelvane-corpus");
    sample::SampleOptions options;
    options.size = 4;
    sample::SampleReport report;
    if (!sample::WriteSampleWorld(dir, options, &report)) {
        fprintf(stderr, "gelvane_fuzz_corpus: cannot write the sample world\n");
        exit(1);
    }
    Seed("level_dat", "level-sample", ReadAll(dir + "/level.dat"));
    Seed("draw_map", "region-sample", DrawInput(0, 0, 255, 2, ReadAll(dir + "/region/r.0.0.mca")));
    Seed("region_chunk", "region-sample", ReadAll(dir + "/region/r.0.0.mca"));
    Seed("region_chunk", "region-sample-nether", ReadAll(dir + "/DIM-1/region/r.0.0.mca"));
    std::error_code ec;
    fs::remove_all(dir, ec);
}

// Sets the value of the first TAG_Int called name in nbt, as the loader checks a chunk's
// xPos and zPos against the chunk it reads.
void SetInt(Bytes &nbt, const std::string &name, int32_t value)
{
    Bytes tag = {3, 0, uint8_t(name.size())};
    tag.insert(tag.end(), name.begin(), name.end());
    auto at = std::search(nbt.begin(), nbt.end(), tag.begin(), tag.end());
    if (nbt.end() - at < std::ptrdiff_t(tag.size() + 4))
        return;
    at += std::ptrdiff_t(tag.size());
    for (int shift = 24; shift >= 0; shift -= 8)
        *at++ = uint8_t(uint32_t(value) >> shift);
}

// Takes the first REAL_CHUNKS chunks of a region file: their NBT inflated, and a small
// region file that holds only them, in their own slots, moved to region (0, 0) where the
// region and draw targets read them, and for the draw target the first two, the third and
// the first alone.
void RealRegion(const fs::path &path, const std::string &name)
{
    const Bytes file = ReadAll(path);
    if (file.size() < 8192)
        return;
    fixture::Region small, pair, alone, last;
    SeedView at;
    int taken = 0;
    for (int slot = 0; slot < 1024 && taken < REAL_CHUNKS; slot++) {
        const uint8_t *e = file.data() + 4 * slot;
        const size_t first = size_t(e[0]) << 16 | size_t(e[1]) << 8 | e[2];
        if (first == 0 || first * 4096 + 5 > file.size())
            continue;
        const uint8_t *record = file.data() + first * 4096;
        const size_t length =
            size_t(record[0]) << 24 | size_t(record[1]) << 16 | size_t(record[2]) << 8 | record[3];
        if (length < 1 || first * 4096 + 4 + length > file.size() || record[4] != 2)
            continue;
        const Bytes compressed(record + 5, record + 4 + length);
        const Bytes nbt = Inflate(compressed.data(), compressed.size());
        if (nbt.empty())
            continue;
        ChunkSeed(name + "-chunk" + std::to_string(taken), nbt);
        Bytes moved = nbt;
        SetInt(moved, "xPos", slot & 31);
        SetInt(moved, "zPos", slot >> 5);
        small.put(slot & 31, slot >> 5, moved);
        (taken < 2 ? pair : last).put(slot & 31, slot >> 5, moved);
        const int x = (slot & 31) * 16 + 8, z = (slot >> 5) * 16 + 8;
        if (taken == 0) {
            alone.put(slot & 31, slot >> 5, moved);
            at = {x, z, x, z};
        } else if (taken == 1) {
            at.midX = (at.x + x) / 2;
            at.midZ = (at.z + z) / 2;
        }
        taken++;
    }
    if (taken > 0)
        RegionSeed(name, small.build(), pair.build(), alone.build(),
                   taken > 2 ? last.build() : Bytes{}, at);
}

void SchemeSeeds()
{
    // A record: id, a name of 256 UTF-16 units, 256 colour words; all little-endian.
    Bytes record(1540, 0);
    record[0] = 7;
    const std::string name = "Color Scheme";
    for (size_t i = 0; i < name.size(); i++)
        record[4 + 2 * i] = uint8_t(name[i]);
    for (int i = 0; i < 146; i++)
        for (int b = 0; b < 4; b++)
            record[516 + 4 * i + b] = uint8_t(i * 37 + b * 11);
    Bytes binary = {0};
    binary.insert(binary.end(), record.begin(), record.end());
    Seed("scheme_record", "record", binary);
    Bytes unterminated = binary;
    for (int i = 0; i < 256; i++)
        unterminated[5 + 2 * i] = 'A';
    Seed("scheme_record", "record-unterminated", unterminated);
    Seed("scheme_record", "record-short", Bytes(binary.begin(), binary.end() - 1));
    Seed("scheme_record", "counter", Bytes{1, 0xff, 0xff, 0xff, 0x7f});

    const char *const texts[] = {"#ff8000", "ABC", "#a1b2c3d4", "ff 00 00", "",
                                 "#",       "300", "256",       "  42abc",  "4294967296"};
    int i = 0;
    for (const char *text : texts) {
        Bytes b = {0x10, 0x20, 0x30, 0x40, 254 / 2 + 64}; // slot, then the unit limit 254
        for (const char *c = text; *c; c++) {
            b.push_back(uint8_t(*c));
            b.push_back(0);
        }
        Seed("scheme_fields", "text" + std::to_string(i++), b);
    }
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 2) {
        fprintf(stderr, "usage: gelvane_fuzz_corpus OUT [REGION_DIR...]\n");
        return 2;
    }
    out = argv[1];
    FixtureChunks();
    LevelSeeds();
    PlayerSeeds();
    SampleSeeds();
    SchemeSeeds();
    const int made = written;
    int real = 0;
    for (int i = 2; i < argc; i++) {
        std::error_code ec;
        for (auto it = fs::recursive_directory_iterator(argv[i], ec);
             !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
            if (it->path().extension() != ".mca")
                continue;
            // Named after its path below the folder, which tells apart files of one name.
            std::string name = fs::path(it->path())
                                   .replace_extension()
                                   .lexically_relative(argv[i])
                                   .generic_string();
            std::replace(name.begin(), name.end(), '/', '-');
            RealRegion(it->path(), "real-" + name);
            real++;
        }
    }
    printf("gelvane_fuzz_corpus: %d seeds made, %d more from %d real region files\n", made,
           written - made, real);
    return 0;
}
