// Marks of the spawn and the players drawn into a picture, with their labels in a small
// pixel font of its own.
#ifndef GELVANE_RENDER_MARKER_DRAWING_H
#define GELVANE_RENDER_MARKER_DRAWING_H

#include <cstdint>
#include <string>
#include <vector>

enum MarkerKind { MARKER_SPAWN, MARKER_PLAYER };

struct Marker {
    MarkerKind kind;
    double x, z;       // block coordinates
    std::string label; // drawn in capitals; letters, digits, - and _ as such, others as ?
};

// Draws markers into rows first to first + count - 1 of a picture width pixels wide
// (rows holds just those), where the picture's pixel (0, 0) lies at world (x0, z0) and
// one block takes zoom pixels. Marks that fall partly outside are cut.
void DrawMarkers(const std::vector<Marker> &markers, uint8_t *rows, int width, int first, int count,
                 double x0, double z0, double zoom);

#endif
