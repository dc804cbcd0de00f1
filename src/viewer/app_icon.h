// The application icon, a small map tile, in its 16- and 32-pixel sizes.
#ifndef GELVANE_VIEWER_APP_ICON_H
#define GELVANE_VIEWER_APP_ICON_H

#include <QIcon>

QIcon AppIcon();

#endif
