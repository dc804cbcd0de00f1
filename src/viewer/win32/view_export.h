// Export View as PNG: the map as the window shows it, without the marks.
#ifndef GELVANE_WIN32_VIEW_EXPORT_H
#define GELVANE_WIN32_VIEW_EXPORT_H

#include "map_view.h"

#include <string>

// Writes the back buffer of view (B, G, R per pixel, as the screen takes it) to the PNG file
// at path (UTF-8), opaque; an earlier file there stays as it was unless the new one is
// whole. False, with the reason in *error, when it cannot be written.
bool ExportViewPng(const MapView &view, const std::string &path, std::string *error);

#endif
