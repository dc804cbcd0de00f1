// Saving the map as PNG pictures: the view as it is shown, and an area drawn strip by strip
// under a progress dialog that can be cancelled between strips.
#ifndef GELVANE_VIEWER_MAP_EXPORT_H
#define GELVANE_VIEWER_MAP_EXPORT_H

#include "area_export.h"
#include "map_view.h"

#include <QString>

class QImage;
class QWidget;

// Saves the back buffer (pixels in the screen's order) as a PNG file; false, with error
// set, when it cannot be written.
bool ExportView(const QImage &buffer, const QString &path, QString *error);

// Draws plan's area of view's world with view's depth and options and saves it as a PNG
// file, showing the strips' progress over owner. Returns false, with error set, when the
// user cancelled (error then empty) or the picture cannot be made or written.
bool ExportArea(QWidget *owner, const MapView &view, const AreaExport &plan, const QString &path,
                QString *error);

#endif
