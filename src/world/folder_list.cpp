/*
 * Walks a folder with the system's own directory calls, one ListFolder for Windows and one for the
 * rest, and hands the entries to the visitor. The visitor's last return value becomes the result,
 * so a stop and a folder that cannot be opened both give 0. A name is valid only during the call
 * it is passed to.
 */
#include "world/folder_list.h"

#include "gelvane_ext.h"
#include "world/world_file.h"

#include <cstring>

#if defined(_WIN32)
#include <windows.h>
#else
#include <dirent.h>
#include <sys/stat.h>
#endif

namespace
{

// 1 for the folder's own entries, which no caller wants.
int IsDotEntry(const char *name)
{
    return strcmp(name, ".") == 0 || strcmp(name, "..") == 0;
}

} // namespace

#if defined(_WIN32)

int ListFolder(const char *folder, FolderEntryVisitor visit, void *context)
{
    constexpr int WIDE_PATH_SIZE = 1024;
    char pattern[GV_PATH_MAX + 3];
    wchar_t wide[WIDE_PATH_SIZE];
    // The strict flag makes the first conversion fail on malformed UTF-8 instead of substituting
    // characters, which is what lets the ANSI attempt run.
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
        // One UTF-16 unit takes at most three UTF-8 bytes.
        char name[MAX_PATH * 3];
        if (WideCharToMultiByte(CP_UTF8, 0, found.cFileName, -1, name, sizeof name, nullptr,
                                nullptr) > 0 &&
            !IsDotEntry(name))
            ok = visit(name, (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0, context);
    } while (ok && FindNextFileW(find, &found));
    FindClose(find);
    return ok;
}

#else

int ListFolder(const char *folder, FolderEntryVisitor visit, void *context)
{
    DIR *dir = folder ? opendir(folder) : nullptr;
    if (!dir)
        return 0;
    int ok = 1;
    while (const dirent *entry = readdir(dir)) {
        if (IsDotEntry(entry->d_name))
            continue;
        int isFolder = entry->d_type == DT_DIR;
        // Some file systems leave the type unknown, and only then is a stat spent.
        if (entry->d_type == DT_UNKNOWN) {
            char path[GV_PATH_MAX + 1];
            struct stat st;
            isFolder = JoinPath(path, sizeof path, folder, entry->d_name) && stat(path, &st) == 0 &&
                       S_ISDIR(st.st_mode);
        }
        if (!(ok = visit(entry->d_name, isFolder, context)))
            break;
    }
    closedir(dir);
    return ok;
}

#endif
