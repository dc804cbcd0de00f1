/*
 * Turns level.dat, the player records and usercache.json into the printed info and the map
 * markers. Both entry points first take a bit mask from GvLevelValues and let its bits, not the
 * coordinates, decide whether a value exists, since 0 is a valid position. For labels,
 * WorldMarkers matches player UUIDs against the pairs that ReadUserCache scans out of the JSON
 * text.
 */
#include "level_info.h"

#include "gelvane.h"
#include "gelvane_ext.h"
#include "utf8_arguments.h"

#include <cctype>
#include <cstdio>
#include <fstream>
#include <sstream>

namespace
{

const char kAbsent[] = "(not in level.dat)";

void PrintPoint(const char *what, bool present, int x, int y, int z)
{
    if (present)
        std::printf("%s: %d %d %d\n", what, x, y, z);
    else
        std::printf("%s: %s\n", what, kAbsent);
}

std::string Lower(std::string text)
{
    for (char &c : text)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// Reads the JSON string starting at the quote at text[at]; at moves past its end.
bool ReadJsonString(const std::string &text, size_t &at, std::string *out)
{
    out->clear();
    if (at >= text.size() || text[at] != '"')
        return false;
    // Running out of text before the closing quote returns false.
    for (at++; at < text.size(); at++) {
        char c = text[at];
        if (c == '"') {
            at++;
            return true;
        }
        // The character after a backslash is taken as it stands, so an escaped quote does not end
        // the string.
        if (c == '\\' && at + 1 < text.size()) {
            c = text[++at];
            // Names and UUIDs are plain ASCII; an escaped code point stands as ?.
            if (c == 'u') {
                // From the u this lands on the last of the four hex digits, and the loop's own
                // step moves past it.
                at += 4;
                c = '?';
            }
        }
        out->push_back(c);
    }
    return false;
}

// A file that cannot be opened gives an empty string, which leaves the players without names but
// is no error.
std::string ReadFileText(const std::string &path)
{
    std::ifstream in(PathFromUtf8(path), std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The folder that holds the world folder.
std::string ParentFolder(const std::string &world)
{
    std::filesystem::path p = PathFromUtf8(world);
    // A trailing slash leaves no file name: "saves/world/" first becomes "saves/world", whose
    // parent is "saves". Without this step the result would be the world folder itself.
    if (!p.has_filename())
        p = p.parent_path();
    std::filesystem::path parent = p.parent_path();
    return Utf8FromPath(parent.empty() ? std::filesystem::path(".") : parent);
}

// Gives the number that GvPlayer's dimension is compared with; the Nether flag wins if both are
// set.
int PlayerDimension(int flags)
{
    return flags & RF_NETHER ? -1 : flags & RF_END ? 1 : 0;
}

} // namespace

void PrintLevelInfo(const std::string &world)
{
    const int values = GvLevelValues(world.c_str());
    int x = 0, y = 0, z = 0;
    // The three variables are reused by the calls below, so only the mask tells whether their
    // contents belong to the point being printed.
    GetSpawn(world.c_str(), &x, &y, &z);
    PrintPoint("spawn", values & GV_LEVEL_SPAWN, x, y, z);
    GetPlayerSpawn(world.c_str(), &x, &y, &z);
    PrintPoint("player spawn", values & GV_LEVEL_PLAYER_SPAWN, x, y, z);
    GetPlayer(world.c_str(), &x, &y, &z);
    PrintPoint("player", values & GV_LEVEL_PLAYER, x, y, z);
    long long seed = 0;
    GetRandomSeed(world.c_str(), &seed);
    if (values & GV_LEVEL_SEED)
        std::printf("seed: %lld\n", seed);
    else
        std::printf("seed: %s\n", kAbsent);
}

// A flat scan rather than a full JSON parser: an opening brace clears the pair and a closing brace
// stores it if both parts were found. [{"name":"Ann","uuid":"AB"}] gives the one pair "ab", "Ann".
std::vector<std::pair<std::string, std::string>> ReadUserCache(const std::string &json)
{
    std::vector<std::pair<std::string, std::string>> users;
    std::string key, value, name, uuid;
    for (size_t at = 0; at < json.size();) {
        const char c = json[at];
        if (c == '{') {
            name.clear();
            uuid.clear();
            at++;
        } else if (c == '}') {
            if (!name.empty() && !uuid.empty())
                users.emplace_back(Lower(uuid), name);
            at++;
        } else if (c == '"') {
            // An unterminated string ends the scan; the pairs completed before it are kept.
            if (!ReadJsonString(json, at, &key))
                break;
            while (at < json.size() && std::isspace(static_cast<unsigned char>(json[at])))
                at++;
            if (at < json.size() && json[at] == ':') {
                at++;
                while (at < json.size() && std::isspace(static_cast<unsigned char>(json[at])))
                    at++;
                // Values that are not strings are left to the outer loop, which steps over them.
                if (at < json.size() && json[at] == '"') {
                    if (!ReadJsonString(json, at, &value))
                        break;
                    if (key == "name")
                        name = value;
                    else if (key == "uuid")
                        uuid = value;
                }
            }
        } else {
            at++;
        }
    }
    return users;
}

std::vector<Marker> WorldMarkers(const std::string &world, int flags)
{
    std::vector<Marker> markers;
    const int values = GvLevelValues(world.c_str());
    int x = 0, y = 0, z = 0;
    // The positions in level.dat are marked only on the overworld; the 0.5 puts the spawn mark in
    // the middle of its block.
    if (PlayerDimension(flags) == 0) {
        GetSpawn(world.c_str(), &x, &y, &z);
        if (values & GV_LEVEL_SPAWN)
            markers.push_back({MARKER_SPAWN, x + 0.5, z + 0.5, "spawn"});
        GetPlayer(world.c_str(), &x, &y, &z);
        if (values & GV_LEVEL_PLAYER)
            markers.push_back({MARKER_PLAYER, double(x), double(z), "player"});
    }
    // The first call only asks for the number of players, to size the array for the second.
    const int count = GvGetPlayers(world.c_str(), nullptr, 0);
    if (count <= 0)
        return markers;
    std::vector<GvPlayer> players(static_cast<size_t>(count));
    const int got = GvGetPlayers(world.c_str(), players.data(), count);
    const auto users = ReadUserCache(ReadFileText(ParentFolder(world) + "/usercache.json"));
    // Bounded by both counts, so a second answer that differs from the first cannot lead past the
    // array.
    for (int i = 0; i < got && i < count; i++) {
        const GvPlayer &p = players[size_t(i)];
        if (p.dimension != PlayerDimension(flags))
            continue;
        std::string label = std::string(p.uuid).substr(0, 8);
        // Both sides are in lower case here. The label stays the short UUID when no entry matches,
        // and the last match wins.
        for (const auto &user : users)
            if (user.first == Lower(p.uuid))
                label = user.second;
        markers.push_back({MARKER_PLAYER, p.x, p.z, label});
    }
    return markers;
}
