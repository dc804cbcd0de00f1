// The worlds offered in the Open World menu: the folders of the game's saves folder, and the
// names under which the menus show folders.
#ifndef GELVANE_VIEWER_WORLD_LIST_H
#define GELVANE_VIEWER_WORLD_LIST_H

#include <filesystem>
#include <string>
#include <vector>

// Most worlds the menu lists: commands 2001 to 2999.
constexpr int MAX_WORLDS = 999;

// One listed world.
struct WorldEntry {
    std::string name; // the folder name as UTF-8 text fit to show
    std::string path; // the folder's full path as the bytes that open it
};

// The game's saves folder for the current user on this platform, as bytes.
std::string SavesFolder();

// The world folders in saves: directories only, none whose name begins with ".", ordered by
// name without regard to case as a Windows listing is, the first MAX_WORLDS of them. A
// folder that cannot be listed gives none.
std::vector<WorldEntry> ListWorlds(const std::string &saves);

// bytes as UTF-8 text fit to show: valid UTF-8 stays as it is, and each byte that is not
// part of a valid sequence shows as "\xNN", so that two folders never look alike.
std::string ReadableName(const std::string &bytes);

// text cut in its middle to at most maxChars characters, an ellipsis standing for what was
// left out; text of maxChars characters or fewer stays as it is.
std::string ElideMiddle(const std::string &text, int maxChars);

// The file system path of bytes: UTF-8 on Windows, the bytes themselves elsewhere.
std::filesystem::path PathFromBytes(const std::string &bytes);

// The last part of path, the folder's own name.
std::string BaseName(const std::string &path);

#endif
