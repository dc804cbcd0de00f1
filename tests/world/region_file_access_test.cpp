// Region files as Windows shares and seeks them: a chunk loads while another program
// holds its file open for reading and writing, a chunk stored past 4 GiB into its file
// loads as well, and so does a world in a folder whose name the code page cannot spell.
#include "caller_load.h"
#include "library_state.h"
#include "world/region.h"
#include "world/region_table.h"

#include "gelvane.h"
#include "world/chunk_cache.h"

#include "fixture.h"

#include <gtest/gtest.h>

#include <windows.h>
#include <winioctl.h>

#include <filesystem>
#include <string>

namespace
{

using fixture::Bytes;

// A chunk with stone in the column (3, 4) at height 10 and nothing else.
Bytes StoneChunkNbt(int32_t x, int32_t z)
{
    fixture::ChunkContent c;
    c.set(3, 10, 4, 1);
    return fixture::ChunkNbt(x, z, c);
}

// Whether chunk (0, 0) of dir loads with the stone of StoneChunkNbt.
bool LoadsStone(const std::string &dir)
{
    ChunkData *chunk = LoadOnCaller(dir.c_str(), 0, 0);
    const bool stone = chunk && ChunkBlock(chunk, 10 * 256 + 4 * 16 + 3) == 1;
    DiscardChunk(chunk);
    ClearRegions(); // the held file would keep the folder from being removed
    return stone;
}

std::string RegionPath(const std::string &dir)
{
    return dir + "/region/r.0.0.mca";
}

TEST(RegionFileAccess, LoadsWhileAnotherProgramHoldsTheFileForWriting)
{
    const std::string dir = fixture::TempDir("gelvane-share");
    fixture::Region region;
    region.put(0, 0, StoneChunkNbt(0, 0));
    ASSERT_TRUE(fixture::WriteFile(RegionPath(dir), region.build()));

    // The game keeps its region files open for reading and writing while it runs.
    HANDLE writer = CreateFileA(RegionPath(dir).c_str(), GENERIC_READ | GENERIC_WRITE,
                                FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(writer, INVALID_HANDLE_VALUE);
    EXPECT_TRUE(LoadsStone(dir));
    CloseHandle(writer);
    std::filesystem::remove_all(dir);
}

// Writes bytes at offset of file; false when the move or the write failed.
bool WriteAt(HANDLE file, int64_t offset, const Bytes &bytes)
{
    LARGE_INTEGER at;
    at.QuadPart = offset;
    DWORD written = 0;
    return SetFilePointerEx(file, at, nullptr, FILE_BEGIN) &&
           WriteFile(file, bytes.data(), DWORD(bytes.size()), &written, nullptr) &&
           written == bytes.size();
}

TEST(RegionFileAccess, LoadsAChunkStoredPast4GiB)
{
    // Sector 0x100002 starts 8 KiB past 4 GiB; the file is sparse, so the gap takes no room.
    constexpr uint32_t SECTOR = 0x100002;
    const std::string dir = fixture::TempDir("gelvane-far");
    ASSERT_TRUE(fixture::MakeDirs(dir + "/region"));
    HANDLE file = CreateFileA(RegionPath(dir).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                              CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    DWORD returned = 0;
    DeviceIoControl(file, FSCTL_SET_SPARSE, nullptr, 0, nullptr, 0, &returned, nullptr);

    Bytes header(8192, 0);
    header[0] = uint8_t(SECTOR >> 16);
    header[1] = uint8_t(SECTOR >> 8);
    header[2] = uint8_t(SECTOR);
    header[3] = 1;
    const Bytes data = fixture::ZlibCompress(StoneChunkNbt(0, 0));
    ASSERT_LT(data.size() + 5, size_t(REGION_SECTOR_SIZE));
    const uint32_t length = uint32_t(data.size() + 1);
    Bytes record = {uint8_t(length >> 24), uint8_t(length >> 16), uint8_t(length >> 8),
                    uint8_t(length), 2};
    record.insert(record.end(), data.begin(), data.end());
    record.resize(REGION_SECTOR_SIZE, 0);
    const bool written =
        WriteAt(file, 0, header) && WriteAt(file, int64_t(SECTOR) * REGION_SECTOR_SIZE, record);
    CloseHandle(file);
    ASSERT_TRUE(written);

    EXPECT_TRUE(LoadsStone(dir));
    std::filesystem::remove_all(dir);
}

// The library takes paths in UTF-8, as the viewer passes them; a folder whose name the
// system's code page cannot spell is read all the same.
TEST(RegionFileAccess, ReadsAWorldWhoseFolderNameIsOutsideTheCodePage)
{
    namespace fs = std::filesystem;
    const std::string base = fixture::TempDir("gelvane-name");
    fixture::World w(base + "/plain");
    w.level.spawnX = 100;
    w.chunk(0, 0).set(3, 10, 4, 1);
    ASSERT_TRUE(w.write());
    const std::u8string name = u8"W\u00f6rld \u4e16\u754c";
    std::error_code ec;
    fs::rename(fs::path(base) / "plain", fs::path(base) / name, ec);
    ASSERT_FALSE(ec) << ec.message();
    const std::string world = base + "/" + std::string(name.begin(), name.end());

    int x = 0, y = 0, z = 0;
    GetSpawn(world.c_str(), &x, &y, &z);
    EXPECT_EQ(x, 100);
    EXPECT_TRUE(LoadsStone(world));
    fs::remove_all(base);
}

} // namespace
