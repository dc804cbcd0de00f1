// The pointer's position in device pixels, read from the platform's own event where it gives
// one. At a scale above 1 the toolkit's positions come in logical pixels, rounded on some
// platforms, so that the readout and drags would move by whole logical pixels.
#ifndef GELVANE_VIEWER_DEVICE_POINTER_H
#define GELVANE_VIEWER_DEVICE_POINTER_H

#include <QByteArray>
#include <QPoint>

// For a native pointer move, press or release of the top-level window, writes the pointer's
// position in device pixels relative to that window to *device and returns true.
bool NativePointerPosition(const QByteArray &eventType, void *message, quintptr window,
                           QPoint *device);

// The device position of a pointer at logical position `logical` of a widget whose top-left
// corner lies at `origin` (logical pixels of the top-level window) at the given scale: the
// native position when it lies within a logical pixel of the logical one, else the logical
// position scaled, each rounded down.
QPoint DevicePosition(QPointF logical, QPoint origin, double ratio, bool haveNative, QPoint native);

#endif
