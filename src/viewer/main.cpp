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
    // The world's name as the system gave it, bytes and all: Qt's own arguments are gone.
    const QStringList arguments = QApplication::arguments();
    if (argc > 1 && arguments.size() > 1)
        window.openWorldBytes(QByteArray(argv[argc - 1]));
    return app.exec();
}
