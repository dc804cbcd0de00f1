// The viewer's entry point: one main window and the event loop. A world folder (or its
// level.dat) given on the command line opens at start.
#include "app_icon.h"
#include "main_window.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Gelvane"));
    QApplication::setApplicationName(QStringLiteral("Gelvane"));
    QApplication::setApplicationVersion(QStringLiteral("1.6.3"));
    QGuiApplication::setDesktopFileName(QStringLiteral("gelvane"));
    QApplication::setWindowIcon(AppIcon());

    MainWindow window;
    window.resize(500, 450);
    window.show();
    // The frame's size is known only once the window is on screen.
    window.resizeOuter(QSize(500, 450));
    window.restoreSettings();
    // QApplication has taken its own options out of argv. Elsewhere than on Windows the
    // world's name is passed on as the system gave it, bytes and all; Windows names files in
    // UTF-16, which Qt's arguments hold.
#if defined(Q_OS_WIN)
    if (QApplication::arguments().size() > 1)
        window.openWorld(QApplication::arguments().last());
#else
    if (argc > 1)
        window.openWorldBytes(QByteArray(argv[argc - 1]));
#endif
    return app.exec();
}
