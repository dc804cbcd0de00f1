// GvGetPlayers: the players of a world, one gzip NBT file each in world/playerdata.
#include "gelvane_ext.h"
#include "world/gzip_file.h"
#include "world/nbt.h"
#include "world/world_file.h"

#include <cstdlib>
#include <cstring>

#if defined(_WIN32)
#include <windows.h>
#else
#include <dirent.h>
#endif

namespace
{

constexpr char PLAYER_FOLDER[] = "playerdata";
constexpr char PLAYER_SUFFIX[] = ".dat";
constexpr size_t PLAYER_SUFFIX_LENGTH = sizeof PLAYER_SUFFIX - 1;

// The names of a folder's player files, each from malloc, in an array that grows.
struct NameList {
    char **names;
    int count;
    int capacity;
};

void FreeNames(NameList *list)
{
    for (int i = 0; i < list->count; i++)
        free(list->names[i]);
    free(list->names);
    *list = NameList{};
}

// 1 for a name of the form <something>.dat.
int IsPlayerFileName(const char *name)
{
    const size_t length = strlen(name);
    return length > PLAYER_SUFFIX_LENGTH &&
           strcmp(name + length - PLAYER_SUFFIX_LENGTH, PLAYER_SUFFIX) == 0;
}

// Appends a copy of name; 0 when memory runs out.
int AddName(NameList *list, const char *name)
{
    if (list->count == list->capacity) {
        if (list->capacity > (1 << 28))
            return 0;
        const int grown = list->capacity ? list->capacity * 2 : 64;
        char **larger = static_cast<char **>(realloc(list->names, size_t(grown) * sizeof *larger));
        if (!larger)
            return 0;
        list->names = larger;
        list->capacity = grown;
    }
    const size_t length = strlen(name);
    char *copy = static_cast<char *>(malloc(length + 1));
    if (!copy)
        return 0;
    memcpy(copy, name, length + 1);
    list->names[list->count++] = copy;
    return 1;
}

#if defined(_WIN32)

constexpr int WIDE_PATH_SIZE = 1024;

// Lists the player file names of folder (UTF-8) into list; 0 when it cannot be listed.
int ListPlayerFiles(const char *folder, NameList *list)
{
    char pattern[GV_PATH_MAX + 3];
    wchar_t wide[WIDE_PATH_SIZE];
    // A folder that is not UTF-8 is read in the ANSI code page, as the world files are.
    if (!JoinPath(pattern, sizeof pattern, folder, "*") ||
        (MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, pattern, -1, wide, WIDE_PATH_SIZE) <=
             0 &&
         MultiByteToWideChar(CP_ACP, 0, pattern, -1, wide, WIDE_PATH_SIZE) <= 0))
        return 0;
    WIN32_FIND_DATAW found;
    HANDLE find = FindFirstFileW(wide, &found);
    if (find == INVALID_HANDLE_VALUE)
        return 0;
    int ok = 1;
    do {
        char name[MAX_PATH * 3];
        if (WideCharToMultiByte(CP_UTF8, 0, found.cFileName, -1, name, sizeof name, nullptr,
                                nullptr) > 0 &&
            !(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && IsPlayerFileName(name))
            ok = AddName(list, name);
    } while (ok && FindNextFileW(find, &found));
    FindClose(find);
    return ok;
}

#else

int ListPlayerFiles(const char *folder, NameList *list)
{
    DIR *dir = opendir(folder);
    if (!dir)
        return 0;
    int ok = 1;
    while (const dirent *entry = readdir(dir)) {
        if (IsPlayerFileName(entry->d_name) && !(ok = AddName(list, entry->d_name)))
            break;
    }
    closedir(dir);
    return ok;
}

#endif

int CompareNames(const void *a, const void *b)
{
    return strcmp(*static_cast<char *const *>(a), *static_cast<char *const *>(b));
}

// The dimension a Dimension tag of type names, the reader standing at its payload.
int ReadDimension(NbtReader r, int type)
{
    if (type == TAG_Int) {
        const int32_t id = NbtReadInt(r);
        if (NbtAtEnd(r))
            return 2;
        return id == 0 || id == -1 || id == 1 ? id : 2;
    }
    if (type != TAG_String)
        return 2;
    static const struct {
        const char *name;
        int dimension;
    } kNamed[] = {
        {"minecraft:overworld", 0},
        {"minecraft:the_nether", -1},
        {"minecraft:the_end", 1},
    };
    char name[32];
    if (NbtReadNameBytes(r, NbtReadShort(r), name, sizeof name) < 0 || NbtAtEnd(r))
        return 2;
    for (const auto &named : kNamed) {
        if (strcmp(name, named.name) == 0)
            return named.dimension;
    }
    return 2;
}

// Reads the Pos and Dimension of the player file NBT data into player; 0 when its root
// compound holds no Pos of three whole doubles.
int ReadPlayer(const uint8_t *data, int32_t size, GvPlayer *player)
{
    int32_t cursor = 0;
    NbtReader r = NbtMemoryReader(data, size, &cursor);
    NbtSkipRootHeader(r);
    const int32_t root = cursor;
    if (NbtFindTag(r, "Pos") != TAG_List || NbtReadByte(r) != TAG_Double || NbtReadInt(r) != 3 ||
        size - cursor < 3 * 8)
        return 0;
    player->x = NbtReadDouble(r);
    player->y = NbtReadDouble(r);
    player->z = NbtReadDouble(r);
    NbtSeek(r, root);
    const int type = NbtFindTag(r, "Dimension");
    player->dimension = ReadDimension(r, type);
    return 1;
}

// Reads the player file name in folder into player, its uuid the name without .dat.
int ReadPlayerFile(const char *folder, const char *name, GvPlayer *player)
{
    char path[GV_PATH_MAX + 1];
    if (!JoinPath(path, sizeof path, folder, name))
        return 0;
    int32_t size = 0;
    uint8_t *data = ReadGzipFile(path, &size);
    if (!data)
        return 0;
    const int readable = ReadPlayer(data, size, player);
    free(data);
    if (!readable)
        return 0;
    size_t uuidLength = strlen(name) - PLAYER_SUFFIX_LENGTH;
    if (uuidLength >= sizeof player->uuid)
        uuidLength = sizeof player->uuid - 1;
    memcpy(player->uuid, name, uuidLength);
    player->uuid[uuidLength] = '\0';
    return 1;
}

} // namespace

int GELVANE_CALL GvGetPlayers(const char *world, GvPlayer *players, int capacity)
{
    if (!world)
        return 0;
    if (!players || capacity < 0)
        capacity = 0;
    char folder[GV_PATH_MAX + 1];
    if (!JoinPath(folder, sizeof folder, world, PLAYER_FOLDER))
        return 0;
    NameList list{};
    if (!ListPlayerFiles(folder, &list)) {
        FreeNames(&list);
        return 0;
    }
    if (list.count > 1)
        qsort(list.names, size_t(list.count), sizeof *list.names, CompareNames);
    int readable = 0;
    for (int i = 0; i < list.count; i++) {
        GvPlayer player{};
        if (!ReadPlayerFile(folder, list.names[i], &player))
            continue;
        if (readable < capacity)
            players[readable] = player;
        readable++;
    }
    FreeNames(&list);
    return readable;
}
