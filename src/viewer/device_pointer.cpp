#include "device_pointer.h"

#include <QGuiApplication>

#include <cmath>
#include <cstdint>
#include <cstring>

#if defined(GELVANE_HAVE_XCB)
#include <QtGui/qguiapplication_platform.h>
#include <xcb/xcb.h>
#elif defined(Q_OS_WIN)
#include <windows.h>
#endif

namespace
{

#if defined(GELVANE_HAVE_XCB)
// X11 sends pointer events of the input extension as generic events of its opcode, with
// the event window at byte 24 and the position as 16.16 fixed point at bytes 44 and 48; the
// core protocol's events carry it as 16-bit numbers at bytes 24 and 26, the window at 12.
constexpr uint8_t GE_GENERIC = 35;
constexpr uint16_t XI_BUTTON_PRESS = 4, XI_BUTTON_RELEASE = 5, XI_MOTION = 6;

template <typename T> T At(const uint8_t *bytes, size_t offset)
{
    T value;
    std::memcpy(&value, bytes + offset, sizeof value);
    return value;
}

// The input extension's opcode on the toolkit's connection, asked once; -1 without one.
int InputOpcode()
{
    static int opcode = [] {
        auto *x11 =
            qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
        xcb_connection_t *c = x11 ? x11->connection() : nullptr;
        if (!c)
            return -1;
        const char name[] = "XInputExtension";
        xcb_query_extension_reply_t *reply = xcb_query_extension_reply(
            c, xcb_query_extension(c, uint16_t(sizeof name - 1), name), nullptr);
        int found = reply && reply->present ? reply->major_opcode : -1;
        std::free(reply);
        return found;
    }();
    return opcode;
}

bool XcbPosition(const uint8_t *e, quintptr window, QPoint *device)
{
    const uint8_t type = e[0] & 0x7F;
    if (type == XCB_MOTION_NOTIFY || type == XCB_BUTTON_PRESS || type == XCB_BUTTON_RELEASE) {
        if (At<uint32_t>(e, 12) != window)
            return false;
        *device = QPoint(At<int16_t>(e, 24), At<int16_t>(e, 26));
        return true;
    }
    if (type != GE_GENERIC || e[1] != InputOpcode())
        return false;
    const uint16_t kind = At<uint16_t>(e, 8);
    if ((kind != XI_MOTION && kind != XI_BUTTON_PRESS && kind != XI_BUTTON_RELEASE) ||
        At<uint32_t>(e, 24) != window)
        return false;
    *device = QPoint(int(std::floor(At<int32_t>(e, 44) / 65536.0)),
                     int(std::floor(At<int32_t>(e, 48) / 65536.0)));
    return true;
}
#endif

} // namespace

bool NativePointerPosition(const QByteArray &eventType, void *message, quintptr window,
                           QPoint *device)
{
#if defined(GELVANE_HAVE_XCB)
    if (eventType == "xcb_generic_event_t")
        return XcbPosition(static_cast<const uint8_t *>(message), window, device);
#elif defined(Q_OS_WIN)
    // The client-area position of the pointer messages is in device pixels.
    if (eventType == "windows_generic_MSG") {
        const MSG *msg = static_cast<const MSG *>(message);
        if (quintptr(msg->hwnd) != window ||
            (msg->message != WM_MOUSEMOVE && msg->message != WM_LBUTTONDOWN &&
             msg->message != WM_LBUTTONUP))
            return false;
        *device = QPoint(short(LOWORD(msg->lParam)), short(HIWORD(msg->lParam)));
        return true;
    }
#else
    (void)eventType;
    (void)message;
    (void)window;
    (void)device;
#endif
    return false;
}

QPoint DevicePosition(QPointF logical, QPoint origin, double ratio, bool haveNative, QPoint native)
{
    const QPointF scaled = logical * ratio;
    if (haveNative) {
        const QPointF own = QPointF(native) - QPointF(origin) * ratio;
        if (std::fabs(own.x() - scaled.x()) <= ratio && std::fabs(own.y() - scaled.y()) <= ratio)
            return QPoint(int(std::floor(own.x())), int(std::floor(own.y())));
    }
    return QPoint(int(std::floor(scaled.x())), int(std::floor(scaled.y())));
}
