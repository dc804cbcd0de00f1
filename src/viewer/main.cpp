// The viewer's entry point: one main window and the event loop, no command-line options.
#include "app_icon.h"
#include "main_window.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Gelvane"));
    QApplication::setApplicationVersion(QStringLiteral("1.6.3"));
    QGuiApplication::setDesktopFileName(QStringLiteral("gelvane"));
    QApplication::setWindowIcon(AppIcon());

    MainWindow window;
    window.resize(500, 450);
    window.show();
    // The frame's size is known only once the window is on screen.
    window.resizeOuter(QSize(500, 450));
    return app.exec();
}
