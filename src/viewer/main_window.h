// The viewer's one top-level window: the menu bar over a client area that holds the depth
// slider and its label, the map and the status bar. The window keeps the view state and a back
// buffer that each change of view renders into through the library; painting only shows it.
#ifndef GELVANE_VIEWER_MAIN_WINDOW_H
#define GELVANE_VIEWER_MAIN_WINDOW_H

#include "main_menu.h"
#include "map_view.h"
#include "navigation.h"

#include <QImage>
#include <QMainWindow>
#include <QStringList>

#include <functional>

class QKeyEvent;
class QLabel;
class QMouseEvent;
class QProgressBar;
class QSlider;
class QStatusBar;
class QWheelEvent;
class ClientArea;

class MainWindow : public QMainWindow
{
    Q_OBJECT

  public:
    // Asks for the level.dat of a world to open; returns its path, or an empty text when the
    // user cancels.
    using FilePicker = std::function<QString(QWidget *owner)>;

    explicit MainWindow(QWidget *parent = nullptr);
    ~MainWindow() override;

    // Resizes the window so that its frame, decorations included, measures outer.
    void resizeOuter(QSize outer);

    // Renders the current view into the back buffer; the screen is left as it is.
    void redrawMap();
    // Renders the current view and shows it before returning. With erase the whole client
    // area is painted again, without it only the map.
    void refreshMap(bool erase);
    // Enables the Jump commands once a world is open.
    void updateJumpCommands();
    // Carries out a menu command as a click on its item would.
    void runCommand(int command);
    // Opens the world in folder, as the Open World items and the open dialog do.
    void openWorld(const QString &folder);

    // Handles the Colors commands: 3000 to 3999 (Standard and the schemes) and 514.
    void onColorsCommand(int command);

    QMenu *colorsMenu() const { return menu.colors; }
    QAction *commandAction(int command) const;
    void setFilePicker(FilePicker picker) { filePicker = std::move(picker); }

    const MapView &mapView() const { return view; }
    const NavState &navState() const { return nav; }
    const QImage &backBuffer() const { return buffer; }
    // Paths of the listed worlds, entry n for command 2000 + n (entry 0 unused).
    const QStringList &worldPaths() const { return worlds; }
    QWidget *clientArea() const;
    QSlider *depthSlider() const { return slider; }
    QLabel *depthLabel() const { return label; }
    QStatusBar *mapStatusBar() const { return status; }
    QLabel *readout() const { return readoutLabel; }
    QProgressBar *progressBar() const { return progress; }

  private:
    friend class ClientArea;

    void buildWorldMenu();
    void openDialog();
    void layoutTopControls();
    void resized();
    void paint(QPainter &painter, const QRect &area);
    void keyPressed(QKeyEvent *event);
    void keyReleased(QKeyEvent *event);
    void mousePressed(QMouseEvent *event);
    void mouseReleased(QMouseEvent *event);
    void mouseMoved(QMouseEvent *event);
    void wheelTurned(QWheelEvent *event);
    void depthChanged(int position);
    void toggleOption(int command);
    void setCommandChecked(int command, bool checked);
    void viewTail();
    double pixelRatio() const;

    MapView view;
    NavState nav;
    QImage buffer; // the back buffer; view.bits points at its pixels
    MainMenu menu;
    QStringList worlds;
    FilePicker filePicker;
    ClientArea *client = nullptr;
    QSlider *slider = nullptr;
    QLabel *label = nullptr;
    QStatusBar *status = nullptr;
    QLabel *readoutLabel = nullptr;
    QProgressBar *progress = nullptr;
};

#endif
