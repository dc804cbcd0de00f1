// The viewer's one top-level window: the menu bar over a client area that holds the depth
// slider and its label, the map and the status bar. The viewer core keeps the view state and
// decides what each input and command does; the window passes them on, carries out the
// effects and shows the back buffer that each change of view renders into.
#ifndef GELVANE_VIEWER_MAIN_WINDOW_H
#define GELVANE_VIEWER_MAIN_WINDOW_H

#include "main_menu.h"
#include "viewer.h"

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
class RegionWatcher;

class MainWindow : public QMainWindow
{
    Q_OBJECT

  public:
    // Asks for the level.dat of a world (or a folder) to open; returns its path, or an empty
    // text when the user cancels.
    using FilePicker = std::function<QString(QWidget *owner)>;
    // Asks for one line of text, offering completions; returns it, or a null text on cancel.
    using TextPrompt =
        std::function<QString(QWidget *owner, const QString &title, const QString &label,
                              const QString &initial, const QStringList &completions)>;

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
    // Opens the world in folder (or the folder of a level.dat), as the Open World items
    // and the open dialog do.
    void openWorld(const QString &folder);
    // The same for a folder named by its bytes, for names that are no valid text.
    void openWorldBytes(const QByteArray &folder);

    // Handles the Colors commands: 3000 to 3999 (Standard and the schemes) and 514.
    void onColorsCommand(int command);

    // Reads the window's place and the view options kept from the last run, and from then
    // on keeps them when the window closes.
    void restoreSettings();
    void saveSettings();

    QMenu *colorsMenu() const { return menu.colors; }
    QAction *commandAction(int command) const;
    void setFilePicker(FilePicker picker) { filePicker = std::move(picker); }
    void setFolderPicker(FilePicker picker) { folderPicker = std::move(picker); }
    void setSavePicker(FilePicker picker) { savePicker = std::move(picker); }
    void setTextPrompt(TextPrompt prompt) { textPrompt = std::move(prompt); }

    const Viewer &core() const { return viewer; }
    const MapView &mapView() const { return viewer.view; }
    const NavState &navState() const { return viewer.nav; }
    const QImage &backBuffer() const { return buffer; }
    // Paths of the listed worlds, entry n for command 2000 + n (entry 0 unused).
    QStringList worldPaths() const;
    QWidget *clientArea() const;
    QSlider *depthSlider() const { return slider; }
    QLabel *depthLabel() const { return label; }
    QStatusBar *mapStatusBar() const { return status; }
    QLabel *readout() const { return readoutLabel; }
    QLabel *message() const { return messageLabel; }
    QProgressBar *progressBar() const { return progress; }
    RegionWatcher *regionWatcher() const { return watcher; }

  protected:
    bool nativeEvent(const QByteArray &eventType, void *message, qintptr *result) override;
    void closeEvent(QCloseEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;

  private:
    friend class ClientArea;

    void buildWorldMenu();
    void openDialog(const FilePicker &picker);
    void layoutTopControls();
    void resized();
    void paint(QPainter &painter, const QRect &area);
    void paintMarkers(QPainter &painter);
    void keyPressed(QKeyEvent *event);
    void keyReleased(QKeyEvent *event);
    void mousePressed(QMouseEvent *event);
    void mouseReleased(QMouseEvent *event);
    void mouseMoved(QMouseEvent *event);
    void wheelTurned(QWheelEvent *event);
    void depthChanged(int position);
    void syncSlider(); // the slider and its label to the view's heights and depth
    void apply(int effects);
    void syncMenu();
    void goTo();
    void copyCoordinates();
    void findBlock();
    void exportView();
    void exportArea();
    // The device pixel of the client area's row top and below under a pointer at logical
    // client position `logical`, counted from that row.
    QPoint devicePosition(const QPointF &logical, int top) const;
    double pixelRatio() const;

    Viewer viewer;
    QImage buffer; // the back buffer; viewer.view.bits points at its pixels
    MainMenu menu;
    FilePicker filePicker;
    FilePicker folderPicker;
    FilePicker savePicker;
    TextPrompt textPrompt;
    bool keepSettings = false;
    bool haveNativePointer = false; // nativePointer holds the last native pointer position
    QPoint nativePointer;           // in device pixels of the top-level window
    ClientArea *client = nullptr;
    QSlider *slider = nullptr;
    QLabel *label = nullptr;
    QStatusBar *status = nullptr;
    QLabel *readoutLabel = nullptr;
    QLabel *messageLabel = nullptr;
    QProgressBar *progress = nullptr;
    RegionWatcher *watcher = nullptr;
};

#endif
