// Lists the entries of a folder by their UTF-8 names, on every system.
#ifndef GELVANE_FOLDER_LIST_H
#define GELVANE_FOLDER_LIST_H

// Called for each entry of the folder but "." and ".."; a return of 0 stops the listing.
typedef int (*FolderEntryVisitor)(const char *name, int isFolder, void *context);

// Calls visit for each entry of folder (UTF-8; on Windows a path that is not UTF-8 is read
// in the ANSI code page, as the world files are). Returns 0 when the folder cannot be
// listed or visit stopped the listing, 1 otherwise.
int ListFolder(const char *folder, FolderEntryVisitor visit, void *context);

#endif
