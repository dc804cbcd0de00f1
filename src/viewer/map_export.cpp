/*
 * Writes map pictures to PNG files, either straight from an existing image or by first drawing an
 * area in strips into one full-size image. Both ways end in the same save step, which reports a
 * failure through the error text. The strips are drawn on the calling thread, with events handled
 * between them so that the dialog can repaint and take a cancel. The file is written after the
 * last strip, so a cancelled export leaves the path untouched.
 */
#include "map_export.h"

#include "gelvane.h"

#include <QApplication>
#include <QImage>
#include <QImageWriter>
#include <QProgressDialog>

namespace
{

bool Save(const QImage &picture, const QString &path, QString *error)
{
    QImageWriter writer(path, "png");
    if (writer.write(picture))
        return true;
    *error = QStringLiteral("Could not write %1: %2").arg(path, writer.errorString());
    return false;
}

} // namespace

bool ExportView(const QImage &buffer, const QString &path, QString *error)
{
    if (buffer.isNull()) {
        *error = QStringLiteral("There is no map to save.");
        return false;
    }
    return Save(buffer, path, error);
}

bool ExportArea(QWidget *owner, const MapView &view, const AreaExport &plan, const QString &path,
                QString *error)
{
    // DrawMap writes R, G, B, A bytes, which is this format's order in memory.
    QImage picture(plan.width, plan.height, QImage::Format_RGBA8888);
    if (picture.isNull()) {
        *error = QStringLiteral("There is not enough memory for a picture of %1 x %2 pixels.")
                     .arg(plan.width)
                     .arg(plan.height);
        return false;
    }
    const int strips = StripCount(plan);
    QProgressDialog progress(
        QStringLiteral("Drawing %1 x %2 pixels...").arg(plan.width).arg(plan.height),
        QStringLiteral("Cancel"), 0, strips, owner);
    progress.setWindowTitle(QStringLiteral("Export Area"));
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(300);
    for (int i = 0; i < strips; ++i) {
        progress.setValue(i);
        QApplication::processEvents();
        if (progress.wasCanceled()) {
            error->clear();
            return false;
        }
        // The strip goes straight into its own rows of the picture. At four bytes a pixel the rows
        // have no padding, so strip.y alone finds the place.
        const ExportStrip strip = StripAt(plan, i);
        DrawMap(view.worldPath, strip.centerX, strip.centerZ, view.depth, plan.width, strip.height,
                plan.zoom, picture.scanLine(strip.y), view.flags, nullptr);
    }
    // Reaching the maximum makes the dialog reset and hide itself before the file is written.
    progress.setValue(strips);
    return Save(picture, path, error);
}
