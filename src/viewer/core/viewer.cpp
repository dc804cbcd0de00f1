/*
 * Holds the decisions behind the map window: opening and reloading worlds, drawing a frame,
 * running menu commands, searching for blocks and keeping settings. The functions share one
 * Viewer; those that carry out an action change it and return FX_ bits that tell the shell what to
 * refresh, so dropping a returned bit leaves the screen out of step with the state. Whenever the
 * world or dimension shown changes, the heights are taken before the search is renewed, because
 * the search looks up its names in the world that this step opens. The status text is shared by
 * opening, searching and drawing, and nothingReadable records that a frame wrote it.
 */
#include "viewer.h"

#include "find_block.h"
#include "nothing_drawn.h"
#include "view_commands.h"

#include "color_scheme.h"
#include "gelvane.h"
#include "gelvane_ext.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace
{

// The render options that a run hands on to the next; the dimension is the world's.
constexpr int SAVED_FLAGS =
    RF_LIGHTING | RF_CAVE | RF_HIDE_OBSCURED | RF_DEPTH_SHADING | RF_MOB_SPAWN;
// The colour options, kept under a name of their own: settings written before they existed
// hold no word of them, and they then stay on as a view starts.
constexpr int SAVED_COLOR_FLAGS = RF_BLOCK_VARIANTS | RF_BIOME_TINT;

// Bytes that are not valid UTF-8 are spelled out, so a folder name with a stray byte FF shows as
// \xFF within the quotes.
std::string Quoted(const std::string &path)
{
    return "\"" + ReadableName(path) + "\"";
}

// A good opening gives an empty sentence, which clears whatever the status bar said before.
std::string OpenMessage(OpenResult result, const std::string &folder)
{
    switch (result) {
    case OPEN_WORLD:
        return std::string();
    case OPEN_NO_LEVEL:
        return Quoted(folder) + " holds no readable level.dat: spawn and player read as 0, 0.";
    case OPEN_NOT_A_WORLD:
        // The disk is searched for a Bedrock database only once the folder has failed as a world,
        // and the sentence is then the one an empty frame would give for the same finding.
        if (HoldsBedrockDatabase(PathFromBytes(folder))) {
            ViewFindings bedrock;
            bedrock.bedrockDatabase = true;
            return Quoted(folder) + ": " + NothingDrawnSentence(bedrock) + ".";
        }
        return Quoted(folder) +
               " is not a world: it holds neither a readable level.dat nor region files.";
    case OPEN_REGIONS_TOO_LONG:
        return "The path of " + Quoted(folder) + " is too long for its region files to be read (" +
               std::to_string(GV_PATH_MAX) + " bytes at most).";
    case OPEN_PATH_TOO_LONG:
        return "Not opened: the path of " + Quoted(folder) + " is too long (" +
               std::to_string(GV_PATH_MAX) + " bytes at most with level.dat).";
    }
    // Reached only by a value that matches no case above.
    return std::string();
}

// The status sentence of a frame that drew no chunk it could read, "" for any other frame;
// damaged says whether chunks were there and could not be read.
std::string NothingDrawnStatus(const MapView &view, bool *damaged)
{
    // This return leaves *damaged unwritten, so the caller has to set it to false beforehand.
    if (!view.loaded || BackBufferBytes(view) == 0)
        return std::string();
    // The counts are asked for without naming a view, so this has to run after the DrawView of the
    // same frame. With 0 drawn and 3 unreadable the frame counts as damaged; with 5 drawn and 3
    // unreadable it does not.
    GvDrawStatus drawn = {};
    GvGetDrawStatus(&drawn);
    *damaged = drawn.drawn == 0 && drawn.unreadable > 0;
    ViewFindings found;
    found.drawn = drawn.drawn;
    found.unreadable = drawn.unreadable;
    found.flags = view.flags;
    // Only a view of nothing at all asks the disk what the dimension holds.
    if (drawn.drawn == 0 && drawn.unreadable == 0) {
        found.format = GvGetWorldFormat(view.worldPath, view.flags, nullptr);
        found.bedrockDatabase = HoldsBedrockDatabase(PathFromBytes(view.worldPath));
    }
    const std::string sentence = NothingDrawnSentence(found);
    return sentence.empty() ? sentence : Quoted(view.worldPath) + ": " + sentence + ".";
}

// The folder named by path: path itself, or for a file (a world's level.dat) its folder.
std::string WorldFolderOf(const std::string &path)
{
    // The error_code form does not throw: a path that is missing or cannot be examined counts as
    // no regular file and is returned unchanged.
    std::error_code error;
    if (std::filesystem::is_regular_file(PathFromBytes(path), error)) {
        // "/w/A/level.dat" gives "/w/A", and a bare "level.dat" gives ".", the current folder.
        size_t slash = path.find_last_of("/\\");
        return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
    }
    return path;
}

// Moves folder to the front of the list, so opening a world again adds no second entry. Entries
// are compared byte for byte: "/w/A" and "/w/A/" count as two. folder must not refer to an element
// of v.recent, since the erase shifts the elements while it is still being compared.
void Remember(Viewer &v, const std::string &folder)
{
    auto &recent = v.recent;
    recent.erase(std::remove(recent.begin(), recent.end(), folder), recent.end());
    recent.insert(recent.begin(), folder);
    if (recent.size() > size_t(RECENT_WORLDS))
        recent.resize(RECENT_WORLDS);
}

int ToggleOption(Viewer &v, int command)
{
    v.view.flags ^= OptionFlag(command);
    return FX_FRAME | FX_ERASE | FX_MENU;
}

// Percent-encodes the bytes of a path that are not printable ASCII, so that any path,
// valid UTF-8 or not, survives a settings file.
std::string Encoded(const std::string &bytes)
{
    static const char kHex[] = "0123456789ABCDEF";
    std::string text;
    for (char ch : bytes) {
        // char may be signed; without the conversion a byte from 0x80 up would be negative and
        // index kHex out of its range.
        const uint8_t b = uint8_t(ch);
        // The space and the percent sign are escaped too, the latter because Decoded takes each
        // one for the start of an escape: "a b%" becomes "a%20b%25".
        if (b > 0x20 && b < 0x7F && b != '%') {
            text += ch;
        } else {
            text += '%';
            text += kHex[b >> 4];
            text += kHex[b & 15];
        }
    }
    return text;
}

// Reverses Encoded, taking only upper-case hex digits. On false, *bytes may hold the part decoded
// so far, so the result has to be checked before it is used.
bool Decoded(const std::string &text, std::string *bytes)
{
    const auto hex = [](char c) {
        return c >= '0' && c <= '9' ? c - '0' : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
    };
    bytes->clear();
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            *bytes += text[i];
            continue;
        }
        // An escape needs two more characters: "%4" fails here as 2 >= 2, while "%41" passes and
        // gives 4 * 16 + 1 = 65, the letter A.
        if (i + 2 >= text.size())
            return false;
        int high = hex(text[i + 1]);
        int low = hex(text[i + 2]);
        if (high < 0 || low < 0)
            return false;
        *bytes += char(high * 16 + low);
        // Skips the two digits; the loop's own step then moves past the last of them.
        i += 2;
    }
    return true;
}

// The whole text has to be one finite number: "12abc", "nan" and "inf" are refused. *value is
// written only on success.
bool ReadNumber(const std::string &text, double *value)
{
    if (text.empty())
        return false;
    char *end = nullptr;
    double d = std::strtod(text.c_str(), &end);
    if (end == nullptr || *end != '\0' || !std::isfinite(d))
        return false;
    *value = d;
    return true;
}

// CloseAll gives the rows from 256 on their built-in colours again, and the mod rows become
// those of the world now shown (which TakeWorldHeights opens): the search is found again by
// its names, in that world, and its colours installed again.
int RenewSearch(Viewer &v)
{
    if (v.searched.empty())
        return 0;
    const BlockSearch search = ParseBlockSearch(v.searchedNames);
    // None of the names exists in this world, so the search ends; FX_COLORS has the shell put back
    // the colours that the search had replaced.
    if (search.ids.empty()) {
        v.searched.clear();
        v.searchedNames.clear();
        return FX_COLORS | FX_MENU;
    }
    // searchedNames stays as SetSearch wrote it, so as long as some block is found here, a name
    // that this world lacks is still looked for in the next one.
    v.searched = search.ids;
    InstallSearchPalette(v.searched);
    return 0;
}

} // namespace

int OpenWorldFolder(Viewer &v, const std::string &path)
{
    const std::string folder = WorldFolderOf(path);
    const OpenResult result = OpenWorld(v.view, folder);
    v.status = OpenMessage(result, folder);
    // Only this result stops the opening: the recent worlds and markers stay as they were. A
    // folder that is not a world goes on and is remembered like the others.
    if (result == OPEN_PATH_TOO_LONG)
        return FX_STATUS;
    Remember(v, folder);
    v.markers = ReadMarkers(v.view);
    // Has to come before RenewSearch, which looks up the names in the world opened here.
    TakeWorldHeights(v.view);
    return RenewSearch(v) | FX_FRAME | FX_ERASE | FX_MENU | FX_STATUS | FX_WATCH | FX_OPENED;
}

int ReloadWorld(Viewer &v)
{
    if (!v.view.loaded)
        return 0;
    // The cache goes first, so that what follows is read from the disk again. The centre of the
    // view is not touched, while spawn and player are read anew for the next jump.
    CloseAll();
    GetSpawn(v.view.worldPath, &v.view.spawnX, &v.view.spawnY, &v.view.spawnZ);
    GetPlayer(v.view.worldPath, &v.view.playerX, &v.view.playerY, &v.view.playerZ);
    v.markers = ReadMarkers(v.view);
    TakeWorldHeights(v.view); // the game may have upgraded the world since
    return RenewSearch(v) | FX_FRAME | FX_OPENED;
}

int RedrawFrame(Viewer &v, int (*progress)(float))
{
    DrawView(v.view, progress);
    // Swapping twice would restore the old order, so this runs exactly once for each drawing.
    SwapRedBlue(v.view.bits, BackBufferBytes(v.view));
    bool damaged = false;
    const std::string sentence = NothingDrawnStatus(v.view, &damaged);
    // A damaged world would otherwise look like a world not yet explored. A message of the
    // opening stays, unless the chunks it drew are damaged.
    if (!sentence.empty() && (v.status.empty() || v.nothingReadable || damaged)) {
        // The flag marks the status as written by a frame, which lets a later frame replace or
        // clear it.
        v.status = sentence;
        v.nothingReadable = true;
        return FX_STATUS;
    }
    // With the flag set, a sentence would have taken the branch above, so here there is none: the
    // message no longer applies and is cleared.
    if (v.nothingReadable) {
        v.status.clear();
        v.nothingReadable = false;
        return FX_STATUS;
    }
    return 0;
}

int RunViewCommand(Viewer &v, int command)
{
    MapView &view = v.view;
    if (command > IDM_CUSTOM_WORLD && command <= IDM_LAST_WORLD) {
        // World commands count from 1, so the third one opens worlds[2]. The test above excludes n
        // = 0, for which n - 1 would wrap around. A number past the end of the list opens nothing
        // and only refreshes the menu.
        size_t n = size_t(command - IDM_CUSTOM_WORLD);
        return n <= v.worlds.size() ? OpenWorldFolder(v, v.worlds[n - 1].path) | FX_MENU : FX_MENU;
    }
    if (command >= IDM_RECENT_WORLD && command <= IDM_LAST_RECENT) {
        // Recent worlds count from 0, unlike the listed worlds. The path is copied because opening
        // reorders v.recent, which would change the text behind a reference into it.
        size_t n = size_t(command - IDM_RECENT_WORLD);
        return n < v.recent.size() ? OpenWorldFolder(v, std::string(v.recent[n])) : 0;
    }
    switch (command) {
    case IDM_JUMP_SPAWN:
        JumpTo(view, view.spawnX, view.spawnZ);
        return FX_FRAME | FX_ERASE | FX_MENU;
    case IDM_JUMP_PLAYER:
        JumpTo(view, view.playerX, view.playerZ);
        return FX_FRAME | FX_ERASE | FX_MENU;
    case IDM_LIGHTING:
    case IDM_CAVE_MODE:
    case IDM_HIDE_OBSCURED:
    case IDM_DEPTH_SHADING:
    case IDM_MOB_SPAWN:
    case IDM_BLOCK_VARIANTS:
    case IDM_BIOME_TINT:
        return ToggleOption(v, command);
    // Switching the dimension sets the message about long region paths or takes it away. The
    // status is compared with that whole sentence, so any other message survives the switch.
    case IDM_VIEW_NETHER:
    case IDM_VIEW_END:
        if (command == IDM_VIEW_NETHER)
            ViewNether(view);
        else
            ViewEnd(view);
        // The Nether's and the End's region files lie deeper than the overworld's.
        if (view.loaded && !RegionPathsFit(view))
            v.status = OpenMessage(OPEN_REGIONS_TOO_LONG, view.worldPath);
        else if (view.loaded && v.status == OpenMessage(OPEN_REGIONS_TOO_LONG, view.worldPath))
            v.status.clear();
        // Without a world there are no heights to take and no names to look up, and FX_OPENED is
        // left out because it would enable the depth slider.
        if (!view.loaded)
            return FX_FRAME | FX_ERASE | FX_MENU | FX_WATCH | FX_STATUS;
        TakeWorldHeights(view); // the Nether and the End of a world of 1.18 are lower
        return RenewSearch(v) | FX_FRAME | FX_ERASE | FX_MENU | FX_WATCH | FX_STATUS | FX_OPENED;
    case IDM_SHOW_MARKERS:
        v.showMarkers = !v.showMarkers;
        return FX_FRAME | FX_MENU;
    case IDM_RELOAD:
        return ReloadWorld(v);
    case IDM_CLEAR_FIND:
        return SetSearch(v, {});
    default:
        return FX_SHELL;
    }
}

bool CommandChecked(const Viewer &v, int command)
{
    switch (command) {
    case IDM_VIEW_NETHER:
        return (v.view.flags & RF_NETHER) != 0;
    case IDM_VIEW_END:
        return (v.view.flags & RF_END) != 0;
    case IDM_SHOW_MARKERS:
        return v.showMarkers;
    default:
        return OptionFlag(command) != 0 && (v.view.flags & OptionFlag(command)) != 0;
    }
}

bool CommandEnabled(const Viewer &v, int command)
{
    switch (command) {
    case IDM_JUMP_SPAWN:
    case IDM_JUMP_PLAYER:
    case IDM_GO_TO:
    case IDM_RELOAD:
    case IDM_EXPORT_AREA:
        return v.view.loaded == 1;
    case IDM_COPY_COORDINATES:
        return v.pointer.inside;
    case IDM_CLEAR_FIND:
        return !v.searched.empty();
    default:
        return true;
    }
}

bool GoTo(Viewer &v, const std::string &text)
{
    double x = 0.0;
    double z = 0.0;
    // Catches anything after the second number: "12 7 x" converts three items instead of two and
    // is refused, while trailing spaces do no harm.
    char rest = 0;
    // At least one space or comma has to part the numbers, so "12,-7" is accepted and "12" alone
    // is not. The limit itself, 30000000, still passes.
    if (std::sscanf(text.c_str(), " %lf%*[ ,]%lf %c", &x, &z, &rest) != 2 || !std::isfinite(x) ||
        !std::isfinite(z) || std::fabs(x) > 30000000.0 || std::fabs(z) > 30000000.0)
        return false;
    // The centre of the block, as a jump puts it.
    v.view.centerX = std::floor(x) + 0.5;
    // Rounds down rather than towards zero: -0.3 lies in block -1 and gives -0.5, where cutting
    // off the fraction would give 0.5, the neighbouring block.
    v.view.centerZ = std::floor(z) + 0.5;
    return true;
}

std::string CoordinatesText(const Viewer &v)
{
    if (!v.pointer.inside)
        return std::string();
    return std::to_string(v.pointer.x) + " " + std::to_string(v.pointer.z);
}

std::string PointAt(Viewer &v, int x, int y)
{
    // The block is kept in the Viewer, since CoordinatesText and the enabled state of the copy
    // command read it later without a position of their own.
    v.pointer = IdentifyBlock(v.view, x, y);
    return ReadoutText(v.pointer);
}

int SetSearch(Viewer &v, const std::vector<int> &ids)
{
    v.searched = ids;
    if (!ids.empty()) {
        // The names are kept beside the ids because RenewSearch finds the blocks of another world
        // by name.
        v.searchedNames = BlockNames(ids);
        InstallSearchPalette(ids);
        v.status = SearchText(ids);
        return FX_FRAME | FX_ERASE | FX_MENU | FX_STATUS;
    }
    v.searchedNames.clear();
    v.status.clear();
    // Nothing here removes the colours of the search; the shell does so by installing its own
    // again on FX_COLORS.
    return FX_COLORS | FX_FRAME | FX_ERASE | FX_MENU | FX_STATUS;
}

std::vector<MarkerSpot> VisibleMarkers(const Viewer &v)
{
    if (!v.showMarkers)
        return {};
    return PlaceMarkers(v.view, v.markers, 64);
}

std::vector<SavedSetting> SaveSettings(const Viewer &v)
{
    std::vector<SavedSetting> settings = {
        {"view/flags", std::to_string(v.view.flags & SAVED_FLAGS)},
        {"view/colorFlags", std::to_string(v.view.flags & SAVED_COLOR_FLAGS)},
        {"view/zoom", std::to_string(v.view.zoom)},
        {"view/depth", std::to_string(v.view.depth)},
        {"view/markers", v.showMarkers ? "1" : "0"},
    };
    // SavedSetting holds a bare pointer, so the names have to outlive the result, as string
    // literals do. If RECENT_WORLDS grows, names have to be added here, or the new slots hold
    // null.
    static const char *const kRecent[RECENT_WORLDS] = {
        "recent/0", "recent/1", "recent/2", "recent/3", "recent/4",
        "recent/5", "recent/6", "recent/7", "recent/8", "recent/9",
    };
    // Unused slots are written as empty values, so a list that became shorter overwrites the older
    // entries.
    for (int i = 0; i < RECENT_WORLDS; ++i)
        settings.push_back({kRecent[i], size_t(i) < v.recent.size() ? Encoded(v.recent[i]) : ""});
    return settings;
}

void LoadSettings(Viewer &v, std::string (*lookup)(const char *name, void *context), void *context)
{
    double number = 0.0;
    // The range is tested before the conversion, since converting a double that does not fit an
    // int is undefined. Flags outside the mask, the dimension among them, keep their present
    // values.
    if (ReadNumber(lookup("view/flags", context), &number) && number >= 0 && number <= 255)
        v.view.flags = (v.view.flags & ~SAVED_FLAGS) | (int(number) & SAVED_FLAGS);
    if (ReadNumber(lookup("view/colorFlags", context), &number) && number >= 0 &&
        number <= SAVED_COLOR_FLAGS)
        v.view.flags = (v.view.flags & ~SAVED_COLOR_FLAGS) | (int(number) & SAVED_COLOR_FLAGS);
    if (ReadNumber(lookup("view/zoom", context), &number) && number >= ZOOM_MIN &&
        number <= ZOOM_MAX)
        v.view.zoom = number;
    if (ReadNumber(lookup("view/depth", context), &number) && number >= -64 && number <= 319)
        v.view.depth = int(number);
    if (ReadNumber(lookup("view/markers", context), &number))
        v.showMarkers = number != 0.0;
    v.recent.clear();
    // The settings of a fresh Viewer serve only as the list of names, which keeps loading in step
    // with saving. Slots are read in order, so the newest stays first; an empty or undecodable one
    // is skipped and the later ones move up.
    for (const SavedSetting &s : SaveSettings(Viewer())) {
        std::string name = s.name;
        std::string path;
        if (name.rfind("recent/", 0) == 0 && Decoded(lookup(s.name, context), &path) &&
            !path.empty())
            v.recent.push_back(path);
    }
}
