/*
 * Builds game worlds in memory, byte by byte, and writes them to disk. World::write gzips the
 * level data from LevelDatNbt, turns each chunk into NBT with ChunkNbt, and lets a Region per 32 x
 * 32 chunks compress and place the results in 4096-byte sectors. Nbt only appends, so the order of
 * calls is the order of the bytes, and callers must close their compounds and supply the elements
 * that a list announces. Layout options change the order and shape of what is written, and some
 * raw calls accept lengths that do not match the data. TempDir provides folders that are removed
 * again at exit.
 */
#include "fixture.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <zlib.h>

#if defined(_WIN32)
#include <process.h>
#else
#include <unistd.h>
#endif

namespace fixture
{

// Type 0 ends a compound and has no name, so nothing follows its byte. Other types are followed by
// a 16-bit name length, which limits a name to 65535 bytes.
Nbt &Nbt::tag(uint8_t type, std::string_view name)
{
    out.push_back(type);
    if (type != 0) {
        be16(uint16_t(name.size()));
        out.insert(out.end(), name.begin(), name.end());
    }
    return *this;
}

Nbt &Nbt::u8(uint8_t v)
{
    out.push_back(v);
    return *this;
}

Nbt &Nbt::be16(uint16_t v)
{
    out.push_back(uint8_t(v >> 8));
    out.push_back(uint8_t(v));
    return *this;
}

// Goes through uint32_t so that the shifts work on the two's complement bits: -2 is written as FF
// FF FF FE.
Nbt &Nbt::be32(int32_t v)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(uint8_t(uint32_t(v) >> shift));
    return *this;
}

Nbt &Nbt::be64(int64_t v)
{
    for (int shift = 56; shift >= 0; shift -= 8)
        out.push_back(uint8_t(uint64_t(v) >> shift));
    return *this;
}

// Copies the bit pattern rather than converting the value, so 1.0f is written as 3F 80 00 00.
Nbt &Nbt::f32(float v)
{
    uint32_t bits;
    std::memcpy(&bits, &v, 4);
    return be32(int32_t(bits));
}

Nbt &Nbt::f64(double v)
{
    uint64_t bits;
    std::memcpy(&bits, &v, 8);
    return be64(int64_t(bits));
}

Nbt &Nbt::raw(const Bytes &bytes)
{
    out.insert(out.end(), bytes.begin(), bytes.end());
    return *this;
}

Nbt &Nbt::raw(std::string_view bytes)
{
    out.insert(out.end(), bytes.begin(), bytes.end());
    return *this;
}

Nbt &Nbt::Byte(std::string_view name, int8_t v)
{
    return tag(1, name).u8(uint8_t(v));
}
Nbt &Nbt::Short(std::string_view name, int16_t v)
{
    return tag(2, name).be16(uint16_t(v));
}
Nbt &Nbt::Int(std::string_view name, int32_t v)
{
    return tag(3, name).be32(v);
}
Nbt &Nbt::Long(std::string_view name, int64_t v)
{
    return tag(4, name).be64(v);
}
Nbt &Nbt::Float(std::string_view name, float v)
{
    return tag(5, name).f32(v);
}
Nbt &Nbt::Double(std::string_view name, double v)
{
    return tag(6, name).f64(v);
}

Nbt &Nbt::ByteArray(std::string_view name, const Bytes &data)
{
    return tag(7, name).be32(int32_t(data.size())).raw(data);
}

Nbt &Nbt::String(std::string_view name, std::string_view s)
{
    return tag(8, name).be16(uint16_t(s.size())).raw(s);
}

Nbt &Nbt::IntArray(std::string_view name, const std::vector<int32_t> &data)
{
    tag(11, name).be32(int32_t(data.size()));
    for (int32_t v : data)
        be32(v);
    return *this;
}

// The elements follow the list header as bare values, with neither type byte nor name of their
// own.
Nbt &Nbt::DoubleList(std::string_view name, const std::vector<double> &values)
{
    List(name, 6, int32_t(values.size()));
    for (double v : values)
        f64(v);
    return *this;
}

Nbt &Nbt::Compound(std::string_view name)
{
    return tag(10, name);
}
Nbt &Nbt::End()
{
    return u8(0);
}

// Writes only the header. The caller must append exactly count elements; a compound element starts
// directly with its members and needs its own End, while the list itself has none.
Nbt &Nbt::List(std::string_view name, uint8_t elementType, int32_t count)
{
    return tag(9, name).u8(elementType).be32(count);
}

Bytes ZlibCompress(const Bytes &data, int level)
{
    // On the way in, size is the room in the buffer, taken from zlib's worst case; compress2
    // changes it to the length really used.
    uLongf size = compressBound(uLong(data.size()));
    Bytes out(size);
    if (compress2(out.data(), &size, data.data(), uLong(data.size()), level) != Z_OK)
        return {};
    out.resize(size);
    return out;
}

Bytes GzipCompress(const Bytes &data)
{
    z_stream s{};
    // Adding 16 to the window bits makes zlib write a gzip header and trailer instead of its own.
    if (deflateInit2(&s, 6, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return {};
    Bytes out(deflateBound(&s, uLong(data.size())) + 64);
    s.next_in = const_cast<Bytef *>(data.data());
    s.avail_in = uInt(data.size());
    s.next_out = out.data();
    s.avail_out = uInt(out.size());
    // A single call is enough because the buffer was sized by deflateBound. A result other than
    // Z_STREAM_END means the stream is not complete, and an empty result is returned.
    int rc = deflate(&s, Z_FINISH);
    out.resize(s.total_out);
    deflateEnd(&s);
    return rc == Z_STREAM_END ? out : Bytes{};
}

namespace
{

// Deflates data into out with flush, taking all the output the call makes.
bool DeflateInto(z_stream &s, const uint8_t *data, size_t size, int flush, Bytes &out)
{
    s.next_in = const_cast<Bytef *>(data);
    s.avail_in = uInt(size);
    uint8_t piece[65536];
    int rc;
    do {
        s.next_out = piece;
        s.avail_out = sizeof piece;
        rc = deflate(&s, flush);
        if (rc == Z_STREAM_ERROR)
            return false;
        out.insert(out.end(), piece, piece + (sizeof piece - s.avail_out));
    } while (s.avail_out == 0 || (flush == Z_FINISH && rc != Z_STREAM_END));
    return s.avail_in == 0;
}

void AppendLittle32(Bytes &out, uint32_t v)
{
    for (int i = 0; i < 4; i++)
        out.push_back(uint8_t(v >> (8 * i)));
}

} // namespace

Bytes GzipWithZeros(const Bytes &prefix, int64_t zeros, const Bytes &suffix)
{
    // A full flush empties deflate's window, so every block of zeros that follows one is
    // deflated from the same state into the same bytes: two are made and compared, the
    // rest are copies. The trailer's CRC-32 is combined block by block.
    constexpr size_t BLOCK = 1 << 20;
    const Bytes block(BLOCK, 0);
    z_stream s{};
    // Negative window bits give raw deflate data without a wrapper, since the header before it and
    // the trailer after it are written by hand here.
    if (deflateInit2(&s, 6, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return {};
    Bytes out = {0x1f, 0x8b, 8, 0, 0, 0, 0, 0, 0, 0xff};
    bool ok = DeflateInto(s, prefix.data(), prefix.size(), Z_FULL_FLUSH, out);
    uLong crc = crc32(crc32(0, nullptr, 0), prefix.data(), uInt(prefix.size()));
    const uLong blockCrc = crc32(crc32(0, nullptr, 0), block.data(), uInt(BLOCK));
    // Copying pays only from two whole blocks on; fewer zeros all go into the tail. For 3500000
    // zeros there are 3 blocks of 1048576, and 354272 zeros remain for the tail.
    const int64_t blocks = zeros / int64_t(BLOCK) >= 2 ? zeros / int64_t(BLOCK) : 0;
    Bytes first, second;
    if (blocks > 0) {
        // The second block is never written out. It proves that the bytes repeat, and it leaves
        // the stream in the flushed state from which the tail is then deflated.
        ok = ok && DeflateInto(s, block.data(), BLOCK, Z_FULL_FLUSH, first) &&
             DeflateInto(s, block.data(), BLOCK, Z_FULL_FLUSH, second) && first == second;
        for (int64_t i = 0; ok && i < blocks; i++) {
            out.insert(out.end(), first.begin(), first.end());
            // Combining needs only the two checksums and the length of the second part, so the
            // zeros are not run through crc32 again for each copy.
            crc = crc32_combine(crc, blockCrc, z_off_t(BLOCK));
        }
        zeros -= blocks * int64_t(BLOCK);
    }
    Bytes tail(size_t(zeros), 0);
    tail.insert(tail.end(), suffix.begin(), suffix.end());
    ok = ok && DeflateInto(s, tail.data(), tail.size(), Z_FINISH, out);
    crc = crc32(crc, tail.data(), uInt(tail.size()));
    const uint64_t total = uint64_t(prefix.size()) + uint64_t(blocks) * BLOCK + tail.size();
    deflateEnd(&s);
    if (!ok)
        return {};
    AppendLittle32(out, uint32_t(crc));
    // The trailer holds the uncompressed length modulo 2^32, which the cast provides for larger
    // totals.
    AppendLittle32(out, uint32_t(total));
    return out;
}

// Sets the nibble of block (x, y, z) in an array of one nibble per block.
static void SetNibble(Bytes &nibbles, int x, int y, int z, int value)
{
    // Blocks are numbered by x, then z, then y, two to a byte with the even one in the low half.
    // Block (3, 2, 1) is number 2 * 256 + 16 + 3 = 531, the high half of byte 265.
    int i = y * 256 + z * 16 + x;
    uint8_t &b = nibbles[i / 2];
    if (i % 2 == 0)
        b = uint8_t((b & 0xF0) | (value & 15));
    else
        b = uint8_t((b & 0x0F) | (value & 15) << 4);
}

void ChunkContent::light(int x, int y, int z, int level)
{
    SetNibble(blockLight, x, y, z, level);
}

void ChunkContent::dataValue(int x, int y, int z, int value)
{
    SetNibble(data, x, y, z, value);
}

// Splits an id into its low byte, kept with the blocks, and four high bits, kept in add. Id 300
// becomes 44 and 1.
void ChunkContent::setId(int x, int y, int z, int id)
{
    set(x, y, z, uint8_t(id));
    // While no id has needed high bits, the array stays empty. Once it exists, a small id must be
    // written too, or the high bits of an earlier id at this place would remain.
    if (add.empty() && id >> 8 == 0)
        return;
    if (add.empty())
        add.assign(32768, 0);
    SetNibble(add, x, y, z, id >> 8);
}

// Puts together the two parts that setId stores: high bits 1 and low byte 44 give 1 << 8 | 44 =
// 300. Without an add array the high bits are 0.
int ChunkContent::idAt(int x, int y, int z) const
{
    const int i = y * 256 + z * 16 + x;
    const int high = add.empty() ? 0 : add[size_t(i / 2)] >> (i % 2 * 4) & 15;
    return high << 8 | blocks[size_t(i)];
}

// Both ends are included, and nothing is set when y0 is above y1.
void ChunkContent::column(int x, int z, int y0, int y1, uint8_t id)
{
    for (int y = y0; y <= y1; y++)
        set(x, y, z, id);
}

void ChunkContent::layer(int y0, int y1, uint8_t id)
{
    for (int z = 0; z < 16; z++)
        for (int x = 0; x < 16; x++)
            column(x, z, y0, y1, id);
}

namespace
{

using Member = std::function<void(Nbt &)>;

// Writes the members in the given order, or shuffled when seed is not 0, as the game's
// hash-ordered compounds come out differently from chunk to chunk.
void WriteMembers(Nbt &n, std::vector<Member> members, uint32_t seed)
{
    if (seed != 0) {
        std::mt19937 rng(seed);
        std::shuffle(members.begin(), members.end(), rng);
    }
    for (auto &m : members)
        m(n);
}

// Whether section s holds an id past 255, whose high bits an Add array carries.
bool SectionHoldsAdd(const ChunkContent &c, int s)
{
    if (c.add.empty())
        return false;
    // A section is 4096 blocks, so half a byte each makes 2048 bytes: section 3 covers bytes 6144
    // to 8191.
    for (int i = s * 2048; i < (s + 1) * 2048; i++)
        if (c.add[size_t(i)] != 0)
            return true;
    return false;
}

// Light counts as content, so a section of nothing but air is still held when a block in it is
// lit. Data values alone do not count.
bool SectionHoldsBlocks(const ChunkContent &c, int s)
{
    for (int i = s * 4096; i < (s + 1) * 4096; i++)
        if (c.blocks[i] != 0 || c.blockLight[i / 2] != 0)
            return true;
    return SectionHoldsAdd(c, s);
}

} // namespace

// Collects the members of the chunk as functions first and runs them last, so that one list can be
// reordered or shuffled before a byte is written. The functions refer to local variables, so they
// must run before this call returns.
Bytes ChunkNbt(int cx, int cz, const ChunkContent &chunk, const ChunkLayout &layout)
{
    Nbt n;
    n.Compound("");
    n.Compound("Level");

    std::vector<int> present;
    for (int s = 0; s < 16; s++)
        if (layout.allSections || SectionHoldsBlocks(chunk, s))
            present.push_back(s);

    Member biomes = [&](Nbt &w) {
        Bytes data(chunk.biomes);
        // The array is cut or padded with zeros to the length the layout announces. A negative
        // length is written as it stands, with no bytes after it.
        data.resize(size_t(std::max(layout.biomeLength, 0)), 0);
        w.tag(7, "Biomes").be32(layout.biomeLength).raw(data);
    };
    Member sections = [&](Nbt &w) {
        if (present.empty()) {
            // A list without elements may carry type 0 or the compound type; the layout chooses
            // which one a reader gets to see.
            w.List("Sections", layout.emptyListOfEnd ? 0 : 10, 0);
            return;
        }
        w.List("Sections", 10, int32_t(present.size()));
        for (int s : present) {
            Bytes blocks(chunk.blocks.begin() + s * 4096, chunk.blocks.begin() + (s + 1) * 4096);
            Bytes light(chunk.blockLight.begin() + s * 2048,
                        chunk.blockLight.begin() + (s + 1) * 2048);
            Bytes data(chunk.data.begin() + s * 2048, chunk.data.begin() + (s + 1) * 2048);
            // These functions refer to the arrays of this turn of the loop, so WriteMembers has to
            // run before the turn ends.
            std::vector<Member> members = {
                [&](Nbt &v) { v.ByteArray("Blocks", blocks); },
                [&](Nbt &v) { v.ByteArray("Data", data); },
                [&](Nbt &v) { v.ByteArray("SkyLight", Bytes(2048, 0xFF)); },
                [&](Nbt &v) { v.ByteArray("BlockLight", light); },
            };
            Bytes add(2048, 0);
            if (!chunk.add.empty())
                add.assign(chunk.add.begin() + s * 2048, chunk.add.begin() + (s + 1) * 2048);
            // Add follows the layout's length in the same way as the biomes: shorter cuts it,
            // longer pads it with zeros.
            add.resize(size_t(std::max(layout.addLength, 0)), 0);
            // Add goes in behind Blocks. This has to happen before Y is placed, since the position
            // counts from the front of the list without Y.
            if (layout.addEverywhere || SectionHoldsAdd(chunk, s))
                members.insert(members.begin() + 1,
                               [&](Nbt &v) { v.tag(7, "Add").be32(layout.addLength).raw(add); });
            Member y = [&](Nbt &v) { v.Byte("Y", int8_t(s)); };
            if (layout.yLast)
                members.push_back(y);
            else
                members.insert(members.begin(), y);
            // Each section gets a seed of its own so that the orders differ: with orderSeed 7,
            // section 3 uses 10. A seed of 0 must stay 0, which keeps the given order.
            WriteMembers(w, members, layout.orderSeed ? layout.orderSeed + uint32_t(s) : 0);
            w.End();
        }
    };

    std::vector<Member> members;
    members.push_back([&](Nbt &w) { w.Int("xPos", cx); });
    members.push_back([&](Nbt &w) { w.Int("zPos", cz); });
    members.push_back([&](Nbt &w) { w.Long("LastUpdate", 1000); });
    if (layout.extraTags) {
        members.push_back([&](Nbt &w) { w.Byte("TerrainPopulated", 1); });
        members.push_back([&](Nbt &w) { w.Long("InhabitedTime", 0); });
        members.push_back([&](Nbt &w) { w.IntArray("HeightMap", std::vector<int32_t>(256, 64)); });
        members.push_back([&](Nbt &w) { w.List("Entities", 10, 0); });
        members.push_back([&](Nbt &w) { w.List("TileEntities", 10, 0); });
    }
    if (layout.sectionsBeforeBiomes) {
        members.push_back(sections);
        members.push_back(biomes);
    } else {
        members.push_back(biomes);
        members.push_back(sections);
    }
    WriteMembers(n, members, layout.orderSeed);
    n.End(); // Level
    n.End(); // root
    return n.bytes();
}

// The length field counts the scheme byte as well as the payload, hence the 1. Scheme 2 stands for
// zlib.
Region &Region::put(int cx, int cz, const Bytes &nbt, int sector)
{
    Bytes payload = ZlibCompress(nbt);
    return putRaw(cx, cz, int32_t(payload.size() + 1), 2, payload, sector);
}

// Stores a record with the length and scheme exactly as given, without comparing them with the
// payload, so a caller can write a record whose header disagrees with its data. Sector 0 asks for
// the next free place.
Region &Region::putRaw(int cx, int cz, int32_t length, uint8_t scheme, const Bytes &payload,
                       int sector, int sectorCount)
{
    Bytes record;
    for (int shift = 24; shift >= 0; shift -= 8)
        record.push_back(uint8_t(uint32_t(length) >> shift));
    record.push_back(scheme);
    record.insert(record.end(), payload.begin(), payload.end());
    // Rounds up to whole sectors, with five bytes of length and scheme in front: a payload of 4091
    // bytes fills one sector, and 4092 bytes need two.
    int count = int((record.size() + 4095) / 4096);
    if (sector == 0) {
        sector = nextSector;
        nextSector += count;
    } else {
        // A chosen sector may lie beyond the end, so the next free place moves past it; it never
        // moves back.
        nextSector = std::max(nextSector, sector + count);
    }
    record.resize(size_t(count) * 4096, 0);
    sectors[sector] = record;
    // The entry holds the sector in its upper 24 bits and the count in the lowest 8: sector 2 with
    // one sector gives 513. A nonzero sectorCount replaces the count only in this entry, not in
    // the size of the stored record.
    entry(cx, cz, uint32_t(sector) << 8 | (uint32_t(sectorCount ? sectorCount : count) & 0xFF));
    return *this;
}

Region &Region::entry(int cx, int cz, uint32_t value)
{
    // The mask maps world coordinates to places within the region, negative ones too: 33 becomes 1
    // and -1 becomes 31.
    entries[(cz & 31) * 32 + (cx & 31)] = value;
    return *this;
}

Region &Region::stamp(int cx, int cz, uint32_t seconds)
{
    stamps[(cz & 31) * 32 + (cx & 31)] = seconds;
    return *this;
}

Bytes Region::build() const
{
    // The first 4096 bytes hold the 1024 entries and the next 4096 the time stamps, both
    // big-endian.
    Bytes out(8192, 0);
    for (int i = 0; i < 1024; i++) {
        for (int b = 0; b < 4; b++) {
            out[size_t(i) * 4 + size_t(b)] = uint8_t(entries[i] >> (24 - 8 * b));
            out[4096 + size_t(i) * 4 + size_t(b)] = uint8_t(stamps[i] >> (24 - 8 * b));
        }
    }
    for (const auto &[sector, bytes] : sectors) {
        size_t at = size_t(sector) * 4096;
        // The file grows only as far as its records reach, and sectors that no record covers stay
        // zero.
        if (out.size() < at + bytes.size())
            out.resize(at + bytes.size(), 0);
        std::copy(bytes.begin(), bytes.end(), out.begin() + long(at));
    }
    return out;
}

bool MakeDirs(const std::string &path)
{
    std::error_code ec;
    std::filesystem::create_directories(path, ec);
    return !ec;
}

bool WriteFile(const std::string &path, const Bytes &bytes)
{
    std::filesystem::path p(path);
    // A bare file name has no parent folder to make.
    if (p.has_parent_path() && !MakeDirs(p.parent_path().string()))
        return false;
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char *>(bytes.data()), std::streamsize(bytes.size()));
    return bool(f);
}

Bytes LevelDatAfterZeros(int32_t zeros)
{
    // The first part opens the root and announces a byte array of the given length, GzipWithZeros
    // supplies its content, and the last part goes on right behind it. The three End calls close
    // Player, Data and the root, which was opened in the first part.
    return GzipWithZeros(Nbt().Compound("").tag(7, "pad").be32(zeros).bytes(), zeros,
                         Nbt()
                             .Compound("Data")
                             .Int("SpawnX", 1)
                             .Int("SpawnY", 2)
                             .Int("SpawnZ", 3)
                             .Long("RandomSeed", 4)
                             .Compound("Player")
                             .DoubleList("Pos", {5, 6, 7})
                             .End()
                             .End()
                             .End()
                             .bytes());
}

namespace
{

// Writes a registry list of compounds {K: name, V: id}.
void RegistryList(Nbt &n, std::string_view listName, const std::vector<RegistryEntry> &entries)
{
    n.List(listName, 10, int32_t(entries.size()));
    // Each entry begins without a tag because it is a list element, but it still needs End to
    // close it.
    for (const RegistryEntry &e : entries)
        n.String("K", e.name).Int("V", e.id).End();
}

// A 1.12 registry of one kind: the ids between the other lists the loader writes.
void RegistryOfKind(Nbt &n, std::string_view kind, const std::vector<RegistryEntry> &entries)
{
    n.Compound(kind);
    n.List("aliases", 10, 0);
    RegistryList(n, "ids", entries);
    n.List("dummied", 8, 0);
    n.End();
}

} // namespace

// Gives a named compound meant to be placed inside the root, not a document of its own. Without a
// layout it is empty, so appending it to the level data adds nothing.
Bytes FmlNbt(const LevelInfo &info)
{
    if (info.fml == FmlLayout::None)
        return {};
    Nbt n;
    n.Compound("FML");
    n.List("ModList", 10, 1).String("ModId", "fixturemod").String("ModVersion", "1.0").End();
    if (info.fml == FmlLayout::Registries) {
        n.Compound("Registries");
        RegistryOfKind(n, "minecraft:items", info.registryItems);
        RegistryOfKind(n, "minecraft:blocks", info.registryBlocks);
        n.End();
    } else {
        // The older layout puts blocks and items into one list, told apart by a leading byte in
        // the name: 1 for a block, 2 for an item.
        std::vector<RegistryEntry> all;
        for (const RegistryEntry &e : info.registryBlocks)
            all.push_back({"\x01" + e.name, e.id});
        for (const RegistryEntry &e : info.registryItems)
            all.push_back({"\x02" + e.name, e.id});
        RegistryList(n, "ItemData", all);
    }
    n.End();
    return n.bytes();
}

Bytes LevelDatNbt(const LevelInfo &info)
{
    Nbt n;
    n.Compound("");
    n.Compound("Data");
    n.Int("version", 19133);
    n.String("LevelName", info.levelName);
    n.Long("RandomSeed", info.seed);
    // The same three values are written in another order, here and in Player, so a reader cannot
    // rely on SpawnX coming first.
    if (info.spawnYZX)
        n.Int("SpawnY", info.spawnY).Int("SpawnZ", info.spawnZ).Int("SpawnX", info.spawnX);
    else
        n.Int("SpawnX", info.spawnX).Int("SpawnY", info.spawnY).Int("SpawnZ", info.spawnZ);
    n.Long("Time", 24000);
    if (info.hasPlayer) {
        n.Compound("Player");
        n.DoubleList("Motion", {0.0, 0.0, 0.0});
        n.Short("Health", 20);
        if (info.spawnYZX)
            n.Int("SpawnY", info.playerSpawnY)
                .Int("SpawnZ", info.playerSpawnZ)
                .Int("SpawnX", info.playerSpawnX);
        else
            n.Int("SpawnX", info.playerSpawnX)
                .Int("SpawnY", info.playerSpawnY)
                .Int("SpawnZ", info.playerSpawnZ);
        n.DoubleList("Pos", {info.posX, info.posY, info.posZ});
        n.List("Inventory", 10, 0);
        n.End();
    }
    n.End(); // Data
    // FML has to come after the End of Data and before that of the root to stand beside Data.
    n.raw(FmlNbt(info));
    n.End(); // root
    return n.bytes();
}

// Asking for a chunk creates it, and write saves every chunk created this way, even if it was
// never filled.
ChunkContent &World::chunk(int cx, int cz, const std::string &dimension)
{
    return chunks[{dimension, {cx, cz}}];
}

// Keeps only how a chunk is written. A layout for coordinates that were never passed to chunk has
// no effect, since write goes through the chunks.
void World::layout(int cx, int cz, const ChunkLayout &l, const std::string &dimension)
{
    layouts[{dimension, {cx, cz}}] = l;
}

bool World::write() const
{
    if (!MakeDirs(root) || !WriteFile(root + "/level.dat", GzipCompress(LevelDatNbt(level))))
        return false;
    std::map<std::pair<std::string, std::pair<int, int>>, Region> regions;
    for (const auto &[key, content] : chunks) {
        auto [cx, cz] = key.second;
        auto l = layouts.find(key);
        Bytes nbt = ChunkNbt(cx, cz, content, l == layouts.end() ? ChunkLayout{} : l->second);
        // The shift rounds down, so chunks -32 to -1 fall in region -1 and chunk 33 in region 1.
        // Chunks of one region gather in one Region, which is written after all of them are
        // placed.
        regions[{key.first, {cx >> 5, cz >> 5}}].put(cx, cz, nbt);
    }
    for (const auto &[key, region] : regions) {
        std::string dir = key.first.empty() ? root : root + "/" + key.first;
        std::string path = dir + "/region/r." + std::to_string(key.second.first) + "." +
                           std::to_string(key.second.second) + ".mca";
        if (!WriteFile(path, region.build()))
            return false;
    }
    return true;
}

namespace
{

// The folders TempDir made, removed when the process that made them exits; a forked child
// leaves its parent's folders alone.
struct TempDirs {
    std::vector<std::filesystem::path> paths;
    int owner = int(getpid());
    ~TempDirs()
    {
        // A forked child inherits a copy of this list, and its exit would otherwise remove folders
        // that the parent still uses.
        if (int(getpid()) != owner)
            return;
        for (const auto &p : paths) {
            // An error code keeps a failed removal from throwing out of the destructor, and the
            // remaining folders still get their turn.
            std::error_code ec;
            std::filesystem::remove_all(p, ec);
        }
    }
};

} // namespace

std::string TempDir(const std::string &prefix)
{
    // Being static, the list lives until the process exits, and its destructor then removes the
    // folders.
    static TempDirs made;
    static int counter = 0;
    std::filesystem::path base = std::filesystem::temp_directory_path();
    std::random_device rd;
    for (;;) {
        std::filesystem::path p =
            base / (prefix + "-" + std::to_string(rd()) + "-" + std::to_string(counter++));
        std::error_code ec;
        // True only when this call made the folder. A name that already exists gives false, and
        // the next turn tries a new random number and counter.
        if (std::filesystem::create_directory(p, ec)) {
            made.paths.push_back(p);
            return p.string();
        }
    }
}

} // namespace fixture
