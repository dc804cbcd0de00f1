// GvGetPlayers over a world whose one player file is the fuzzer's input, and the full NBT
// walk and the search chain over the same gzip stream. The file's name is longer than a
// uuid field holds, so that every readable input also reads back the cut name.
#include "fuzz_files.h"
#include "gelvane_ext.h"
#include "nbt_walk.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace
{

const char kUuid[] = "0123abcd-4567-89ef-0123-456789abcdef-and-more";

void Fail(const char *what)
{
    fprintf(stderr, "GvGetPlayers: %s\n", what);
    abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const std::string world = FuzzScratchDir() + "/player-fuzz";
    static const std::string path = world + "/playerdata/" + kUuid + ".dat";
    static const bool made = FuzzMakeDirs(world + "/playerdata");
    if (!made)
        abort();
    FuzzWriteFile(path, data, size);

    const int count = GvGetPlayers(world.c_str(), nullptr, 0);
    if (count != 0 && count != 1)
        Fail("more players than files");
    GvPlayer untouched;
    memset(&untouched, 0x5A, sizeof untouched);
    GvPlayer player = untouched;
    if (GvGetPlayers(world.c_str(), &player, -1) != count ||
        memcmp(&player, &untouched, sizeof player) != 0)
        Fail("a negative capacity wrote a player or changed the count");
    if (GvGetPlayers(world.c_str(), &player, 1) != count)
        Fail("the count depends on the capacity");
    if (count == 1) {
        const size_t kept = sizeof player.uuid - 1;
        if (memchr(player.uuid, 0, sizeof player.uuid) != player.uuid + kept ||
            memcmp(player.uuid, kUuid, kept) != 0)
            Fail("the uuid is not the file name cut to its field");
        if (player.dimension < -1 || player.dimension > 2)
            Fail("a dimension outside -1 to 2");
    } else if (memcmp(&player, &untouched, sizeof player) != 0) {
        Fail("an unreadable file wrote a player");
    }

    WalkGzipFile(path.c_str());
    return 0;
}
