// Builds world files in code: NBT of any shape (lying lengths and cut data included),
// gzip level.dat files, region files with chunks at chosen sectors or with damaged
// headers, and whole world folders. Tests and the sample-world maker use it instead of
// committed binary files.
#ifndef GELVANE_FIXTURE_H
#define GELVANE_FIXTURE_H

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace fixture
{

using Bytes = std::vector<uint8_t>;

// Appends NBT to a byte vector. The named helpers write a whole tag; the raw helpers
// (tag, u8, be16, ...) write any byte sequence, so a test can declare lengths and
// counts that do not match the data that follows.
class Nbt
{
  public:
    // Raw pieces: a type byte and a name, and big-endian numbers.
    Nbt &tag(uint8_t type, std::string_view name);
    Nbt &u8(uint8_t v);
    Nbt &be16(uint16_t v);
    Nbt &be32(int32_t v);
    Nbt &be64(int64_t v);
    Nbt &f32(float v);
    Nbt &f64(double v);
    Nbt &raw(const Bytes &bytes);
    Nbt &raw(std::string_view bytes);

    // Whole tags.
    Nbt &Byte(std::string_view name, int8_t v);
    Nbt &Short(std::string_view name, int16_t v);
    Nbt &Int(std::string_view name, int32_t v);
    Nbt &Long(std::string_view name, int64_t v);
    Nbt &Float(std::string_view name, float v);
    Nbt &Double(std::string_view name, double v);
    Nbt &ByteArray(std::string_view name, const Bytes &data);
    Nbt &String(std::string_view name, std::string_view s);
    Nbt &IntArray(std::string_view name, const std::vector<int32_t> &data);
    Nbt &DoubleList(std::string_view name, const std::vector<double> &values);

    // Containers: Compound writes the header, End the closing TAG_End. List writes only
    // the header (element type and count); the payloads follow with the raw helpers, or,
    // for compound elements, as named tags each closed with End.
    Nbt &Compound(std::string_view name);
    Nbt &End();
    Nbt &List(std::string_view name, uint8_t elementType, int32_t count);

    const Bytes &bytes() const { return out; }
    size_t size() const { return out.size(); }
    // The bytes written so far, cut to the first n.
    Bytes cut(size_t n) const { return Bytes(out.begin(), out.begin() + std::min(n, out.size())); }

  private:
    Bytes out;
};

// Compression as the game writes it.
Bytes ZlibCompress(const Bytes &data, int level = 6);
Bytes GzipCompress(const Bytes &data);
// The gzip stream of prefix, then zeros zero bytes, then suffix, made without holding the
// zeros, so that a file inflating to gigabytes takes a few megabytes; empty on failure.
Bytes GzipWithZeros(const Bytes &prefix, int64_t zeros, const Bytes &suffix);
// A gzip level.dat whose root holds a byte array of zeros zero bytes before Data, which
// holds SpawnX 1, SpawnY 2, SpawnZ 3, RandomSeed 4 and Player with Pos (5, 6, 7).
Bytes LevelDatAfterZeros(int32_t zeros);

// One chunk's content in the record layout the loader fills.
struct ChunkContent {
    Bytes blocks = Bytes(65536, 0);     // index y * 256 + z * 16 + x
    Bytes blockLight = Bytes(32768, 0); // nibble of block i in byte i / 2, low for even i
    Bytes data = Bytes(32768, 0);       // data values, laid out as blockLight
    Bytes biomes = Bytes(256, 1);       // index z * 16 + x; plains by default
    // The high 4 bits of 12-bit ids, laid out as blockLight and written as each section's
    // Add array; empty, and no Add written, until setId gives an id past 255.
    Bytes add;

    void set(int x, int y, int z, uint8_t id) { blocks[y * 256 + z * 16 + x] = id; }
    uint8_t at(int x, int y, int z) const { return blocks[y * 256 + z * 16 + x]; }
    // Sets a block id of 0 to 4095: its low byte in blocks, its high bits in add.
    void setId(int x, int y, int z, int id);
    // The 12-bit id of a block, add included.
    int idAt(int x, int y, int z) const;
    void light(int x, int y, int z, int level);
    void dataValue(int x, int y, int z, int value);
    void biome(int x, int z, uint8_t id) { biomes[z * 16 + x] = id; }
    // Fills the column (x, z) from y0 to y1 inclusive with id.
    void column(int x, int z, int y0, int y1, uint8_t id);
    // Fills every column from y0 to y1 inclusive with id.
    void layer(int y0, int y1, uint8_t id);
};

// How ChunkNbt lays out a chunk. The defaults give the layout of the game of that era:
// Level holding xPos, zPos, LastUpdate, Biomes, then Sections, each section with
// Y, Blocks, Data, SkyLight and BlockLight, present only where it holds a block.
struct ChunkLayout {
    bool sectionsBeforeBiomes = false; // as most chunks of 1.8 and later store them
    bool yLast = false;                // put Y after the arrays inside each section
    bool emptyListOfEnd = false;       // write an empty Sections list with element type 0
    bool allSections = false;          // write all 16 sections even when empty
    int biomeLength = 256;             // length declared and written for Biomes
    bool extraTags = true;             // Entities, TileEntities, HeightMap and the like
    uint32_t orderSeed = 0;            // when not 0, Level and section members are shuffled by it
    bool addEverywhere = false;        // write Add in every section, zeros where no id passes 255
    int addLength = 2048;              // length declared and written for Add
};

Bytes ChunkNbt(int cx, int cz, const ChunkContent &chunk, const ChunkLayout &layout = {});

// A region file being put together: 1024 location entries, then chunks in sectors.
class Region
{
  public:
    // Compresses nbt with zlib and stores it as chunk slot (x & 31, z & 31), compression
    // byte 2, at the next free sector, or at `sector` when it is not 0.
    Region &put(int cx, int cz, const Bytes &nbt, int sector = 0);
    // Stores a chunk record as given: the 4-byte length, scheme byte and data are taken
    // from the arguments, so they may lie.
    Region &putRaw(int cx, int cz, int32_t length, uint8_t scheme, const Bytes &payload,
                   int sector = 0, int sectorCount = 0);
    // Overwrites a location entry with any 4 bytes (first sector << 8 | count).
    Region &entry(int cx, int cz, uint32_t value);
    // Sets the time stamp of a chunk slot, as the game does when it writes the chunk.
    Region &stamp(int cx, int cz, uint32_t seconds);

    Bytes build() const;

  private:
    std::map<int, Bytes> sectors; // first sector -> bytes starting there
    uint32_t entries[1024] = {};
    uint32_t stamps[1024] = {};
    int nextSector = 2;
};

// Writes bytes to path, creating the parent folders; false on failure.
bool WriteFile(const std::string &path, const Bytes &bytes);
// Makes a folder and its parents.
bool MakeDirs(const std::string &path);

// One entry of a mod loader's registry: a name and the id the world's chunks store for it.
struct RegistryEntry {
    std::string name;
    int32_t id;
};

// Where level.dat keeps the mod loader's registry, if anywhere.
enum class FmlLayout {
    None,
    Registries, // FML/Registries/minecraft:blocks/ids and minecraft:items/ids, as 1.12 keeps it
    ItemData,   // FML/ItemData, block names marked \u0001 and item names \u0002, as 1.7.10 keeps it
};

// level.dat content.
struct LevelInfo {
    int32_t spawnX = 0, spawnY = 64, spawnZ = 0;
    bool hasPlayer = true;
    int32_t playerSpawnX = 0, playerSpawnY = 64, playerSpawnZ = 0;
    double posX = 0.5, posY = 65.0, posZ = 0.5;
    int64_t seed = 0;
    std::string levelName = "Fixture";
    bool spawnYZX = false; // store SpawnY, SpawnZ, SpawnX, as 1.7 and later do
    FmlLayout fml = FmlLayout::None;
    std::vector<RegistryEntry> registryBlocks; // the names given, without the 1.7.10 mark
    std::vector<RegistryEntry> registryItems;
};

// The root's FML compound, named, for info's registry; empty for FmlLayout::None.
Bytes FmlNbt(const LevelInfo &info);
Bytes LevelDatNbt(const LevelInfo &info);

// A world folder: level.dat and the chunks of each dimension ("" for the overworld,
// "DIM-1" or "DIM1"), written as region files.
class World
{
  public:
    explicit World(std::string dir) : root(std::move(dir)) {}
    ChunkContent &chunk(int cx, int cz, const std::string &dimension = "");
    void layout(int cx, int cz, const ChunkLayout &l, const std::string &dimension = "");
    LevelInfo level;
    bool write() const;
    const std::string &path() const { return root; }

  private:
    using Key = std::pair<std::string, std::pair<int, int>>;
    std::string root;
    std::map<Key, ChunkContent> chunks;
    std::map<Key, ChunkLayout> layouts;
};

// A fresh, empty temporary folder under the system's temporary directory.
std::string TempDir(const std::string &prefix);

} // namespace fixture

#endif
