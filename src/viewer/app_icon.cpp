/*
 * Each call builds a new icon from two Qt resource images.
 */
#include "app_icon.h"

QIcon AppIcon()
{
    QIcon icon;
    icon.addFile(QStringLiteral(":/icons/gelvane-16.png"), QSize(16, 16));
    icon.addFile(QStringLiteral(":/icons/gelvane-32.png"), QSize(32, 32));
    return icon;
}
